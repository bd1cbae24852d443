#pragma once

#include "services/mergeable_rows.h"
#include "services/received_version_merge.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <vector>

class SqliteDatabase;

// The merge of one group of pulled rows (one table, one list of columns) into the local rows of
// that table that hold unsent changes and the version they last received: each pulled row that
// meets one is brought into it column by column (ReceivedVersionMerge, the marks pupil by pupil),
// and a stamp it brings is what that row answers to from now on.
class GroupMerge {
public:
    // By table, the rows to merge into, read once a commit by the first group that needs them.
    using Tables = std::map<QString, MergeableRows>;
    // Those of table, read now when no group read them before: a group of pulledRows rows that
    // may merge (0 for a deletion, which merges nothing).
    static MergeableRows& rowsOf(SqliteDatabase& db, Tables& tables, const QString& table, qsizetype pulledRows);

    // columns are those of the pulled values, in their order.
    GroupMerge(MergeableRows& rows, const QString& table, const QStringList& columns);

    const MergeableRows& rows() const { return m_rows; }
    // The rows an update of the stamp meets, in the order they were read.
    std::vector<QString> meeting(qint64 stamp) const { return m_rows.meeting(stamp); }
    // Brings one pulled row, its values in the order of the columns, into the local row of uuid.
    void intoRow(SqliteDatabase& db, const QString& uuid, const QVariantList& values);
    // Writes what the merged rows now received.
    void finishNow(SqliteDatabase& db) { m_merge.finishNow(db); }

private:
    MergeableRows& m_rows;
    QStringList m_columns;
    ReceivedVersionMerge m_merge;
};
