/*
 * Writes doubles as text that does not depend on the user's locale, either with a fixed count of
 * decimals or in the shortest exact form.
 */
#include "pages/parent/nombre_texte.h"

#include <QLocale>

#include <cmath>

QString NombreTexte::fixe(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString NombreTexte::reel(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole values below 1e21 are written in full, so 3 gives "3.0"; from there on the last line
    // writes an exponent, as "1e+21".
    if (value == std::trunc(value) && std::abs(value) < 1e21) {
        const QString whole = QString::number(value, 'f', 0);
        // -0.0 keeps its sign, as the total of an empty list shows it.
        return (std::signbit(value) && !whole.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) + whole +
               QStringLiteral(".0");
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
