#pragma once

#include "platform/ui/color_scheme.h"

#include <QFont>

class QApplication;

// The application's look: the indigo colour scheme applied to the toolkit's palette and
// widgets, and the text styles the pages use.
class Theme {
public:
    // The corners of the push buttons the theme dresses.
    static constexpr int buttonRadius = 20;

    static const ColorScheme& colors() { return ColorScheme::indigo(); }
    static void apply(QApplication& application);

    static QFont headlineSmall();
    static QFont titleLarge();
    static QFont titleMedium();
    static QFont bodyLarge();
    static QFont bodyMedium();
    static QFont bodySmall();
    static QFont labelLarge();

    // "#rrggbb" or "rgba(r, g, b, a)" for style sheets.
    static QString css(const QColor& color);
    // The colour a share t (0 to 1) of the way from one colour to the other, for animated looks.
    static QColor blend(const QColor& from, const QColor& to, qreal t);
};
