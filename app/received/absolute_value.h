#pragma once

#include "received/received_number.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>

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
    // Whether the value, read as every received number is (ReceivedNumber), is so refused.
    template <typename JsonValue>
    static bool refusedValue(const JsonValue& value) { return ReceivedNumber::of(value).refusedAsKey(); }
    // Whether the "id" or "sync" of a row, given as its members (a key and a value each), is refused.
    template <typename Members>
    static bool refusesMembers(const Members& members);
    template <typename JsonObject>
    static bool refusesRow(const JsonObject& row);

    // The log line of count rows of table refused so (without the log's prefix).
    static QString refusalLine(const QString& table, int count);

    // The absolute value of a received stamp, read as every received number is; none when it is
    // no number or is refused.
    template <typename JsonValue>
    static std::optional<qint64> of(const JsonValue& value);
};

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
    return ReceivedNumber::member(row, "id").refusedAsKey() || ReceivedNumber::member(row, "sync").refusedAsKey();
}

template <typename JsonValue>
std::optional<qint64> AbsoluteValue::of(const JsonValue& value)
{
    const std::optional<qint64> integer = ReceivedNumber::of(value).integer();
    return integer && !refused(*integer) ? std::optional<qint64>(qAbs(*integer)) : std::nullopt;
}
