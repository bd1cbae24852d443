/*
 * Merges pulled rows into local rows that hold unsent changes, sharing one set of such rows per
 * table between the groups of a commit.
 */
#include "services/group_merge.h"

#include "received/unsent_change.h"

MergeableRows& GroupMerge::rowsOf(SqliteDatabase& db, Tables& tables, const QString& table, qsizetype pulledRows)
{
    // Looked up before try_emplace because its arguments are evaluated even when the key exists,
    // which would read the table again. The reference returned stays valid as other tables are
    // added, since map nodes do not move.
    auto found = tables.find(table);
    if (found == tables.end())
        found = tables.try_emplace(table, MergeableRows::readNow(db, table, UnsentChange::held(table, QStringLiteral("t")), pulledRows))
                    .first;
    return found->second;
}

GroupMerge::GroupMerge(MergeableRows& rows, const QString& table, const QStringList& columns)
    : m_rows(rows), m_columns(columns), m_merge(table, columns, UnsentChange::held(table))
{
}

void GroupMerge::intoRow(SqliteDatabase& db, const QString& uuid, const QVariantList& values)
{
    // A uuid that is not among the rows to merge into, or a merge that apply declines, leaves the
    // recorded stamp as it was.
    MergeableRows::Received* received = m_rows.received(db, uuid);
    if (!received || !m_merge.apply(db, uuid, values, *received))
        return;
    if (const qsizetype sync = m_columns.indexOf(QStringLiteral("sync")); sync >= 0)
        m_rows.receivedStamp(uuid, values.at(sync).toLongLong());
}
