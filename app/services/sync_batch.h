#pragma once

#include "sqlite/packed_rows.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class SqlConnection;
class SqliteDatabase;

// Statements gathered from one server answer and applied together in one transaction. Column
// names that come from the server are checked against the table and quoted; unknown ones are
// dropped and logged. Consecutive rows of one table with the same columns form one group: its
// columns are checked and its statement built once.
class SyncBatch {
public:
    // Inserts the row, or on a primary key already held replaces only the columns it carries:
    // the others keep their local value.
    void insertOrReplace(const QString& table, const SqlRow& row);
    // The same upsert with its values as packed bytes: the caller appends one row, its
    // values in the order of columns.
    PackedRows& insertOrReplaceRow(const QString& table, const QStringList& columns);
    void insertOrIgnore(const QString& table, const SqlRow& row);
    // SET every column WHERE ABS(sync) = the stamp, packed in the same way: the caller appends
    // the row's values in the order of columns, then the stamp's absolute value.
    PackedRows& updateBySyncRow(const QString& table, const QStringList& columns);
    // DELETE WHERE ABS(id) = absId AND ABS(sync) = absSync.
    void deleteByIdAndSync(const QString& table, qint64 absId, qint64 absSync);
    // DELETE WHERE uuid = uuid.
    void deleteByUuid(const QString& table, const QString& uuid);
    void execute(const QString& sql, const QVariantList& args = {});
    // The statements of other, after those already here; other is left empty.
    void append(SyncBatch&& other);
    // The answer speaks for this pupil alone (a parent's or tutor's pull): a pulled map of marks
    // is merged key by key into the local one, so that the marks of the family's other children
    // stay. For the next commit only.
    void speaksForPupil(const QString& pupil) { m_pupil = pupil; }

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // What a pulled row does to a local row that holds changes not yet sent (sync 0 or
    // negative, or a negative id): overwrite it, or keep it for the push, which sends it. A kept
    // row whose received version is known takes the pulled value of every column not changed
    // here, so that the push sends both edits; without one it stays as it is. An update meets
    // such a row by its stamp or by the one it received, which a fee changed here no longer holds.
    enum class LocalChanges { overwrite, keepUnsent };

    // Rolls back and rethrows when a statement fails. Rows kept for the push (merged or not) are
    // counted and logged by table.
    QCoro::Task<void> commit(std::shared_ptr<SqlConnection> connection,
                             LocalChanges localChanges = LocalChanges::overwrite);

    enum class Kind { upsert, insertOrIgnore, updateBySync, deleteWhere, statement };
    // Rows of one kind, one table and one column list; a statement keeps its text in sql (a
    // deletion its condition). A group holds its rows either as values or packed.
    struct Group {
        Kind kind = Kind::statement;
        QString table;
        QStringList columns;
        QString sql;
        QList<QVariantList> rows;
        PackedRows packed;
    };

private:
    void deleteWhere(const QString& table, const QString& condition, const QVariantList& args);
    void add(Kind kind, const QString& table, QStringList columns, QVariantList values);
    void addRow(Kind kind, const QString& table, const SqlRow& row);
    PackedRows& packedRow(Kind kind, const QString& table, const QStringList& columns);

    std::vector<Group> m_groups;
    int m_size = 0;
    std::optional<QString> m_pupil;
};
