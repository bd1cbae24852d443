/*
 * Lays out one student as a photo beside a column of texts, and turns clicks into callbacks. The
 * card draws from m_eleve, which may be a shortened preview, and calls m_complet only when a
 * callback needs the whole student. The conduct label and the score line both go through scoreOf,
 * so they agree on a missing score.
 */
#include "pages/school/eleve_card.h"

#include "models/conduite_grade.h"
#include "pages/school/eleve_card_photo.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/openable_card.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"
#include "widgets/sexe_look.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Cuts before any layout work; a text of 400 characters or fewer comes back unchanged.
QString shownPart(const QString& text)
{
    return text.left(EleveCard::longestShown);
}

// A student without a recorded score counts as having the full 100 points.
int scoreOf(const EleveItem& eleve)
{
    return eleve.conduiteScore.value_or(100);
}

// The label is transparent so that the background of the card or of the conduct box shows through.
PlainLabel* oneLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new ElidedLabel(text, 1, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(color)));
    return label;
}

} // namespace

// For a caller that already holds the whole student: the supplier returns a copy of the same one.
// The parameter is copied into both arguments, not moved, because each needs its own.
EleveCard::EleveCard(EleveItem eleve, std::function<void(const EleveItem&)> onOuvrir,
                     std::function<void(const EleveItem&)> onAffecterSalle, QWidget* parent)
    : EleveCard(eleve, [eleve] { return eleve; }, std::move(onOuvrir), std::move(onAffecterSalle), parent)
{
}

EleveCard::EleveCard(EleveItem apercu, std::function<EleveItem()> complet, std::function<void(const EleveItem&)> onOuvrir,
                     std::function<void(const EleveItem&)> onAffecterSalle, QWidget* parent)
    : QFrame(parent), m_eleve(std::move(apercu)), m_complet(std::move(complet)), m_onOuvrir(std::move(onOuvrir)),
      m_onAffecterSalle(std::move(onAffecterSalle))
{
    setObjectName(QStringLiteral("eleveCard"));
    setCursor(Qt::PointingHandCursor);
    OpenableCard::enable(this, 16, [this] { ouvrir(); });
    const ColorScheme& colors = Theme::colors();
    setStyleSheet(QStringLiteral("#eleveCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(Theme::css(colors.surface), Theme::css(colors.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    // One pixel on each side leaves the card's border uncovered by its children.
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    // Stretch 3 here against 7 for the text column gives the photo about 30% of the width.
    row->addWidget(new EleveCardPhoto(m_eleve.photoUrl, m_eleve.photo, m_eleve.initiales(), m_eleve.sexe, this), 3);

    auto* right = new QWidget(this);
    right->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    QFont nameFont = Theme::titleMedium();
    nameFont.setWeight(QFont::Bold);
    auto* name = new ElidedLabel(shownPart(m_eleve.nomComplet()), 2, right);
    name->setObjectName(QStringLiteral("eleveNom"));
    name->setFont(nameFont);
    // Room for two lines even when the name takes one, so the rows below start at the same height
    // on every card.
    name->setFixedHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
    column->addWidget(name);
    column->addWidget(oneLine(QStringLiteral("Né(e) le ") + m_eleve.dateNaissance, Theme::bodySmall(),
                              colors.onSurfaceVariant, right));

    const QColor sex = SexeLook::of(m_eleve.sexe).cardColor();
    auto* pill = new PlainLabel(QStringLiteral("Sexe : ") + shownPart(m_eleve.sexe), right);
    pill->setObjectName(QStringLiteral("sexePill"));
    QFont pillFont = Theme::bodySmall();
    pillFont.setWeight(QFont::Bold);
    pill->setFont(pillFont);
    QColor pillBack = sex;
    // The pill's background is the text colour at 12% opacity, so one colour per sex is enough.
    pillBack.setAlphaF(0.12);
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 10px;")
                            .arg(Theme::css(sex), Theme::css(pillBack)));
    column->addWidget(pill, 0, Qt::AlignLeft);
    // Pushes the conduct box, and the room button if there is one, to the bottom of the card.
    column->addStretch(1);

    auto* conduct = new QWidget(right);
    conduct->setObjectName(QStringLiteral("conduiteBox"));
    // Has the plain widget paint the rounded background its style sheet gives.
    conduct->setAttribute(Qt::WA_StyledBackground, true);
    conduct->setStyleSheet(QStringLiteral("#conduiteBox { background: %1; border-radius: 12px; }")
                               .arg(Theme::css(colors.surfaceContainerLow)));
    auto* conductColumn = new QVBoxLayout(conduct);
    conductColumn->setContentsMargins(10, 10, 10, 10);
    conductColumn->setSpacing(2);
    QFont gradeFont = Theme::bodyMedium();
    gradeFont.setWeight(QFont::Bold);
    auto* grade = oneLine(conduiteLabel(), gradeFont, colors.onSurface, conduct);
    grade->setObjectName(QStringLiteral("conduiteLabel"));
    conductColumn->addWidget(grade);
    auto* score = oneLine(scoreLine(), Theme::bodySmall(), colors.onSurfaceVariant, conduct);
    score->setObjectName(QStringLiteral("scoreLine"));
    conductColumn->addWidget(score);
    column->addWidget(conduct);

    // With a room assigned no button is built and m_affecter stays null, so callers of
    // affecterSalleButton() must check it.
    if (!m_eleve.salleUuid) {
        m_affecter = new QPushButton(QStringLiteral("Affecter une salle"), right);
        m_affecter->setObjectName(QStringLiteral("affecterSalleButton"));
        m_affecter->setProperty("flat", true);
        m_affecter->setIcon(MaterialIcon::icon(MaterialIcon::Kind::meetingRoom, colors.error, 18));
        m_affecter->setIconSize(QSize(18, 18));
        m_affecter->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; padding: 4px 8px; }")
                                      .arg(Theme::css(colors.error)));
        m_affecter->setCursor(Qt::PointingHandCursor);
        connect(m_affecter, &QPushButton::clicked, this, [this] {
            // The supplier runs at the click, not at construction, so the callback gets the
            // student as it is then supplied.
            if (m_onAffecterSalle)
                m_onAffecterSalle(m_complet());
        });
        column->addWidget(m_affecter, 0, Qt::AlignRight);
    }
    row->addWidget(right, 7);
}

QString EleveCard::conduiteLabel() const
{
    return ConduiteGrade::label(scoreOf(m_eleve));
}

QString EleveCard::scoreLine() const
{
    const int score = scoreOf(m_eleve);
    // A score of 85 gives 85 left and 15 taken off; no score gives 100 and 0.
    return QStringLiteral("Restants: %1  •  Retranchés: %2").arg(score).arg(100 - score);
}

void EleveCard::ouvrir()
{
    // Without a callback the supplier isn't called either.
    if (m_onOuvrir)
        m_onOuvrir(m_complet());
}
