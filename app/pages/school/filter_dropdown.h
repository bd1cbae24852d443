#pragma once

#include "pages/school/filter_option.h"
#include "platform/ui/material_icon.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

// A labelled drop-down over filter options: shows the chosen uuid only when it is among the
// options, is disabled without options and hands the chosen option's uuid to its action.
class FilterDropdown : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString label;
        std::optional<MaterialIcon::Kind> icon;  // the panel's fields carry one, the bar's do not
        std::optional<QString> selected;
        FilterOptions options;
        std::function<void(std::optional<QString>)> onChanged;
        bool dense = false;
    };

    explicit FilterDropdown(Config config, QWidget* parent = nullptr);

    QComboBox* combo() const { return m_combo; }
    QString label() const { return m_config.label; }
    // Chooses the option at that position as a user would.
    void choose(int index);

private:
    Config m_config;
    QComboBox* m_combo;
};
