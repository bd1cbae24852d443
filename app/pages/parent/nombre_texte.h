#pragma once

#include <QString>

// The number forms of the parent view.
class NombreTexte {
public:
    // Rounded to the given decimals; no decimal point for 0.
    static QString fixe(double value, int decimals);
    // The shortest text that reads back as the same number, ".0" after a whole value (3.0, 12.5).
    static QString reel(double value);
};
