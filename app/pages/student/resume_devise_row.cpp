/*
 * Lays out one currency's totals as a tag followed by captioned figures, all built once in the
 * constructor from the given totals. Each figure is a box made by stat(), which carries its
 * caption as a property. valeur() and couleur() find a box by that property and read what its
 * label displays, so they report the screen and not the totals. To show other totals, a new row
 * has to be built.
 */
#include "pages/student/resume_devise_row.h"

#include "pages/student/record_format.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// These three are fixed and do not follow the theme, unlike the other colours of the row. kPaye
// also serves for "Reste" when nothing is left to pay.
const QColor kReduction(0x45, 0x5A, 0x64);
const QColor kPaye(0x38, 0x8E, 0x3C);
const QColor kReste(0xD3, 0x2F, 0x2F);

QWidget* stat(const QString& label, const QString& value, const QColor& color, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("stat"));
    // The caption doubles as the lookup key of valeur() and couleur(): rewording it in the
    // constructor means changing their callers too.
    box->setProperty("statLabel", label);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* figure = new PlainLabel(value, box);
    figure->setObjectName(QStringLiteral("statValeur"));
    QFont font = Theme::bodyLarge();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    figure->setFont(font);
    QPalette palette = figure->palette();
    palette.setColor(QPalette::WindowText, color);
    figure->setPalette(palette);
    column->addWidget(figure);
    auto* caption = new PlainLabel(label, box);
    caption->setFont(Theme::bodySmall());
    column->addWidget(caption);
    return box;
}

QWidget* dividerV(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 36);
    // The theme's outline at 30 % opacity, on a copy, so the shared scheme is untouched.
    QColor color = Theme::colors().outline;
    color.setAlphaF(0.30);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::css(color)));
    return line;
}

} // namespace

ResumeDeviseRow::ResumeDeviseRow(const QString& devise, const FraisCalcul::Totaux& totaux, bool paiementsConnus,
                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resumeDevise"));
    setProperty("devise", devise);
    const ColorScheme& colors = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* chip = new PlainLabel(devise, this);
    chip->setObjectName(QStringLiteral("deviseChip"));
    QFont chipFont = Theme::bodySmall();
    chipFont.setPixelSize(12);
    chipFont.setBold(true);
    chip->setFont(chipFont);
    QColor fill = colors.primary;
    fill.setAlphaF(0.15);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                            .arg(Theme::css(colors.primary), Theme::css(fill)));
    row->addWidget(chip, 0, Qt::AlignVCenter);

    // The figures get a widget of their own so that they wrap among themselves while the tag stays
    // beside them.
    auto* figures = new QWidget(this);
    auto* flow = new FlowLayout(figures, 18);
    flow->addWidget(stat(QStringLiteral("Total frais"), RecordFormat::montantCents(totaux.cout),
                         colors.onPrimaryContainer, figures));
    row->addWidget(figures, 1);
    // Without known payments the row stops at the total. The other boxes are never created, so
    // valeur("Payé") then gives a null string, not "0".
    if (!paiementsConnus)
        return;
    flow->addWidget(stat(QStringLiteral("Réduction"), RecordFormat::montantCents(totaux.reduction), kReduction, figures));
    flow->addWidget(stat(QStringLiteral("Payé"), RecordFormat::montantCents(totaux.paye), kPaye, figures));
    flow->addWidget(dividerV(figures));
    // Zero and negative remainders look the same: a reste of -500, more paid than due, is shown as
    // "0" in the green of kPaye. A reste of 2500 is formatted as an amount and shown in red.
    const bool reste = totaux.reste > 0;
    flow->addWidget(stat(QStringLiteral("Reste"), reste ? RecordFormat::montantCents(totaux.reste) : QStringLiteral("0"),
                         reste ? kReste : kPaye, figures));
}

// Matches the exact caption, accents included; an unknown or absent one gives a null string.
QString ResumeDeviseRow::valeur(const QString& label) const
{
    for (QWidget* box : findChildren<QWidget*>(QStringLiteral("stat")))
        if (box->property("statLabel").toString() == label)
            return box->findChild<PlainLabel*>(QStringLiteral("statValeur"))->text();
    return QString();
}

QColor ResumeDeviseRow::couleur(const QString& label) const
{
    for (QWidget* box : findChildren<QWidget*>(QStringLiteral("stat")))
        if (box->property("statLabel").toString() == label)
            return box->findChild<PlainLabel*>(QStringLiteral("statValeur"))->palette().color(QPalette::WindowText);
    // An invalid colour, which a caller can tell from a real one with isValid().
    return {};
}
