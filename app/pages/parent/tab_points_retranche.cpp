/*
 * Shows point deductions as a red-tinted total above a scrolling list with one row per deduction.
 * The constructor stores the items before calling _buildTotal, which sums them from m_points, so
 * total and rows come from the same data. The total and the value of each row both pass through
 * _pointsTexte and boldRed, which keeps their wording and colour alike.
 */
#include "pages/parent/tab_points_retranche.h"

#include "pages/parent/nombre_texte.h"
#include "pages/parent/parent_colors.h"
#include "pages/parent/tab_list.h"
#include "pages/parent/tab_row.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Works on a copy of the given font, so the caller's stays as it was. The transparent background
// lets the tinted total block show through.
PlainLabel* boldRed(const QString& text, const QFont& base)
{
    auto* label = new PlainLabel(text);
    QFont bold = base;
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                             .arg(Theme::css(ParentColors::rouge())));
    return label;
}

} // namespace

TabPointsRetranche::TabPointsRetranche(QList<PointRetrancheItem> points, QWidget* parent)
    : QWidget(parent), m_points(std::move(points))
{
    setObjectName(QStringLiteral("tabPointsRetranche"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildTotal());
    m_list = new TabList;
    const QColor rouge = ParentColors::rouge();
    for (const PointRetrancheItem& item : m_points) {
        auto* date = new PlainLabel(item.date);
        date->setObjectName(QStringLiteral("rowDate"));
        date->setFont(Theme::bodySmall());
        date->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
        PlainLabel* value = boldRed(_pointsTexte(item.points), Theme::bodyMedium());
        value->setObjectName(QStringLiteral("rowValue"));
        // The date takes the upper slot at the right and the points the lower one; the subtitle is
        // the same for each row.
        m_list->addRow(new TabRow({MaterialIcon::pixmap(MaterialIcon::Kind::remove, rouge, 20), rouge, item.objet,
                                   QStringLiteral("Discipline générale"), date, value}));
    }
    column->addWidget(m_list, 1);
}

// The minus sign is added here, so points is the amount removed, given as a positive number. Both
// 0.5 and 1 keep the singular, while 1.5 takes the "s".
QString TabPointsRetranche::_pointsTexte(double points)
{
    return QStringLiteral("-") + NombreTexte::reel(points) + QStringLiteral(" pt") +
           (points > 1 ? QStringLiteral("s") : QString());
}

// Must run after m_points is set. An empty list still gets the block, with a total of zero.
QWidget* TabPointsRetranche::_buildTotal()
{
    double total = 0.0;
    for (const PointRetrancheItem& item : m_points)
        total += item.points;
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(16, 16, 16, 8);
    auto* block = new QFrame;
    block->setObjectName(QStringLiteral("totalPoints"));
    // Without the object-name selector, the border and fill would also apply to the icon and
    // labels inside the block.
    block->setStyleSheet(QStringLiteral("QFrame#totalPoints { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(Theme::css(ParentColors::teinte(ParentColors::rouge(), 20)),
                                  Theme::css(ParentColors::teinte(ParentColors::rouge(), 90))));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::removeCircle, ParentColors::rouge(), 24));
    icon->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(icon);
    auto* caption = new PlainLabel(QStringLiteral("Total retranchés :"));
    caption->setFont(Theme::bodyLarge());
    caption->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // The caption takes the free width, which pushes the total to the right edge.
    row->addWidget(caption, 1);
    m_total = boldRed(_pointsTexte(total), Theme::titleMedium());
    m_total->setObjectName(QStringLiteral("totalValue"));
    row->addWidget(m_total);
    margins->addWidget(block);
    return holder;
}
