/*
 * Hands out fixed palette colours through static functions that need no instance and share no
 * state, each building its QColor from constants and returning it by value.
 */
#pragma once

#include <QColor>

// The main shades (500) of the standard Material palette, for colours named without a code.
struct MaterialColors {
    // The arguments are red, green and blue bytes; alpha is left out and so takes QColor's default
    // of 255. A caller that wants a translucent shade sets the alpha on its own copy, which leaves
    // later calls unaffected.
    static QColor red() { return QColor(0xF4, 0x43, 0x36); }
    static QColor pink() { return QColor(0xE9, 0x1E, 0x63); }
    static QColor purple() { return QColor(0x9C, 0x27, 0xB0); }
    static QColor deepPurple() { return QColor(0x67, 0x3A, 0xB7); }
    static QColor indigo() { return QColor(0x3F, 0x51, 0xB5); }
    static QColor blue() { return QColor(0x21, 0x96, 0xF3); }
    static QColor lightBlue() { return QColor(0x03, 0xA9, 0xF4); }
    static QColor cyan() { return QColor(0x00, 0xBC, 0xD4); }
    static QColor teal() { return QColor(0x00, 0x96, 0x88); }
    static QColor green() { return QColor(0x4C, 0xAF, 0x50); }
    static QColor lightGreen() { return QColor(0x8B, 0xC3, 0x4A); }
    static QColor lime() { return QColor(0xCD, 0xDC, 0x39); }
    static QColor yellow() { return QColor(0xFF, 0xEB, 0x3B); }
    static QColor amber() { return QColor(0xFF, 0xC1, 0x07); }
    static QColor orange() { return QColor(0xFF, 0x98, 0x00); }
    static QColor deepOrange() { return QColor(0xFF, 0x57, 0x22); }
    static QColor brown() { return QColor(0x79, 0x55, 0x48); }
    static QColor grey() { return QColor(0x9E, 0x9E, 0x9E); }
    static QColor blueGrey() { return QColor(0x60, 0x7D, 0x8B); }
};
