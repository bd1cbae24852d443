#pragma once

#include "platform/ui/material_icon.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// A titled list of options; answers the chosen position, or nothing when closed without one.
class ChoiceDialog {
public:
    struct Option {
        MaterialIcon::Kind icon;
        QString label;
    };

    static QCoro::Task<std::optional<int>> choose(QWidget* parent, QString title, QList<Option> options);
};
