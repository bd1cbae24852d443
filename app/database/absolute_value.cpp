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
