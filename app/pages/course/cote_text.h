#pragma once

#include <QString>

#include <optional>

// The number texts of the evaluation form: marks and maximum.
class CoteText {
public:
    // A decimal number with a point, an optional sign and an optional exponent, read from the
    // trimmed text; a comma, or a value too large to be finite, reads as nothing.
    static std::optional<double> lire(const QString& text);
    // Without a decimal part when whole (20), else the shortest text that reads back the
    // same (12.5).
    static QString ecrire(double value);
};
