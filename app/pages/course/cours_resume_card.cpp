/*
 * Lays out a course's badge, name and chips once, in the constructor, from texts worked out by two
 * static functions, and paints the rounded frame behind them. It doesn't follow later changes to
 * the course, so a new record needs a new card.
 */
#include "pages/course/cours_resume_card.h"

#include "pages/course/circle_badge.h"
#include "pages/course/meta_chip.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

CoursResumeCard::CoursResumeCard(const CoursItem& cours, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("coursResumeCard"));
    const ColorScheme& c = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* badge = new CircleBadge(badgeText(cours), 26, c.primary, c.onPrimary, this);
    badge->setObjectName(QStringLiteral("coursBadge"));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    auto* name = new ElidedLabel(cours.nom, this);
    name->setObjectName(QStringLiteral("coursNom"));
    QFont font = Theme::titleLarge();
    font.setBold(true);
    name->setFont(font);
    column->addWidget(name);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8);
    const QStringList texts = chipTexts(cours);
    const QList<QPixmap> icons{MaterialIcon::pixmap(MaterialIcon::Kind::person, c.primary, 16),
                               MaterialIcon::pixmap(MaterialIcon::Kind::schedule, c.primary, 16),
                               MaterialIcon::pixmap(MaterialIcon::Kind::timelapse, c.primary, 16)};
    // Icons and texts are paired by position. chipTexts may give two texts, leaving the last icon
    // unused, but a fourth text would need a fourth icon.
    for (int i = 0; i < texts.size(); ++i)
    {
        m_chips << new MetaChip(icons.at(i), texts.at(i), chips);
        flow->addWidget(m_chips.last());
    }
    column->addWidget(chips);
    row->addLayout(column, 1);
}

// A code of " ma " gives "MA"; a blank code with the name "Physique" gives "PH". A single
// character stays as it is, so "m" remains "m".
QString CoursResumeCard::badgeText(const CoursItem& cours)
{
    QString text = cours.code().trimmed();
    if (text.isEmpty())
        text = cours.nom.left(2);
    return text.size() >= 2 ? text.left(2).toUpper() : text;
}

// The teacher and weekly hours always get a text, with a fallback for an empty name or hours of
// zero or less. The total is added only when set: 4 and 120 give "4 h/semaine" and "120 h total".
QStringList CoursResumeCard::chipTexts(const CoursItem& cours)
{
    QStringList texts{cours.nomProfesseur.isEmpty() ? QStringLiteral("Enseignant non défini") : cours.nomProfesseur,
                      cours.nombreHeureSemaine <= 0 ? QStringLiteral("Heures non définies")
                                                    : QString::number(cours.nombreHeureSemaine) + QStringLiteral(" h/semaine")};
    if (cours.nombreHeureTotal)
        texts << QString::number(*cours.nombreHeureTotal) + QStringLiteral(" h total");
    return texts;
}

void CoursResumeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::colors().outlineVariant, 1));
    painter.setBrush(Theme::colors().surfaceContainerLow);
    // The outline is one pixel wide and centred on its path, so the half-pixel inset keeps it
    // inside the widget: a 200 by 100 card draws a 199 by 99 rectangle.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
