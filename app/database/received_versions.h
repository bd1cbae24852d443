#pragma once

#include "database/sql_row.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class SqliteDatabase;

// What a row held when it was last received, kept from its first change here until the server
// has its push. A pull that meets the row while its change is still unsent compares each column
// with it: a column that still holds its received value was not changed here and takes the
// pulled value, so that edits of different columns made on two installations both survive.
class ReceivedVersions {
public:
    // Before a change here: a row that holds a server stamp (sync > 0) keeps what it holds now.
    // A row already changed keeps the version kept at its first change.
    static void keepBeforeChangeNow(SqliteDatabase& db, const QString& table, const QString& uuid);

    // The rows of the table that hold a kept version.
    static QSet<QString> uuidsNow(SqliteDatabase& db, const QString& table);

    // True, over the row of quotedTable, when the column still holds its kept value; binds the
    // table's name and the column's name, in this order.
    static QString unchangedHere(const QString& quotedTable, const QString& quotedColumn);

    // After a pull merged into the row: the pulled values are what it last received.
    static void replaceNow(SqliteDatabase& db, const QString& table, const QString& uuid, const QStringList& columns,
                           const QVariantList& values);

    // Drops the kept version of a row that no longer waits for a push (its stamp written back,
    // or the row gone); binds the table's name and the uuid twice.
    static QString dropWhenSentStatement(const QString& table);

private:
    static bool isKept(const QString& column, const QVariant& value);
};
