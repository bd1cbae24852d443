#include "database/absolute_value.h"

namespace {

// The integer literal SQLite reads from the text into an integer column: its sign ('-', '+' or
// none) and its digits without leading zeros; no digits when the text is no such literal.
struct IntegerLiteral {
    char sign = 0;
    std::string_view digits;
};

IntegerLiteral integerLiteral(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    IntegerLiteral literal;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        literal.sign = text.front();
        text.remove_prefix(1);
    }
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    literal.digits = text;
    return literal;
}

} // namespace

bool AbsoluteValue::textLacking(std::string_view text)
{
    const IntegerLiteral literal = integerLiteral(text);
    return literal.sign == '-' && literal.digits == "9223372036854775808";
}

bool AbsoluteValue::textRefusedId(std::string_view text)
{
    return textLacking(text) || integerLiteral(text).digits == "9223372036854775807";
}

QString AbsoluteValue::refusalLine(const QString& table, int count)
{
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans valeur absolue, "
                         "ou id égal à 9223372036854775807 ou -9223372036854775807, sans successeur.");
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
