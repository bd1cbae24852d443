/*
 * Builds a vertical column of checkable tool buttons, one per destination, and answers a click by
 * calling the callback with that button's position. The selection is fixed at construction and a
 * click does not move it, so another selection is shown by building a new rail. Once the buttons
 * exist, a measuring pass gives the rail and its buttons one common width.
 */
#include "widgets/navigation_rail.h"

#include "platform/ui/theme.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

NavigationRail::NavigationRail(const QList<NavigationDestination>& destinations, int selectedIndex,
                               std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), m_selected(selectedIndex)
{
    setObjectName(QStringLiteral("navigationRail"));
    setFixedWidth(80);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(12);
    const ColorScheme& colors = Theme::colors();
    for (int position = 0; position < destinations.size(); ++position) {
        const NavigationDestination& destination = destinations[position];
        const bool selected = position == selectedIndex;
        auto* entry = new QToolButton(this);
        entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        entry->setAutoRaise(true);
        entry->setCheckable(true);
        entry->setChecked(selected);
        // A destination without a selected icon keeps its plain one when selected.
        entry->setIcon(selected && !destination.selectedIcon.isNull() ? destination.selectedIcon : destination.icon);
        entry->setIconSize(QSize(24, 24));
        entry->setText(destination.label);
        entry->setCursor(Qt::PointingHandCursor);
        entry->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; color: %1; font-size: 12px; }"
                                            "QToolButton:checked { color: %2; font-weight: 600; background: %3;"
                                            " border-radius: 16px; }")
                                 .arg(Theme::css(colors.onSurfaceVariant), Theme::css(colors.onSurface),
                                      Theme::css(colors.secondaryContainer)));
        // A checkable button has already toggled itself when clicked arrives, so its state is put
        // back before the callback runs; otherwise two entries could look selected.
        connect(entry, &QToolButton::clicked, this, [entry, position, onSelected, selected] {
            entry->setChecked(selected);
            if (onSelected)
                onSelected(position);
        });
        column->addWidget(entry, 0, Qt::AlignHCenter);
        m_entries << entry;
    }
    column->addStretch(1);
    fitWidestLabel();
}

// 80 pixels, or wider when a label needs it: a label is never cut ("Comportement" would read
// "Com…ent"). The selected entry's label is bold, so each is measured bold.
void NavigationRail::fitWidestLabel()
{
    int widest = 80;
    for (QToolButton* entry : std::as_const(m_entries)) {
        // The style sheet's font size reaches font() once the button is polished; measured
        // earlier, the text would have the wrong width.
        entry->ensurePolished();
        QFont bold = entry->font();
        bold.setWeight(QFont::DemiBold);
        // The 16 pixels leave room around the text: a bold label of 90 asks for 106, which then
        // widens the rail from 80.
        widest = qMax(widest, qMax(entry->sizeHint().width(), QFontMetrics(bold).horizontalAdvance(entry->text()) + 16));
    }
    setFixedWidth(widest);
    for (QToolButton* entry : std::as_const(m_entries))
        entry->setFixedWidth(widest);
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().surface);
}
