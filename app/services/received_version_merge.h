#pragma once

#include "received/received_versions.h"
#include "services/mergeable_rows.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class SqliteDatabase;
class SqliteStatement;

// A pulled row brought into a local row that holds unsent changes and the version it last
// received: each column no write here changed takes the pulled value (a column without a
// received value was never written here), the others keep what was typed here; the marks of an
// evaluation are merged so pupil by pupil (EvaluationMarks). The row stays
// marked, its stamp moved to the pulled one, so that the push sends both edits; what it
// received is now the pulled row. One statement a merged row; the received values that changed
// are written together once the caller is done.
class ReceivedVersionMerge {
public:
    // columns are those of the pulled values, in their order; unsent is the condition of a row
    // holding unsent changes.
    ReceivedVersionMerge(const QString& table, const QStringList& columns, const QString& unsent);
    ~ReceivedVersionMerge();

    // Answers whether the row was one to merge into; received is what it last received, brought
    // up to the pulled values.
    bool apply(SqliteDatabase& db, const QString& uuid, const QVariantList& values, MergeableRows::Received& received);
    // Writes the received values that changed.
    void finishNow(SqliteDatabase& db);

private:
    QString m_table;
    QStringList m_columns;
    QString m_sql;
    // Prepared at the first merge: a long text is not looked up again for each row.
    std::unique_ptr<SqliteStatement> m_statement;
    std::vector<ReceivedVersions::Copy> m_changed;
};
