#pragma once

#include "database/sql_connection.h"

#include <QFuture>
#include <QString>

#include <memory>

// The single owner of the local database. Every operation is asynchronous; rows come back as
// column -> value maps. Operations catch nothing: SQLite, file and JSON errors reach the caller.
class AppDatabase {
public:
    static AppDatabase& instance();

    QCoro::Task<void> initialize();
    QCoro::Task<std::shared_ptr<SqlConnection>> database();
    // Closes the connection and gives the file its dated demonstration name; answers that path.
    QCoro::Task<QString> fermerEtRenommer();
    static QString databasesFolder();
    static QString databasePath();
    static QString demoCopyName(const QDateTime& localTime);

    // Marks a local change of a row for the next push (positive sync -> negative, NULL -> 0).
    static QCoro::Task<void> _markRowPendingSync(SqlExecutor& executor, QString table, QString uuid);
    static void markRowPendingSyncNow(SqliteDatabase& db, const QString& table, const QString& uuid);

    // A locally created row: new v4 uuid, next id (one above the largest absolute id), sync 0.
    struct NewRow {
        QString uuid;
        qint64 id = 0;
    };
    static QCoro::Task<NewRow> insertNewRow(SqlExecutor& executor, QString table, SqlRow values);
    // Worker side: the id is read and the row written in the same job, so two inserts never
    // share an id.
    static NewRow insertNewRowNow(SqliteDatabase& db, const QString& table, SqlRow values);
    static qint64 nextId(SqliteDatabase& db, const QString& table);
    static QString newUuid();

    // Credential columns never hold a plain value.
    static bool isCredentialColumn(const QString& table, const QString& column);
    static SqlRow protectCredentials(const QString& table, SqlRow row);
    static SqlRow unprotectCredentials(const QString& table, SqlRow row);

    // Schema and its compatibility steps, run at every open.
    static QCoro::Task<void> _createSchema(SqlExecutor& executor);
    static QCoro::Task<void> _ensureSchemaCompatibility(SqlExecutor& executor);
    static QCoro::Task<void> _ensureStatistiquesSchema(SqlExecutor& executor);
    static QCoro::Task<void> _migratePersonnelStatistiques(SqlExecutor& executor);
    static QCoro::Task<void> _ensureColumnExists(SqlExecutor& executor, QString table, QString column,
                                                 QString declaration);

    // ---- Users, code validation and assignments ----

    // ---- Schools and reference lookups ----

    // ---- Students, enrolment and import ----

    // ---- Fees, payments, reductions and messages ----

    // ---- Courses, lessons, evaluations and marks ----

    // ---- Statistics tables ----

private:
    AppDatabase() = default;
    QCoro::Task<void> open();

    std::shared_ptr<SqlConnection> m_connection;
    std::optional<QFuture<void>> m_opening;
};
