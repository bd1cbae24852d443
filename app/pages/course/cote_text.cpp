/*
 * Converts marks between text and double, independently of the user's locale.
 */
#include "pages/course/cote_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> CoteText::lire(const QString& text)
{
    // Takes "5.", ".5" and "1e3" but not a lone ".", and keeps out "nan" and "inf", which the
    // conversion would accept.
    static const QRegularExpression grammar(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!grammar.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // The marks are stored as JSON, which holds finite numbers only.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString CoteText::ecrire(double value)
{
    // Below 1e15 a whole double fits qint64 exactly; 1e15 itself is written "1e+15".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
