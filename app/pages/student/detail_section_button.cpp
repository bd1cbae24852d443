/*
 * A button that switches between a filled look when selected and an outlined one when not, in
 * normal or compact width. Both setters store their state and leave the look to restyle, which
 * rebuilds the whole style sheet from the two flags and the current theme colours.
 */
#include "pages/student/detail_section_button.h"

#include "platform/ui/theme.h"

DetailSectionButton::DetailSectionButton(const QIcon& selectedIcon, const QIcon& icon, const QString& label,
                                         bool selected, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent), m_selectedIcon(selectedIcon), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    setSelected(selected);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function throws, so a button without an action just does nothing.
        if (action)
            action();
    });
}

// Unlike setCompact, this has no early return, because the constructor relies on it for the first
// icon and style.
void DetailSectionButton::setSelected(bool selected)
{
    m_selected = selected;
    setIcon(selected ? m_selectedIcon : m_icon);
    restyle();
}

void DetailSectionButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    restyle();
}

// The saving is split between the two sides. Unselected and not compact, the padding is 24 - 1 =
// 23 and the border adds the missing pixel. Selected and not compact, the empty sheet gives way to
// the inherited style.
void DetailSectionButton::restyle()
{
    // Both looks keep the same size: the outline takes one pixel of the padding.
    const int side = 24 - (m_compact ? compactSaving / 2 : 0);
    const ColorScheme& colors = Theme::colors();
    if (m_selected)
        setStyleSheet(m_compact ? QStringLiteral("QPushButton { padding: 10px %1px; }").arg(side) : QString());
    else
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                     "padding: 9px %4px; }"
                                     "QPushButton:hover { background: %3; }")
                          .arg(Theme::css(colors.primary), Theme::css(colors.outline),
                               Theme::css(colors.primaryContainer))
                          .arg(side - 1));
}
