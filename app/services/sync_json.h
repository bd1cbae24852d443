#pragma once

#include "services/json.h"
#include "sqlite/sql_row.h"

#include <QString>
#include <QVariant>

#include <optional>

// Conversions between the server's JSON values and the store's row values.
class SyncJson {
public:
    // Strings, numbers and null as themselves, booleans as 0/1, lists and objects as JSON text.
    static QVariant toVariant(const Json& value);
    // Every member of an object, in its order.
    static SqlRow toRow(const Json& object);
    // Bytes become a list of byte values, as the server expects BLOB columns.
    static Json fromVariant(const QVariant& value);
    static Json fromRow(const SqlRow& row);
    static Json fromRows(const SqlRows& rows);
    static QString text(const std::string& utf8)
    {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    // A member that may arrive as a text or a number, as text: an integer keeps its digits (an
    // unsigned one beyond the 64-bit integers too), a boolean is "true" or "false"; none for
    // null, a list or an object.
    static std::optional<QString> textOf(const Json& value);
    // Text form of a value as a log or a message shows it ("null" when missing).
    static QString textForm(const Json& value);
};
