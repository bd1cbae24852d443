#pragma once

#include "sqlite/packed_rows.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class SqliteDatabase;
struct sqlite3_stmt;

// One SELECT read a piece at a time: each call steps on through the same statement, so a long
// answer comes in several worker jobs and other statements run between them. It is its own
// statement and must not outlive its connection; it is used, and dropped, on the worker only.
class SqliteRowReader {
public:
    SqliteRowReader(SqliteDatabase& db, const QString& sql, const QVariantList& args);
    ~SqliteRowReader();
    SqliteRowReader(const SqliteRowReader&) = delete;
    SqliteRowReader& operator=(const SqliteRowReader&) = delete;

    // Up to count further rows, fewer at the end. A blob comes as its bytes, typed text.
    PackedRows next(qsizetype count);
    bool atEnd() const { return m_atEnd; }
    // The answer's column names, in order; known once a row was read.
    const QStringList& columns() const { return m_columns; }

private:
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    QStringList m_columns;
    bool m_atEnd = false;
};
