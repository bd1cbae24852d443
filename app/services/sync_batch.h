#pragma once

#include "database/sql_row.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class SqlConnection;
class SqliteDatabase;

// Statements gathered from one server answer and applied together in one transaction. Column
// names that come from the server are checked against the table and quoted; unknown ones are
// dropped and logged.
class SyncBatch {
public:
    void insertOrReplace(const QString& table, const SqlRow& row);
    void insertOrIgnore(const QString& table, const SqlRow& row);
    // SET every column WHERE ABS(sync) = absSync.
    void updateBySync(const QString& table, const SqlRow& row, qint64 absSync);
    // DELETE WHERE ABS(id) = absId AND ABS(sync) = absSync.
    void deleteByIdAndSync(const QString& table, qint64 absId, qint64 absSync);
    void execute(const QString& sql, const QVariantList& args = {});

    int size() const { return static_cast<int>(m_operations.size()); }
    bool isEmpty() const { return m_operations.isEmpty(); }

    // Rolls back and rethrows when a statement fails.
    QCoro::Task<void> commit(std::shared_ptr<SqlConnection> connection);

private:
    using DroppedColumns = QMap<QString, QSet<QString>>;
    using Operation = std::function<void(SqliteDatabase&, DroppedColumns&)>;

    void insertRow(const QString& table, const SqlRow& row, const QString& conflict);

    QList<Operation> m_operations;
};
