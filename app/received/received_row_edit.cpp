/*
 * Both overloads run their steps inside one transaction and differ in how the new values reach the
 * UPDATE.
 */
#include "received/received_row_edit.h"

#include "received/received_versions.h"
#include "received/unsent_change.h"
#include "sqlite/sqlite_database.h"

void ReceivedRowEdit::writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const SqlRow& values,
                               Stamp stamp)
{
    db.transaction([&] {
        // Has to come before the update: it copies what the table holds at that moment, and
        // afterwards it would keep the local change as the received version.
        ReceivedVersions::keepBeforeChangeNow(db, table, uuid);
        SqlRow written = values;
        if (stamp == Stamp::unsent)
            written.insert(QStringLiteral("sync"), 0);
        db.update(table, written, QStringLiteral("uuid = ?"), {uuid});
        if (stamp == Stamp::marked)
            UnsentChange::markNow(db, table, uuid);
    });
}

void ReceivedRowEdit::writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const QString& assignments)
{
    db.transaction([&] {
        ReceivedVersions::keepBeforeChangeNow(db, table, uuid);
        // The assignments become part of the statement and only uuid is bound, so they must be SQL
        // expressions, not raw values.
        db.execute(QStringLiteral("UPDATE ") + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" SET ")
                       + assignments + QStringLiteral(" WHERE uuid = ?"),
                   {uuid});
        UnsentChange::markNow(db, table, uuid);
    });
}
