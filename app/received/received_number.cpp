/*
 * Sorts texts and decimals into kinds; a text that reads as a decimal goes through the same range
 * check as a JSON decimal.
 */
#include "received/received_number.h"

#include "received/absolute_value.h"
#include "received/sql_text_number.h"

#include <cmath>
#include <variant>

ReceivedNumber ReceivedNumber::ofText(std::string_view text)
{
    const SqlTextNumber::Stored stored = SqlTextNumber::read(text);
    if (const qint64* integer = std::get_if<qint64>(&stored))
        return ReceivedNumber(Kind::integer, *integer);
    if (const double* real = std::get_if<double>(&stored))
        return ofReal(*real);
    return ReceivedNumber(Kind::text);
}

ReceivedNumber ReceivedNumber::ofReal(double value)
{
    // Strictly inside the integers the whole part is defined; beyond them (infinities and the
    // smallest integer's own decimal included) no integer holds it.
    constexpr double kBound = 9223372036854775808.0;
    // Both bounds are excluded because 2^63 is one above the largest qint64 and casting it would
    // be undefined. The cut is towards zero, so -3.7 gives -3; NaN fails both comparisons and ends
    // as beyond.
    if (value > -kBound && value < kBound)
        return ReceivedNumber(Kind::integer, static_cast<qint64>(std::trunc(value)));
    return ReceivedNumber(Kind::beyond);
}

std::optional<qint64> ReceivedNumber::integer() const
{
    // The other kinds carry 0 in m_value, which must not pass for a received 0.
    return m_kind == Kind::integer ? std::optional<qint64>(m_value) : std::nullopt;
}

bool ReceivedNumber::refusedAsKey() const
{
    // Absent and text give false here; storableAsKey is the test that also turns text away.
    return m_kind == Kind::beyond || (m_kind == Kind::integer && AbsoluteValue::refused(m_value));
}

QString ReceivedNumber::leftBehindLine(const QString& table, int count) const
{
    if (refusedAsKey())
        return AbsoluteValue::refusalLine(table, count);
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync qui n’est pas un nombre.");
}
