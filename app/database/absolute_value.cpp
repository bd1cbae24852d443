/*
 * Brings texts and decimals down to the integers that the refusal rules test. A text goes through
 * SqlTextNumber first; an integer is then tested directly, a decimal by whether cut() can hold it.
 */
#include "database/absolute_value.h"

#include "database/sql_text_number.h"

#include <variant>

bool AbsoluteValue::textRefused(std::string_view text)
{
    const SqlTextNumber::Stored stored = SqlTextNumber::read(text);
    if (const qint64* integer = std::get_if<qint64>(&stored))
        return refused(*integer);
    if (const double* real = std::get_if<double>(&stored))
        return refusedReal(*real);
    return false;
}

QString AbsoluteValue::refusalLine(const QString& table, int count)
{
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans valeur absolue, "
                         "ou égal à 9223372036854775807 ou -9223372036854775807 ou au-delà des entiers, sans successeur.");
}

// The fraction is dropped towards zero: -2.7 gives -2. NaN fails both comparisons and answers
// none.
std::optional<qint64> AbsoluteValue::cut(double value)
{
    // Within these bounds the conversion is defined; beyond them it is not.
    if (value > -9.2e18 && value < 9.2e18)
        return static_cast<qint64>(value);
    return std::nullopt;
}

std::optional<qint64> AbsoluteValue::textOf(std::string_view utf8)
{
    const SqlTextNumber::Stored stored = SqlTextNumber::read(utf8);
    std::optional<qint64> integer;
    if (const qint64* read = std::get_if<qint64>(&stored))
        integer = *read;
    else if (const double* real = std::get_if<double>(&stored))
        integer = cut(*real);
    // The refusal test comes before qAbs, which has no result for the smallest integer.
    return integer && !refused(*integer) ? std::optional<qint64>(qAbs(*integer)) : std::nullopt;
}
