/*
 * Keeps, compares and drops copies of a row's columns in version_recue, each filed under table
 * name, uuid and column. keepBeforeChangeNow fills them before an edit, unchangedHere gives the
 * condition that tests them, replaceNow renews them and dropWhenSentStatement removes them. The
 * two writers run several statements without opening a transaction, which falls to the caller, as
 * in ReceivedRowEdit.
 */
#include "database/received_versions.h"

#include "database/sqlite_database.h"

namespace {

const QString kInsert =
    QStringLiteral("INSERT OR REPLACE INTO version_recue (nom_table, uuid, colonne, valeur) VALUES (?, ?, ?, ?)");

} // namespace

bool ReceivedVersions::isKept(const QString& column, const QVariant& value)
{
    // The key never changes, and pictures travel by requests of their own: a pulled row never
    // brings them, and they are not copied.
    return column != QLatin1String("uuid") && value.typeId() != QMetaType::QByteArray;
}

void ReceivedVersions::keepBeforeChangeNow(SqliteDatabase& db, const QString& table, const QString& uuid)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT * FROM ") + SqliteDatabase::quoteIdentifier(table)
                                      + QStringLiteral(" WHERE uuid = ? AND sync > 0 LIMIT 1"),
                                  {uuid});
    // No row means that it does not exist or that its sync is not positive; in the second case the
    // values kept earlier must stay.
    if (rows.isEmpty())
        return;
    // A row that holds a server stamp waits for no push: whatever was kept for it is older.
    db.execute(QStringLiteral("DELETE FROM version_recue WHERE nom_table = ? AND uuid = ?"), {table, uuid});
    for (const auto& [column, value] : rows.first())
        if (isKept(column, value))
            db.execute(kInsert, {table, uuid, column, value});
}

QSet<QString> ReceivedVersions::uuidsNow(SqliteDatabase& db, const QString& table)
{
    QSet<QString> uuids;
    const SqlRows rows = db.query(QStringLiteral("SELECT DISTINCT uuid FROM version_recue WHERE nom_table = ?"), {table});
    for (const SqlRow& row : rows)
        if (const std::optional<QString> uuid = row.text(QStringLiteral("uuid")))
            uuids.insert(*uuid);
    return uuids;
}

QString ReceivedVersions::unchangedHere(const QString& quotedTable, const QString& quotedColumn)
{
    // IS treats two NULLs as equal, where = would make a column that is NULL on both sides look
    // changed. A column with no kept record, such as a picture, gives false.
    return QStringLiteral("EXISTS (SELECT 1 FROM version_recue v WHERE v.nom_table = ? AND v.uuid = ") + quotedTable
        + QStringLiteral(".uuid AND v.colonne = ? AND v.valeur IS ") + quotedTable + QLatin1Char('.') + quotedColumn
        + QLatin1Char(')');
}

void ReceivedVersions::replaceNow(SqliteDatabase& db, const QString& table, const QString& uuid,
                                  const QStringList& columns, const QVariantList& values)
{
    // Only the columns passed are renewed; records of the row's other columns stay.
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
        if (isKept(columns.at(i), values.at(i)))
            db.execute(kInsert, {table, uuid, columns.at(i), values.at(i)});
}

QString ReceivedVersions::dropWhenSentStatement(const QString& table)
{
    // A row at sync 7 or a deleted row lets its records go; one at sync 0 holds them.
    return QStringLiteral("DELETE FROM version_recue WHERE nom_table = ? AND uuid = ? AND NOT EXISTS (SELECT 1 FROM ")
        + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" WHERE uuid = ? AND sync <= 0)");
}
