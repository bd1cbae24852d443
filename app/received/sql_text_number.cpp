#include "received/sql_text_number.h"

#include <charconv>
#include <limits>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The length of the run of digits text starts with.
std::size_t digitsAt(std::string_view text, std::size_t from)
{
    std::size_t end = from;
    while (end < text.size() && digit(text[end]))
        ++end;
    return end - from;
}

} // namespace

SqlTextNumber::Stored SqlTextNumber::read(std::string_view text)
{
    text = trimmed(text);
    // The literal: a sign, digits with at most one point among or around them, an exponent.
    std::size_t at = !text.empty() && (text.front() == '-' || text.front() == '+') ? 1 : 0;
    const std::size_t whole = digitsAt(text, at);
    at += whole;
    std::size_t fraction = 0;
    const bool point = at < text.size() && text[at] == '.';
    if (point) {
        fraction = digitsAt(text, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0)
        return Text{};
    bool exponent = false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t sign = at + 1 < text.size() && (text[at + 1] == '-' || text[at + 1] == '+') ? 1 : 0;
        const std::size_t digits = digitsAt(text, at + 1 + sign);
        if (digits == 0)
            return Text{};
        at += 1 + sign + digits;
        exponent = true;
    }
    if (at != text.size())
        return Text{};

    // The number reader takes no leading '+'.
    const std::string_view unsigned_ = text.front() == '+' ? text.substr(1) : text;
    if (!point && !exponent) {
        qint64 integer = 0;
        const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), integer);
        if (error == std::errc() && end == unsigned_.data() + unsigned_.size())
            return integer;
    }
    double real = 0;
    const auto [end, error] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), real);
    Q_UNUSED(end);
    if (error == std::errc::result_out_of_range) {
        // Too small a number reads as zero, too large one as infinite.
        const bool tiny = exponent && (text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos);
        const double size = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        real = text.front() == '-' ? -size : size;
    }
    // Strictly inside the integers, a whole decimal is kept as the integer it is.
    constexpr double kBound = 9223372036854775808.0;
    if (real > -kBound && real < kBound && real == static_cast<double>(static_cast<qint64>(real)))
        return static_cast<qint64>(real);
    return real;
}
