/*
 * Builds a recap of the join request that can be read but not edited. The constructor stacks a
 * title, a hint and framed sections in a scrolling column; small helpers make the content of each
 * section, and recapSection adds the frame, icon and heading. The arguments are read only during
 * construction, so a changed choice needs a new step widget. Nothing here sends the request.
 */
#include "pages/join_school/summary_step.h"

#include "platform/ui/material_icon.h"
#include "widgets/role_badge.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The rule has no selector, so it applies to the widget it is set on and to that widget's
// children.
QString color(const QColor& value)
{
    return QStringLiteral("color: %1;").arg(Theme::css(value));
}

// A framed block: its icon and small title, then its content.
QFrame* recapSection(const QPixmap& icon, const QString& title, QWidget* content, QWidget* parent)
{
    const ColorScheme& colors = Theme::colors();
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("recapSection"));
    // The object name in the selector limits the border to this frame. QLabel derives from QFrame,
    // so a plain QFrame rule would draw a border around the labels inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#recapSection { border: 1px solid %1; border-radius: 12px; background: %2; }")
                           .arg(Theme::css(colors.outlineVariant), Theme::css(colors.surfaceContainerLow)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* picture = new QLabel(box);
    picture->setPixmap(icon);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* heading = new PlainLabel(title, box);
    heading->setFont(Theme::bodySmall());
    heading->setStyleSheet(color(colors.onSurfaceVariant));
    column->addWidget(heading);
    // The content arrives without a parent; from here the frame owns it and deletes it with
    // itself. It must not be null.
    content->setParent(box);
    column->addWidget(content);
    row->addLayout(column, 1);
    return box;
}

PlainLabel* boldLine(const QString& text, QWidget* parent)
{
    auto* line = new PlainLabel(text, parent);
    QFont font = Theme::bodyLarge();
    font.setBold(true);
    line->setFont(font);
    line->setWordWrap(true);
    return line;
}

// Returns a widget without a parent, so the caller has to give it one, as recapSection does. The
// layout margins are zero because the section already supplies its own.
QWidget* ecoleContent(const EcoleAvecRole& ecole)
{
    const ColorScheme& colors = Theme::colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(boldLine(ecole.nom, content));
    auto* sigle = new PlainLabel(ecole.sigle, content);
    QFont spaced = Theme::bodySmall();
    // AbsoluteSpacing adds 1.5 pixels between letters; the percentage mode would read the same
    // number as a share of the normal spacing.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    sigle->setFont(spaced);
    sigle->setStyleSheet(color(colors.onSurfaceVariant));
    column->addWidget(sigle);
    auto* place = new QHBoxLayout;
    place->setSpacing(6);
    auto* pin = new QLabel(content);
    pin->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::location, colors.onSurfaceVariant, 16));
    place->addWidget(pin);
    auto* adresse = new PlainLabel(ecole.adresse, content);
    adresse->setWordWrap(true);
    // The stretch gives the address all the width left by the pin, and a long one wraps within it.
    place->addWidget(adresse, 1);
    column->addLayout(place);
    return content;
}

// Shows the role as a coloured pill, its text from roleLabel and its background from
// RoleBadge::colorOf. Like the other content helpers, it returns a widget that still needs a
// parent.
QWidget* roleContent(RoleUtilisateur role)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto* badge = new PlainLabel(roleLabel(role), content);
    badge->setObjectName(QStringLiteral("roleBadge"));
    QFont font = Theme::bodyMedium();
    font.setBold(true);
    badge->setFont(font);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 4px 12px;")
                             .arg(Theme::css(RoleBadge::colorOf(role))));
    row->addWidget(badge);
    // Takes up the rest of the row, so the pill keeps the width of its text instead of stretching
    // across the section.
    row->addStretch(1);
    return content;
}

// Writes two lines for each pupil, name then class, in the order of the list. No spacing within a
// pair and 8 pixels between pairs make clear which class goes with which name.
QWidget* elevesContent(const QList<EleveResume>& eleves)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const EleveResume& eleve : eleves) {
        auto* one = new QVBoxLayout;
        one->setSpacing(0);
        one->addWidget(boldLine(eleve.nomComplet(), content));
        auto* classe = new PlainLabel(eleve.classeNom, content);
        classe->setFont(Theme::bodySmall());
        classe->setStyleSheet(color(Theme::colors().onSurfaceVariant));
        one->addWidget(classe);
        column->addLayout(one);
    }
    return content;
}

} // namespace

JoinWizardSummaryStep::JoinWizardSummaryStep(const EcoleAvecRole& ecole, RoleUtilisateur role,
                                             const QList<EleveResume>& eleves, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("etapeRecap"));
    const ColorScheme& colors = Theme::colors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page follows the width of the viewport, which lets long names and addresses wrap instead
    // of calling for sideways scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* title = new PlainLabel(QStringLiteral("Vérifiez votre demande"), page);
    title->setFont(Theme::titleLarge());
    column->addWidget(title);
    auto* hint = new PlainLabel(QStringLiteral("Si tout est correct, appuyez sur Soumettre."), page);
    hint->setStyleSheet(color(colors.onSurfaceVariant));
    column->addWidget(hint);

    column->addWidget(recapSection(MaterialIcon::pixmap(MaterialIcon::Kind::school, colors.primary, 22),
                                   QStringLiteral("École"), ecoleContent(ecole), page));
    column->addWidget(recapSection(MaterialIcon::pixmap(MaterialIcon::Kind::badge, colors.primary, 22),
                                   QStringLiteral("Rôle demandé"), roleContent(role), page));
    // Without pupils the whole section is left out, so no frame appears with a heading and nothing
    // under it.
    if (!eleves.isEmpty())
        column->addWidget(recapSection(MaterialIcon::pixmap(MaterialIcon::Kind::person, colors.primary, 22),
                                       QStringLiteral("Élèves concernés"), elevesContent(eleves), page));
    // Absorbs spare height on a tall window, so the sections stay compact at the top.
    column->addStretch(1);
    scroll->setWidget(page);
}
