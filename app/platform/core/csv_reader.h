#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

// Splits CSV bytes into records. Fields may be quoted with double quotes, inside which
// separators and line feeds belong to the field and two double quotes stand for one. A record
// ends at a line feed alone: a carriage return before it stays at the end of the last field.
// Faulty quoting is read as text rather than refused, and no field is converted: "007" stays
// "007". The bytes are split as they are, without decoding: separators, quotes and line feeds
// are the same single bytes in UTF-8 and in the Western code pages, and a large file is never
// held a second time as text.
class CsvReader {
public:
    // Each record's fields, in order. A field that needed no unquoting views the bytes given
    // (valid while they are); the list is only valid during the call. An empty line gives one
    // empty field, except after the last line feed, where it gives no record.
    using RecordHandler = std::function<void(const QList<QByteArray>& fields)>;
    // The line (1 for the first) where a quote opened that never closes: its field took the rest
    // of the bytes. None when every quote closes.
    static std::optional<qsizetype> forEachRecord(QByteArrayView bytes, char separator, const RecordHandler& onRecord);

    // Whether a record follows the first, found without keeping any field: a file of one line
    // of millions of fields holds no row and costs nothing to tell so.
    static bool holdsSecondRecord(QByteArrayView bytes, char separator);

    // ';' when the first line holds one, else ','.
    static char separatorOf(QByteArrayView bytes);
};
