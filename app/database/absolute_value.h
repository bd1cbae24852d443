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
// alone, so that the rows around it are stored. So is a row whose id or stamp has no successor
// (the largest integer, either sign, or a number beyond the integers): the store numbers its new
// rows one above the largest absolute id, and a pull asks for the rows stamped above the highest
// stamp it stored, which no row follows past the last integer.
class AbsoluteValue {
public:
    static constexpr qint64 kLacking = std::numeric_limits<qint64>::min();
    static constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    // The highest id or stamp a row may hold: one that a successor follows.
    static constexpr qint64 kHighest = kLast - 1;

    // Whether an id or a stamp lacks an absolute value or has no successor.
    static bool refused(qint64 value) { return value == kLacking || value == kLast || value == -kLast; }
    // The same for a decimal, which no integer holds beyond the integers.
    static bool refusedReal(double value) { return !cut(value); }
    // The same for a text, read as SQLite reads it into an integer column (SqlTextNumber).
    static bool textRefused(std::string_view text);
    // Whether the value, stored as the store stores a received one, is so refused.
    template <typename JsonValue>
    static bool refusedValue(const JsonValue& value);
    // Whether the "id" or "sync" of a row, given as its members (a key and a value each), is refused.
    template <typename Members>
    static bool refusesMembers(const Members& members);
    template <typename JsonObject>
    static bool refusesRow(const JsonObject& row);

    // The log line of count rows of table refused so (without the log's prefix).
    static QString refusalLine(const QString& table, int count);

    // The absolute value of a received stamp: an integer, a decimal cut, or a text read as a
    // number; none when it is none of these or is refused.
    template <typename JsonValue>
    static std::optional<qint64> of(const JsonValue& value);
    // A decimal cut to an integer, as long as an integer holds it.
    static std::optional<qint64> cut(double value);

private:
    // The absolute value of a text read as SQLite reads it, when it is a number not refused.
    static std::optional<qint64> textOf(std::string_view utf8);
};

template <typename JsonValue>
bool AbsoluteValue::refusedValue(const JsonValue& value)
{
    struct Sink {
        bool refused = false;
        void null() {}
        void integer(qint64 v) { refused = AbsoluteValue::refused(v); }
        // Beyond the integers SQLite keeps it as a decimal, which no successor follows.
        void real(double v) { refused = AbsoluteValue::refusedReal(v); }
        void text(std::string_view utf8) { refused = AbsoluteValue::textRefused(utf8); }
        void spelled(const std::string& json) { text(json); }
    } sink;
    writeSqlValue(value, sink);
    return sink.refused;
}

template <typename Members>
bool AbsoluteValue::refusesMembers(const Members& members)
{
    for (const auto& member : members)
        if ((*member.key == "id" || *member.key == "sync") && refusedValue(*member.value))
            return true;
    return false;
}

template <typename JsonObject>
bool AbsoluteValue::refusesRow(const JsonObject& row)
{
    if (!row.is_object())
        return false;
    if (const auto id = row.find("id"); id != row.end() && refusedValue(*id))
        return true;
    const auto sync = row.find("sync");
    return sync != row.end() && refusedValue(*sync);
}

template <typename JsonValue>
std::optional<qint64> AbsoluteValue::of(const JsonValue& value)
{
    std::optional<qint64> integer;
    if (value.is_number_integer() && !value.is_number_unsigned())
        integer = value.template get<qint64>();
    else if (value.is_number_unsigned())
        integer = value.template get<quint64>() <= quint64(kLast) ? std::optional<qint64>(value.template get<qint64>())
                                                                : std::nullopt;
    else if (value.is_number())
        integer = cut(value.template get<double>());
    else if (value.is_string())
        return textOf(value.template get_ref<const std::string&>());
    return integer && !refused(*integer) ? std::optional<qint64>(qAbs(*integer)) : std::nullopt;
}
