/*
 * Changes one row by uuid in a single transaction: the received version is kept first, then the
 * row is updated, then it is marked where the stamp asks for it.
 */
#include "database/received_row_edit.h"

#include "database/app_database.h"
#include "database/received_versions.h"
#include "database/sqlite_database.h"

int ReceivedRowEdit::writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const SqlRow& values,
                              Stamp stamp)
{
    int changed = 0;
    db.transaction([&] {
        // Must come before the update: it keeps only rows with sync above 0, and afterwards it
        // would copy the new values.
        ReceivedVersions::keepBeforeChangeNow(db, table, uuid);
        SqlRow written = values;
        if (stamp == Stamp::unsent)
            written.insert(QStringLiteral("sync"), 0);
        changed = db.update(table, written, QStringLiteral("uuid = ?"), {uuid});
        if (stamp == Stamp::marked)
            AppDatabase::markRowPendingSyncNow(db, table, uuid);
    });
    return changed;
}

void ReceivedRowEdit::writeNow(SqliteDatabase& db, const QString& table, const QString& uuid, const QString& assignments,
                               const QVariantList& args)
{
    db.transaction([&] {
        ReceivedVersions::keepBeforeChangeNow(db, table, uuid);
        // The placeholders in assignments take args in order, and the uuid appended last binds the
        // one in WHERE.
        db.execute(QStringLiteral("UPDATE ") + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" SET ")
                       + assignments + QStringLiteral(" WHERE uuid = ?"),
                   QVariantList(args) << uuid);
        AppDatabase::markRowPendingSyncNow(db, table, uuid);
    });
}
