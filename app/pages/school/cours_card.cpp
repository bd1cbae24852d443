/*
 * Draws one course row as a card and turns it into a CoursItem when the user opens it. The
 * constructor builds every child once from the row and the context; nothing updates the card
 * later, so another room or a row read again needs another card. Whether a room is chosen decides
 * the cursor, the colours of the code disc, the teacher line, the "Ouvrir" chip and whether the
 * card answers to opening at all. Opening goes through ouvrir() to itemOf(), and the resulting
 * item goes to the callback given at construction.
 */
#include "pages/school/cours_card.h"

#include "pages/school/cours_stat_chip.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/theme.h"
#include "store/cours_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The one place where the name is read, so that the card, nom() and itemOf() agree on what a
// missing name becomes.
QString nomOf(const SqlRow& cours)
{
    return cours.textOr(QStringLiteral("nom"));
}

} // namespace

CoursCard::CoursCard(SqlRow cours, Contexte contexte, std::function<void(const CoursItem&)> onOuvrir, QWidget* parent)
    : QFrame(parent), m_cours(std::move(cours)), m_contexte(std::move(contexte)), m_onOuvrir(std::move(onOuvrir))
{
    setObjectName(QStringLiteral("coursCard"));
    const ColorScheme& colors = Theme::colors();
    // Without a room no handler is installed, so ouvrir() is out of reach and itemOf() is not
    // asked for an item without a room by this card.
    if (ouvrable()) {
        setCursor(Qt::PointingHandCursor);
        OpenableCard::enable(this, 16, [this] { ouvrir(); });
    }
    // The selector must match the object name set above; it keeps the card's border and background
    // off the child widgets.
    setStyleSheet(QStringLiteral("#coursCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Theme::css(colors.surface), Theme::css(colors.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(10);

    const QString nom = nomOf(m_cours);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* code = new QLabel(codeOf(nom), this);
    code->setObjectName(QStringLiteral("coursCode"));
    code->setTextFormat(Qt::PlainText);
    code->setFixedSize(40, 40);
    code->setAlignment(Qt::AlignCenter);
    QFont codeFont = Theme::bodySmall();
    codeFont.setWeight(QFont::Bold);
    code->setFont(codeFont);
    // The radius of 20 is half of the fixed 40 x 40 size, which is what makes the label a disc:
    // change them together.
    code->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px; border: none;")
                            .arg(Theme::css(ouvrable() ? colors.primaryContainer : colors.surfaceContainerHighest),
                                 Theme::css(ouvrable() ? colors.onPrimaryContainer : colors.onSurfaceVariant)));
    top->addWidget(code, 0, Qt::AlignTop);
    QFont nameFont = Theme::titleMedium();
    nameFont.setWeight(QFont::Bold);
    auto* name = new ElidedLabel(nom, 2, this);
    name->setObjectName(QStringLiteral("coursNom"));
    name->setFont(nameFont);
    // Two lines are reserved even for a name that fits on one, so the rows below sit at the same
    // height on neighbouring cards. With a line spacing of 20 the label is 42 high.
    name->setFixedHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
    name->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    top->addWidget(name, 1);
    column->addLayout(top);

    // This label holds either the teacher or the hint to choose a room, and reserves two lines
    // like the name.
    auto* prof = new ElidedLabel(profLine(), 2, this);
    prof->setObjectName(QStringLiteral("coursProf"));
    prof->setFont(Theme::bodySmall());
    prof->setFixedHeight(QFontMetrics(Theme::bodySmall()).lineSpacing() * 2 + 2);
    prof->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                            .arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(prof);

    const QColor chipIcon = colors.onSecondaryContainer;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // A count missing from the row reads as 0 and shows "0 leçon"; the chip is not left out.
    stats->addWidget(new CoursStatChip(
        MaterialIcon::icon(MaterialIcon::Kind::menuBook, chipIcon, 14),
        compte(m_cours.integer(QStringLiteral("nombre_lecons")).value_or(0), QStringLiteral("leçon"), QStringLiteral("leçons")),
        this));
    stats->addWidget(new CoursStatChip(MaterialIcon::icon(MaterialIcon::Kind::assignment, chipIcon, 14),
                                       compte(m_cours.integer(QStringLiteral("nombre_evaluations")).value_or(0),
                                              QStringLiteral("évaluation"), QStringLiteral("évaluations")),
                                       this));
    stats->addStretch(1);
    column->addLayout(stats);
    // The stretch takes the spare height, which keeps the small chips at the foot of a card taller
    // than its content.
    column->addStretch(1);

    auto* bottom = new QWidget(this);
    bottom->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    auto* flow = new FlowLayout(bottom, 6);
    const QStringList chips = chipTexts();
    for (const QString& text : chips) {
        // The chip with the pictogram is recognised by its text alone: this literal must stay
        // equal to the one chipTexts() adds, or the entry is drawn as a plain label.
        if (text == QLatin1String("Ouvrir")) {
            flow->addWidget(new CoursStatChip(MaterialIcon::icon(MaterialIcon::Kind::openInNew, colors.primary, 14),
                                              text, bottom));
            continue;
        }
        auto* chip = new QLabel(text, bottom);
        chip->setObjectName(QStringLiteral("coursChip"));
        chip->setTextFormat(Qt::PlainText);
        chip->setFont(Theme::bodySmall());
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 8px;")
                                .arg(Theme::css(colors.surfaceContainerHigh), Theme::css(colors.onSurfaceVariant)));
        flow->addWidget(chip);
    }
    column->addWidget(bottom);
}

QString CoursCard::codeOf(const QString& nom)
{
    return nom.left(2).toUpper();
}

QString CoursCard::compte(qint64 nombre, const QString& singulier, const QString& pluriel)
{
    // Zero takes the singular, as French does: 0 gives "0 leçon", 2 gives "2 leçons".
    return QString::number(nombre) + QLatin1Char(' ') + (nombre >= 2 ? pluriel : singulier);
}

QString CoursCard::nom() const
{
    return nomOf(m_cours);
}

// With no room chosen the hint replaces the teacher even when the row names one; an empty name
// shows as "Prof : -".
QString CoursCard::profLine() const
{
    if (!ouvrable())
        return QStringLiteral("Sélectionnez une salle pour ouvrir le cours");
    const QString prof = m_cours.textOr(QStringLiteral("nom_professeur"));
    return QStringLiteral("Prof : ") + (prof.isEmpty() ? QStringLiteral("-") : prof);
}

// The order here is the order on the card. A missing figure gives no chip: 4 hours, no coefficient
// and a chosen room give "4 h/sem" then "Ouvrir".
QStringList CoursCard::chipTexts() const
{
    QStringList chips;
    if (!m_cours.isNull(QStringLiteral("nombre_heure_semaine")))
        chips << m_cours.value(QStringLiteral("nombre_heure_semaine")).toString() + QStringLiteral(" h/sem");
    if (const std::optional<qint64> coefficient = CoursRow::entier(m_cours, QStringLiteral("coefficient")))
        chips << QStringLiteral("Pondération ") + QString::number(*coefficient);
    if (ouvrable())
        chips << QStringLiteral("Ouvrir");
    return chips;
}

// Needs no card, only a row and a context: the settings come from CoursRow, the class, year and
// school from the context.
CoursItem CoursCard::itemOf(const SqlRow& cours, const Contexte& contexte)
{
    CoursItem item;
    item.nom = nomOf(cours);
    CoursRow::prendreReglages(item, cours);
    item.ccUuid = cours.text(QStringLiteral("cc_uuid"));
    item.coursUuid = cours.text(QStringLiteral("cours_uuid"));
    item.classeUuid = contexte.classeUuid;
    item.anneeUuid = contexte.anneeUuid;
    item.ecoleUuid = contexte.ecoleUuid;
    const std::optional<QString> salle = cours.text(QStringLiteral("salle_uuid"));
    // The row's own room wins; the room of the context serves only when the row has none.
    item.salleUuid = salle ? salle : contexte.salleUuid;
    return item;
}

void CoursCard::ouvrir()
{
    // An empty std::function would throw when called, so a card without a callback opens nothing.
    if (m_onOuvrir)
        m_onOuvrir(itemOf(m_cours, m_contexte));
}
