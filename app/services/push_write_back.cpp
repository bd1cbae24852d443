/*
 * Builds the statements that record a push answer, guarded by the values each row was sent with.
 * The constructor indexes the sent rows by uuid, and unchangedRow turns one into the condition
 * that setSync and remove put in their statement.
 */
#include "services/push_write_back.h"

#include "received/received_versions.h"
#include "services/sync_batch.h"
#include "sqlite/sqlite_database.h"

PushWriteBack::PushWriteBack(const QString& table, const SqlRows& sentRows)
    : m_table(table), m_quoted(SqliteDatabase::quoteIdentifier(table))
{
    for (const SqlRow& row : sentRows)
        if (const std::optional<QString> uuid = row.text(QStringLiteral("uuid")))
            m_sent.insert(*uuid, row);
}

QString PushWriteBack::unchangedRow(const QString& uuid, QVariantList& args) const
{
    QString condition = QStringLiteral("uuid = ?");
    args.append(uuid);
    const auto sent = m_sent.constFind(uuid);
    // A uuid that was not among the sent rows is matched by uuid alone.
    if (sent == m_sent.cend())
        return condition;
    for (const auto& [column, value] : *sent) {
        if (column == QLatin1String("uuid"))
            continue;
        // IS matches null with null, which "=" does not, so a row with null columns still counts
        // as unchanged.
        condition += QStringLiteral(" AND ") + SqliteDatabase::quoteIdentifier(column) + QStringLiteral(" IS ?");
        args.append(value);
    }
    return condition;
}

void PushWriteBack::setSync(SyncBatch& batch, const QString& uuid, qint64 stamp) const
{
    // The stamp goes first because its "?" precedes those of the condition.
    QVariantList args{stamp};
    const QString where = unchangedRow(uuid, args);
    batch.execute(QStringLiteral("UPDATE ") + m_quoted + QStringLiteral(" SET sync = ? WHERE ") + where, args);
    dropReceivedVersion(batch, uuid);
}

void PushWriteBack::remove(SyncBatch& batch, const QString& uuid) const
{
    QVariantList args;
    const QString where = unchangedRow(uuid, args);
    batch.execute(QStringLiteral("DELETE FROM ") + m_quoted + QStringLiteral(" WHERE ") + where, args);
    dropReceivedVersion(batch, uuid);
}

void PushWriteBack::dropReceivedVersion(SyncBatch& batch, const QString& uuid) const
{
    // Added after the row's own statement, whose effect decides whether the row still waits for a
    // push.
    batch.execute(ReceivedVersions::dropWhenSentStatement(m_table), {m_table, uuid, uuid});
}
