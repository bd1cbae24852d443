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
// alone, so that the rows around it are stored. So is a row whose id has no successor (the
// largest integer, either sign, or a number beyond the integers): the store numbers its new rows
// one above the largest absolute id.
class AbsoluteValue {
public:
    static constexpr qint64 kLacking = std::numeric_limits<qint64>::min();
    static constexpr qint64 kLast = std::numeric_limits<qint64>::max();

    static bool lacking(qint64 value) { return value == kLacking; }
    static bool refusedId(qint64 id) { return id == kLacking || id == kLast || id == -kLast; }
    // Whether SQLite reads the text into an integer column as that integer: blanks around it,
    // then its sign, leading zeros and digits.
    static bool textLacking(std::string_view text);
    // The same for an id: that integer, or the largest one of either sign.
    static bool textRefusedId(std::string_view text);
    // Whether the value, stored as the store stores a received one, lacks it.
    template <typename JsonValue>
    static bool lacking(const JsonValue& value);
    // Whether the value, stored so as an id, lacks it or has no successor.
    template <typename JsonValue>
    static bool refusedIdValue(const JsonValue& value);
    // Whether the "id" or "sync" of a row, given as its members (a key and a value each), is refused.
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

template <typename JsonValue>
bool AbsoluteValue::refusedIdValue(const JsonValue& value)
{
    struct Sink {
        bool refused = false;
        void null() {}
        void integer(qint64 v) { refused = AbsoluteValue::refusedId(v); }
        // Beyond the integers SQLite keeps it as a decimal, which no next id follows.
        void real(double v) { refused = !AbsoluteValue::cut(v); }
        void text(std::string_view utf8) { refused = AbsoluteValue::textRefusedId(utf8); }
        void spelled(const std::string&) {}
    } sink;
    writeSqlValue(value, sink);
    return sink.refused;
}

template <typename Members>
bool AbsoluteValue::refusesMembers(const Members& members)
{
    for (const auto& member : members) {
        if (*member.key == "id" && refusedIdValue(*member.value))
            return true;
        if (*member.key == "sync" && lacking(*member.value))
            return true;
    }
    return false;
}

template <typename JsonObject>
bool AbsoluteValue::refusesRow(const JsonObject& row)
{
    if (!row.is_object())
        return false;
    if (const auto id = row.find("id"); id != row.end() && refusedIdValue(*id))
        return true;
    const auto sync = row.find("sync");
    return sync != row.end() && lacking(*sync);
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
