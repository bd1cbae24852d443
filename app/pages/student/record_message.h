#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The bottom messages of the student record and of the school page around it, shown 4 seconds
// at the bottom of the window.
class RecordMessage {
public:
    static void show(const QString& text, std::optional<QColor> background = std::nullopt);
    // In red: the prefix followed by the text of the error being handled.
    static void showFailure(const QString& prefix);
};
