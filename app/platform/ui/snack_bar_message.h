#pragma once

#include "platform/ui/material_icon.h"

#include <QColor>
#include <QString>

#include <optional>

// One bottom message: its text, colour, optional leading icon (white, 18 logical pixels),
// how long it stays and whether it floats above the bottom edge.
struct SnackBarMessage {
    QString text;
    std::optional<QColor> background;  // the toolkit's standard message colour when absent
    std::optional<MaterialIcon::Kind> icon;
    int durationMs = 4000;
    bool floating = false;
};
