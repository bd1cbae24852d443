#pragma once

#include "database/json_sql_value.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The id and sync of every synchronised table are indexed by their absolute value, which the
// smallest 64-bit integer lacks: SQLite fails any write of it into such a table ("integer
// overflow"), and the whole transaction with it. A received row that would store one is refused
// alone, so that the rows around it are stored.
class AbsoluteValue {
public:
    static constexpr qint64 kLacking = std::numeric_limits<qint64>::min();

    static bool lacking(qint64 value) { return value == kLacking; }
    // Whether SQLite reads the text into an integer column as that integer: blanks around it,
    // then its sign, leading zeros and digits.
    static bool textLacking(std::string_view text);
    // Whether the value, stored as the store stores a received one, lacks it.
    template <typename JsonValue>
    static bool lacking(const JsonValue& value);
    // Whether the "id" or "sync" of a row, given as its members (a key and a value each), does.
    template <typename Members>
    static bool refusesMembers(const Members& members);
    template <typename JsonObject>
    static bool refusesRow(const JsonObject& row);

    // The log line of count rows of table refused so (without the log's prefix).
    static QString refusalLine(const QString& table, int count);

    // The absolute value of a received stamp: an integer, a decimal cut, or a text read as an
    // integer; none when it is none of these or has no absolute value.
    template <typename JsonValue>
    static std::optional<qint64> of(const JsonValue& value);
    // A decimal cut to an integer, as long as an integer holds it.
    static std::optional<qint64> cut(double value);

private:
    // The integer a text spells, blanks around it allowed.
    static std::optional<qint64> integerOf(std::string_view utf8);
};

template <typename JsonValue>
bool AbsoluteValue::lacking(const JsonValue& value)
{
    struct Sink {
        bool lacks = false;
        void null() {}
        void integer(qint64 v) { lacks = AbsoluteValue::lacking(v); }
        void real(double) {}
        void text(std::string_view utf8) { lacks = AbsoluteValue::textLacking(utf8); }
        void spelled(const std::string&) {}
    } sink;
    writeSqlValue(value, sink);
    return sink.lacks;
}

template <typename Members>
bool AbsoluteValue::refusesMembers(const Members& members)
{
    for (const auto& member : members)
        if ((*member.key == "id" || *member.key == "sync") && lacking(*member.value))
            return true;
    return false;
}

template <typename JsonObject>
bool AbsoluteValue::refusesRow(const JsonObject& row)
{
    if (!row.is_object())
        return false;
    for (const char* key : {"id", "sync"})
        if (const auto found = row.find(key); found != row.end() && lacking(*found))
            return true;
    return false;
}

template <typename JsonValue>
std::optional<qint64> AbsoluteValue::of(const JsonValue& value)
{
    std::optional<qint64> integer;
    if (value.is_number_integer())
        integer = value.template get<qint64>();
    else if (value.is_number())
        integer = cut(value.template get<double>());
    else if (value.is_string())
        integer = integerOf(value.template get_ref<const std::string&>());
    return integer && !lacking(*integer) ? std::optional<qint64>(qAbs(*integer)) : std::nullopt;
}
