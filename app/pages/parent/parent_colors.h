#pragma once

#include <QColor>

// The colours that carry a meaning in the child's tabs; everything else follows the theme.
struct ParentColors {
    static QColor payeLigne() { return QColor(0x43, 0xA0, 0x47); }
    static QColor payeTotal() { return QColor(0x38, 0x8E, 0x3C); }
    static QColor orange() { return QColor(0xF5, 0x7C, 0x00); }
    static QColor orangeTexte() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor rouge() { return QColor(0xD3, 0x2F, 0x2F); }
    static QColor absence() { return QColor(0xE5, 0x39, 0x35); }
    static QColor ambre() { return QColor(0xFF, 0xA0, 0x00); }
    // A light wash of a colour, for tinted circles, labels and bar tracks.
    static QColor teinte(const QColor& color, int alpha = 31)
    {
        QColor tinted = color;
        tinted.setAlpha(alpha);
        return tinted;
    }
};
