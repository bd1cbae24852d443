#pragma once

#include "sqlite/sql_row.h"

#include <QString>

class SqliteDatabase;

// The one way a change made here reaches a row that may hold what the server sent: what the
// row last received is kept first, so that a later pull can merge into it column by column;
// then the change is written; then the row is marked for the push. All three land together.
class ReceivedRowEdit {
public:
    // What the change does to the row's stamp.
    enum class Stamp {
        // A server stamp turns negative (sent again), 0 stays 0, none becomes 0.
        marked,
        // Back to 0, as a row never sent (the fees and their costs).
        unsent,
    };

    // Writes values (bound) into the row of uuid.
    static void writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const SqlRow& values,
                         Stamp stamp = Stamp::marked);
    // The same with assignments written as SQL over the row's own columns ("id = -id"), for a
    // change that depends on what the row holds (a tombstone).
    static void writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const QString& assignments);
};
