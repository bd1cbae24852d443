#pragma once

#include "received/json_sql_value.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// Every number the application receives (pulled rows, push answers, photos both ways, lesson
// media, statistics, start-up lists) is read here, by one rule: as the store holds the value in
// an integer column. A JSON number is itself, a boolean 0 or 1, a text what SQLite reads it as
// (SqlTextNumber), a list or an object its JSON text; a decimal counts for its whole part. A
// number no 64-bit integer holds is beyond, never a wrapped or cut value.
class ReceivedNumber {
public:
    enum class Kind {
        absent,  // missing or null
        integer, // a whole number a 64-bit integer holds
        beyond,  // a number beyond the 64-bit integers
        text,    // a text that reads as no number (a list or an object included)
    };

    template <typename JsonValue>
    static ReceivedNumber of(const JsonValue& value);
    // The member of an object; absent when the object has none.
    template <typename JsonObject>
    static ReceivedNumber member(const JsonObject& object, const char* key);
    static ReceivedNumber ofText(std::string_view text);
    static ReceivedNumber ofReal(double value);

    Kind kind() const { return m_kind; }
    bool absent() const { return m_kind == Kind::absent; }
    // The whole number, when it is one.
    std::optional<qint64> integer() const;
    // As an id or a stamp: a number beyond the integers, or one without an absolute value or a
    // successor (AbsoluteValue).
    bool refusedAsKey() const;
    // As an id or a stamp that is read into an integer before it is stored: absent, or a whole
    // number not refused. A text that is no number cannot be stored so.
    bool storableAsKey() const { return absent() || (m_kind == Kind::integer && !refusedAsKey()); }

    // The log line of count received rows of table left behind for an id or a stamp that cannot
    // be stored (without the log's prefix): AbsoluteValue's for a refused one, else this one's.
    QString leftBehindLine(const QString& table, int count) const;

private:
    ReceivedNumber(Kind kind, qint64 value = 0) : m_kind(kind), m_value(value) {}

    Kind m_kind;
    qint64 m_value;
};

template <typename JsonValue>
ReceivedNumber ReceivedNumber::of(const JsonValue& value)
{
    struct Sink {
        ReceivedNumber read{Kind::absent};
        void null() {}
        void integer(qint64 v) { read = ReceivedNumber(Kind::integer, v); }
        void real(double v) { read = ReceivedNumber::ofReal(v); }
        void text(std::string_view utf8) { read = ReceivedNumber::ofText(utf8); }
        void spelled(const std::string& json) { text(json); }
    } sink;
    writeSqlValue(value, sink);
    return sink.read;
}

template <typename JsonObject>
ReceivedNumber ReceivedNumber::member(const JsonObject& object, const char* key)
{
    if (!object.is_object())
        return ReceivedNumber(Kind::absent);
    const auto it = object.find(key);
    return it == object.end() ? ReceivedNumber(Kind::absent) : of(*it);
}
