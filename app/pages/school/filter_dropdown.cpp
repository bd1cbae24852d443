/*
 * Builds a captioned combo box from a Config and reports the user's picks as option uuids. Entries
 * are added in the order of m_config.options, so a combo index is also an index into that list,
 * and choose relies on this. The options are read once, in the constructor.
 */
#include "pages/school/filter_dropdown.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QListView>
#include <QVBoxLayout>

FilterDropdown::FilterDropdown(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config))
{
    setObjectName(QStringLiteral("filtre_") + m_config.label);
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_config.dense ? 2 : 4);
    auto* caption = new PlainLabel(m_config.label, this);
    caption->setFont(m_config.dense ? Theme::bodySmall() : Theme::labelLarge());
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(caption);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combo"));
    // An explicit list view makes the popup honour the item height and padding set in the style
    // sheet below.
    m_combo->setView(new QListView(m_combo));
    // The width hint comes from the minimum length of 4 characters, not from the longest label, so
    // long names don't widen the filter.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(4);
    m_combo->setFont(m_config.dense ? Theme::bodySmall() : Theme::bodyMedium());
    m_combo->setMinimumHeight(m_config.dense ? 32 : 44);
    m_combo->setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 6px;"
                                          " padding: 0 10px; color: %3; }"
                                          "QComboBox:disabled { color: %4; border-color: %5; }"
                                          "QComboBox::drop-down { border: none; width: 24px; }"
                                          "QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 8px; }")
                               .arg(Theme::css(colors.surfaceContainerHighest), Theme::css(colors.outline),
                                    Theme::css(colors.onSurface), Theme::css(colors.onSurfaceVariant),
                                    Theme::css(colors.outlineVariant)));
    if (m_config.icon)
        m_combo->setIconSize(QSize(18, 18));
    for (const FilterOption& option : m_config.options) {
        if (m_config.icon)
            m_combo->addItem(MaterialIcon::icon(*m_config.icon, colors.onSurfaceVariant, 18), option.label, option.uuid);
        else
            m_combo->addItem(option.label, option.uuid);
    }
    // Stays -1, which shows no entry, when nothing is selected or the selected uuid isn't among
    // the options. With a repeated uuid the last match wins.
    int current = -1;
    for (int i = 0; i < m_config.options.size(); ++i)
        if (m_config.selected && m_config.options[i].uuid == *m_config.selected)
            current = i;
    // Needed even for -1, because a combo box selects its first entry by itself when items are
    // added.
    m_combo->setCurrentIndex(current);
    // With no options there is nothing to open, so the box is greyed.
    m_combo->setEnabled(!m_config.options.isEmpty());
    // Choosing the same entry again counts as a choice as well.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, &FilterDropdown::choose);
    column->addWidget(m_combo);
}

// Called on the user's picks only: activated isn't emitted when code changes the index, so the
// preselection above reports nothing.
void FilterDropdown::choose(int index)
{
    // An index outside the options or a missing handler is ignored.
    if (index < 0 || index >= m_config.options.size() || !m_config.onChanged)
        return;
    m_config.onChanged(m_config.options[index].uuid);
}
