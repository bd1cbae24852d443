#pragma once

#include <QColor>

// Bottom messages carry their meaning in their colour.
struct MeaningColors {
    static QColor failure() { return QColor(0xD3, 0x2F, 0x2F); }
    static QColor warning() { return QColor(0xF5, 0x7C, 0x00); }
    static QColor success() { return QColor(0x38, 0x8E, 0x3C); }
    static QColor information() { return QColor(0x19, 0x76, 0xD2); }
    static QColor noConnection() { return QColor(0x42, 0x42, 0x42); }
};
