#pragma once

#include "received/received_number.h"
#include "sqlite/sql_row.h"

#include <QSet>
#include <QString>

class SqliteDatabase;

// Whether a local row holds a change waiting for the push: the one rule of "unsent", as SQL
// conditions over its columns (qualified by the given table or alias, when one is given) and as a
// test of a row read from the store. A row holds none when it has a server stamp (sync > 0) and
// no local deletion (id not negative). A row without a stamp (NULL) means what a new row of its
// table means: where the table's new rows take 0 by the column's default, every change here
// writes 0 or a negative stamp and such a row was received, holding none; where the column has no
// default (the statistics sheets and their rows), a row written here without naming its stamp
// holds NULL and was never sent. A row that holds none takes a pulled version whole; the others
// are kept for the push.
class UnsentChange {
public:
    // The tables whose stamp column has no default, from the store, which defines the tables:
    // handed once, before the rule is first asked (a later hand changes nothing).
    static void setTablesWithoutStampDefault(QSet<QString> tables);

    static QString noneHeld(const QString& table, const QString& qualifier = {});
    static QString held(const QString& table, const QString& qualifier = {});
    // The same rule for a row of the table as the store returned it (its "sync" and "id").
    static bool heldBy(const QString& table, const SqlRow& row);
    // The same rule for a received row stored with this id and stamp, as every received number is
    // read: a stamp left out or null is no server's stamp (left out, it would take the column's
    // default), and a text no number reads as is stored as it came, above every number. A
    // received row never holds a change: one for which this holds is left behind alone.
    static bool heldOnceReceived(const ReceivedNumber& id, const ReceivedNumber& sync);
    // The log line of count received rows of table left behind so (without the log's prefix).
    static QString leftBehindLine(const QString& table, int count);
    // The marking step of a change made here to the row: a server stamp turns negative (changed
    // since the last exchange), no stamp becomes 0, and 0 or a negative stamp stay.
    static void markNow(SqliteDatabase& db, const QString& table, const QString& uuid);

private:
    // Whether a row of the table without a stamp was never sent.
    static bool nullIsUnsent(const QString& table);
    // Whether a row whose stamp and id compare so with 0 (-1, 0 or 1) holds a change.
    static bool heldWithSigns(int sync, int id) { return !(sync > 0 && id >= 0); }
};
