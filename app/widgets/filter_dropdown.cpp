/*
 * Shows filter options in a combo box and passes the chosen value to an action supplied by the
 * caller. The constructor builds one of the looks around the same combo; setChoices then fills it,
 * selects the given value and stores the action. A user's choice travels from the combo's
 * activated signal through choose and valueAt to that action. An optional entry for no value
 * shifts combo positions by one against m_options, and indexOf and valueAt convert between the
 * two.
 */
#include "widgets/filter_dropdown.h"

#include "platform/ui/drop_down_look.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QVBoxLayout>

FilterDropdown::FilterDropdown(Config config, QWidget* parent)
    : QFrame(parent), m_config(std::move(config)), m_combo(new QComboBox(this))
{
    // The width follows the minimum contents length set by each look, so a long label does not
    // widen the filter.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (m_config.look == Look::card)
        buildCard();
    else
        buildField();
    // Choosing the same entry again counts as a choice as well.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, &FilterDropdown::choose);
}

void FilterDropdown::buildField()
{
    const bool dense = m_config.look == Look::dense;
    setObjectName(QStringLiteral("filtre_") + m_config.label);
    const ColorScheme& colors = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(dense ? 2 : 4);
    auto* caption = new PlainLabel(m_config.label, this);
    caption->setFont(dense ? Theme::bodySmall() : Theme::labelLarge());
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(colors.onSurfaceVariant)));
    column->addWidget(caption);

    m_combo->setObjectName(QStringLiteral("combo"));
    m_combo->setView(new QListView(m_combo));
    m_combo->setMinimumContentsLength(4);
    m_combo->setFont(dense ? Theme::bodySmall() : Theme::bodyMedium());
    m_combo->setMinimumHeight(dense ? 32 : 44);
    // Outlined with its arrow like the forms' drop-downs, so that only an empty list looks disabled.
    DropDownLook::apply(m_combo, colors.surfaceContainerLowest, dense ? 4 : 8);
    // Setting a style sheet replaces the earlier one, so the item rule is appended to what the
    // combo has, and this must come after DropDownLook::apply.
    m_combo->setStyleSheet(m_combo->styleSheet()
                           + QStringLiteral("QComboBox QAbstractItemView::item { min-height: 32px; padding: 0 8px; }"));
    // Seen when the current index is -1, which happens when there is no entry for no value and the
    // selected value matches no option.
    m_combo->setPlaceholderText(QStringLiteral("Choisir…"));
    if (!m_config.icon.isNull())
        m_combo->setIconSize(QSize(18, 18));
    column->addWidget(m_combo);
}

void FilterDropdown::buildCard()
{
    const ColorScheme& c = Theme::colors();
    setObjectName(QStringLiteral("filtreDropdown"));
    // The selector names this frame, so the border and background do not spread to the labels
    // inside, which are frames too.
    setStyleSheet(QStringLiteral("QFrame#filtreDropdown { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(Theme::css(c.surfaceContainerLowest), Theme::css(c.outlineVariant)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(8);
    auto* pictogram = new QLabel(this);
    pictogram->setPixmap(m_config.icon.pixmap(20, 20));
    row->addWidget(pictogram);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* caption = new PlainLabel(m_config.label, this);
    caption->setFont(Theme::bodySmall());
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, c.onSurfaceVariant);
    caption->setPalette(palette);
    column->addWidget(caption);
    m_combo->setObjectName(m_config.label);
    m_combo->setAccessibleName(m_config.label);
    m_combo->setMinimumContentsLength(8);
    // The pop-up's items are drawn with the list's own rule: without colours of their own, the
    // current one would be white on the white list.
    m_combo->setView(new QListView(m_combo));
    m_combo->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; padding: 2px 0; }"
                                          "QComboBox QAbstractItemView { background: %1; color: %2; outline: none; }"
                                          "QComboBox QAbstractItemView::item { min-height: 28px; }"
                                          "QComboBox QAbstractItemView::item:selected { background: %3; color: %4; }")
                               .arg(Theme::css(c.surfaceContainerLowest), Theme::css(c.onSurface),
                                    Theme::css(c.secondaryContainer), Theme::css(c.onSecondaryContainer)));
    column->addWidget(m_combo);
    row->addLayout(column, 1);
}

void FilterDropdown::setChoices(const std::optional<QString>& selected, const FilterOptions& options, Action action)
{
    m_action = std::move(action);
    // Clearing and refilling change the current index; the combo's signals are held back until the
    // end of the method so that no listener takes this for a choice.
    const QSignalBlocker blocker(m_combo);
    // The list is rebuilt only when the options differ. m_filled covers the first call: an empty
    // list equals the initial m_options, and without the flag the entry for no value would not be
    // added.
    if (!m_filled || options != m_options) {
        m_filled = true;
        m_options = options;
        m_combo->clear();
        if (!m_config.noneLabel.isEmpty())
            m_combo->addItem(m_config.noneLabel);
        const bool iconInEntries = m_config.look != Look::card && !m_config.icon.isNull();
        for (const FilterOption& option : m_options) {
            if (iconInEntries)
                m_combo->addItem(m_config.icon, option.label, option.uuid);
            else
                m_combo->addItem(option.label, option.uuid);
        }
    }
    // Runs even when the list was kept, so an entry picked by the user gives way to the value the
    // caller passes.
    m_combo->setCurrentIndex(indexOf(selected));
    // Two separate switches: the combo is off when it has no entries, the whole frame is off when
    // there is no action. The entry for no value counts as an entry.
    m_combo->setEnabled(m_combo->count() > 0);
    setEnabled(static_cast<bool>(m_action));
}

void FilterDropdown::setChoices(const std::optional<QString>& selected, const QStringList& labels, Action action)
{
    FilterOptions options;
    for (const QString& label : labels)
        options.append({label, label});
    setChoices(selected, options, std::move(action));
}

int FilterDropdown::indexOf(const std::optional<QString>& value) const
{
    // With an entry for no value, the option at position 2 sits at combo index 3, and an unknown
    // or missing value gives 0, that entry. Without it the same option is at 2, and an unknown
    // value gives -1, nothing selected. If several options share a uuid, the last one wins.
    const int first = m_config.noneLabel.isEmpty() ? 0 : 1;
    int index = -1;
    for (int i = 0; value && i < m_options.size(); ++i)
        if (m_options[i].uuid == *value)
            index = first + i;
    return index >= 0 ? index : first - 1;
}

std::optional<QString> FilterDropdown::valueAt(int index) const
{
    // Undoes the shift of indexOf: index 0 becomes -1 when there is an entry for no value, and so
    // yields none.
    const int position = m_config.noneLabel.isEmpty() ? index : index - 1;
    if (position < 0 || position >= m_options.size())
        return std::nullopt;
    return m_options[position].uuid;
}

void FilterDropdown::choose(int index)
{
    if (index < 0 || index >= m_combo->count() || !m_action)
        return;
    // The action may give this drop-down other options: take the value and the action first.
    const std::optional<QString> chosen = valueAt(index);
    // A copy, not a reference: if the action calls setChoices, m_action is overwritten, which
    // would destroy the function while it is running.
    const Action action = m_action;
    action(chosen);
}

std::optional<QString> FilterDropdown::value() const
{
    // Read from the combo, not from the last value passed in, so it reflects a user's pick at
    // once.
    return valueAt(m_combo->currentIndex());
}

QStringList FilterDropdown::labels() const
{
    QStringList items;
    for (const FilterOption& option : m_options)
        items.append(option.label);
    return items;
}
