#include "database/absolute_value.h"

bool AbsoluteValue::textLacking(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.front() != '-')
        return false;
    text.remove_prefix(1);
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    return text == "9223372036854775808";
}

QString AbsoluteValue::refusalLine(const QString& table, int count)
{
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans valeur absolue.");
}

std::optional<qint64> AbsoluteValue::cut(double value)
{
    // Within these bounds the conversion is defined; beyond them it is not.
    if (value > -9.2e18 && value < 9.2e18)
        return static_cast<qint64>(value);
    return std::nullopt;
}

std::optional<qint64> AbsoluteValue::integerOf(std::string_view utf8)
{
    bool ok = false;
    const qint64 value = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
