#pragma once

#include "widgets/filter_option.h"

#include <QFrame>
#include <QIcon>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;

// A labelled drop-down over filter options that hands the chosen option's value to its action.
// It shows the given value only when it is among the options; an optional first entry stands
// for no value. Without an action it is disabled, and its list is disabled without entries.
class FilterDropdown : public QFrame {
    Q_OBJECT

public:
    using Action = std::function<void(std::optional<QString>)>;

    enum class Look {
        field,  // the caption over an outlined list (the school's side panel)
        dense,  // the same, smaller (the school's filter bar)
        card,   // the icon beside the caption and a bare list, on an outlined card (the statistics)
    };

    struct Config {
        QString label;
        Look look = Look::field;
        QIcon icon{};         // in the list's entries (field) or beside the caption (card); none when null
        QString noneLabel{};  // the first entry, standing for no value; none when empty
    };

    explicit FilterDropdown(Config config, QWidget* parent = nullptr);

    // Shows the options with the given value chosen; nothing is reported back while doing so.
    void setChoices(const std::optional<QString>& selected, const FilterOptions& options, Action action);
    // The same for options whose value is their label.
    void setChoices(const std::optional<QString>& selected, const QStringList& labels, Action action);

    QComboBox* combo() const { return m_combo; }
    QString label() const { return m_config.label; }
    std::optional<QString> value() const;
    // The labels of the options, without the entry for no value.
    QStringList labels() const;
    // Chooses the entry at that position as a user would.
    void choose(int index);

private:
    void buildField();
    void buildCard();
    std::optional<QString> valueAt(int index) const;
    int indexOf(const std::optional<QString>& value) const;

    Config m_config;
    QComboBox* m_combo;
    FilterOptions m_options;
    bool m_filled = false;
    Action m_action;
};
