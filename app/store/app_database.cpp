#include "store/app_database.h"

#include "config/databases_folder.h"
#include "platform/core/clock.h"
#include "platform/core/credential_protector.h"
#include "received/absolute_value.h"
#include "received/unsent_change.h"
#include "sqlite/database_factory.h"
#include "sqlite/database_platform.h"
#include "store/schema_definition.h"
#include "store/state_error.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QUuid>

#include <algorithm>

#include <qcoro/qcorofuture.h>

namespace {

const QString kDatabaseFile = QStringLiteral("dorvel.db");
const QString kUserTable = QStringLiteral("dorvel_utilisateur");

} // namespace

AppDatabase& AppDatabase::instance()
{
    // The received-row rules know no table: they have what they need of the tables' shapes
    // before the store reads or writes a row.
    [[maybe_unused]] static const bool shapesHanded =
        (UnsentChange::setTablesWithoutStampDefault(SchemaDefinition::tablesWithoutStampDefault()), true);
    static AppDatabase store;
    return store;
}

QString AppDatabase::databasesFolder()
{
    return DatabasesFolder::path();
}

QString AppDatabase::databasePath()
{
    return QDir(databasesFolder()).filePath(kDatabaseFile);
}

QCoro::Task<void> AppDatabase::initialize()
{
    if (m_closing)
        throw StateError(QStringLiteral("La base de données est en cours de fermeture."));
    if (m_connection && m_connection->isOpen())
        co_return;
    // A connection closed under the store is never trusted again: the file is opened anew.
    m_connection.reset();
    if (m_opening) {
        // A second caller while the first open runs shares it (and its failure).
        QFuture<void> pending = *m_opening;
        co_await pending;
        co_return;
    }
    const SqlWorker::Work work;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_opening = promise->future();
    std::exception_ptr failure;
    try {
        co_await open();
    } catch (...) {
        failure = std::current_exception();
    }
    m_opening.reset();
    if (failure) {
        promise->setException(failure);
        promise->finish();
        std::rethrow_exception(failure);
    }
    promise->finish();
}

QCoro::Task<void> AppDatabase::open()
{
    co_await initializeDatabasePlatform();
    DatabaseFactory::OpenOptions options;
    options.version = 1;
    options.singleInstance = true;
    // The stamp is read in the configuring job: a start waits for each job's return trip.
    auto stamped = std::make_shared<bool>(false);
    options.onConfigure = [stamped](SqlExecutor& db) -> QCoro::Task<void> {
        *stamped = co_await db.run([](SqliteDatabase& file) {
            file.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
            return bearsLayoutStamp(file);
        });
    };
    options.onCreate = [](SqlExecutor& db) -> QCoro::Task<void> {
        co_await _createSchema(db);
        co_await _ensureSchemaCompatibility(db);
    };
    // A file that bears the current layout's stamp needs nothing; one read of the layout spares
    // any other current file the forty-odd statements of the steps; an older file still goes
    // through all of them. Either way the file is then stamped.
    options.onOpen = [stamped](SqlExecutor& db) -> QCoro::Task<void> {
        if (*stamped)
            co_return;
        if (!co_await _schemaIsCurrent(db)) {
            co_await _createSchema(db);
            co_await _ensureSchemaCompatibility(db);
        }
        co_await _stampLayout(db);
    };
    auto connection = co_await DatabaseFactory::open(databasePath(), options);
    if (!connection->isOpen())
        throw StateError(QStringLiteral("La base de données est en cours de fermeture."));
    m_connection = std::move(connection);
}

QCoro::Task<std::shared_ptr<SqlConnection>> AppDatabase::database()
{
    co_await initialize();
    if (!m_connection || !m_connection->isOpen())
        throw StateError(QStringLiteral("La base de donnees SQLite n'est pas disponible."));
    // A copy: clang 14 moves a member named in co_return, which would drop the connection.
    std::shared_ptr<SqlConnection> connection = m_connection;
    co_return connection;
}

QString AppDatabase::demoCopyName(const QDateTime& localTime)
{
    return QStringLiteral("dorvel_demo_") + localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".db");
}

QCoro::Task<void> AppDatabase::fermer()
{
    if (m_closing) {
        // A second close waits for the first.
        QFuture<void> pending = *m_closing;
        co_await pending;
        co_return;
    }
    // Until the connection is closed, every call is refused: one let through would open the file
    // again on the connection about to close, and keep it closed from then on.
    const SqlWorker::Work work;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_closing = promise->future();
    std::exception_ptr failure;
    try {
        if (m_opening) {
            // An open under way ends first, so that its connection is the one closed.
            QFuture<void> opening = *m_opening;
            try {
                co_await opening;
            } catch (...) {
            }
        }
        if (auto connection = std::exchange(m_connection, nullptr))
            co_await connection->close();
    } catch (...) {
        failure = std::current_exception();
    }
    m_closing.reset();
    promise->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QString> AppDatabase::fermerEtRenommer()
{
    co_await fermer();
    const QString current = databasePath();
    const QString copy = QDir(databasesFolder()).filePath(demoCopyName(Clock::localNow()));
    if (QFile::exists(current)) {
        if (!QFile::rename(current, copy))
            throw StateError(QStringLiteral("Impossible de renommer la base de données en ") + copy);
    }
    co_return copy;
}

QCoro::Task<void> AppDatabase::_markRowPendingSync(SqlExecutor& executor, QString table, QString uuid)
{
    co_await executor.run([table, uuid](SqliteDatabase& db) { UnsentChange::markNow(db, table, uuid); });
}

QString AppDatabase::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace {

// An id a row may be compared by: none of the ones without an absolute value (their ABS fails).
QString countedId(const QString& column)
{
    return column + QStringLiteral(" <> -9223372036854775808");
}

QString highestId()
{
    return QString::number(AbsoluteValue::kHighest);
}

} // namespace

QString AppDatabase::nextIdQuery(const QString& table)
{
    const QString quoted = SqliteDatabase::quoteIdentifier(table);
    const QString highest = highestId();
    // One above every id when that one is free to take; otherwise one above the highest id
    // that has a free one above it (a run of planted ids near the last integer is read down to
    // its foot, each once); otherwise 1; none when every id is held.
    const QString aboveAll = QStringLiteral("(SELECT CAST(MAX(ABS(id)) AS INTEGER) + 1 FROM ") + quoted
        + QStringLiteral(" WHERE ") + countedId(QStringLiteral("id")) + QStringLiteral(" AND ABS(id) < 9223372036854775807")
        + QStringLiteral(" HAVING MAX(ABS(id)) < ") + highest + QLatin1Char(')');
    const QString belowPlanted = QStringLiteral("(SELECT CAST(ABS(h.id) AS INTEGER) + 1 FROM ") + quoted
        + QStringLiteral(" AS h WHERE ") + countedId(QStringLiteral("h.id")) + QStringLiteral(" AND ABS(h.id) < ") + highest
        + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ") + quoted + QStringLiteral(" AS u WHERE ")
        + countedId(QStringLiteral("u.id"))
        + QStringLiteral(" AND ABS(u.id) = CAST(ABS(h.id) AS INTEGER) + 1) ORDER BY ABS(h.id) DESC LIMIT 1)");
    const QString first = QStringLiteral("(SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM ") + quoted + QStringLiteral(" WHERE ")
        + countedId(QStringLiteral("id")) + QStringLiteral(" AND ABS(id) = 1))");
    return QStringLiteral("SELECT COALESCE(") + aboveAll + QStringLiteral(", ") + belowPlanted + QStringLiteral(", ") + first
        + QStringLiteral(") AS next_id");
}

std::optional<qint64> AppDatabase::freeId(SqliteDatabase& db, const QString& table)
{
    const SqlRows rows = db.query(nextIdQuery(table));
    return rows.isEmpty() ? std::nullopt : rows.first().integer(QStringLiteral("next_id"));
}

qint64 AppDatabase::nextId(SqliteDatabase& db, const QString& table)
{
    if (const std::optional<qint64> id = freeId(db, table))
        return *id;
    throw AppError(noFreeIdText(table));
}

AppDatabase::FreeIds AppDatabase::nextIds(SqliteDatabase& db, const QString& table)
{
    const qint64 first = nextId(db, table);
    const QString quoted = SqliteDatabase::quoteIdentifier(table);
    const SqlRows above = db.query(QStringLiteral("SELECT MIN(ABS(id)) - 1 AS last FROM ") + quoted + QStringLiteral(" WHERE ")
                                       + countedId(QStringLiteral("id")) + QStringLiteral(" AND ABS(id) > ?"),
                                   {first});
    const std::optional<qint64> last = above.isEmpty() ? std::nullopt : above.first().integer(QStringLiteral("last"));
    return {first, last ? std::min(*last, AbsoluteValue::kHighest) : AbsoluteValue::kHighest};
}

QString AppDatabase::noFreeIdText(const QString& table)
{
    return QStringLiteral("Enregistrement impossible : la table ") + table
        + QStringLiteral(" n'a plus aucun numéro libre pour une nouvelle ligne. Rien n'a été enregistré.");
}

AppDatabase::NewRow AppDatabase::insertNewRowNow(SqliteDatabase& db, const QString& table, SqlRow values)
{
    NewRow created{newUuid(), nextId(db, table)};
    SqlRow row{{QStringLiteral("uuid"), created.uuid},
               {QStringLiteral("id"), created.id},
               {QStringLiteral("sync"), 0}};
    for (const auto& [column, value] : values)
        if (column != QLatin1String("uuid") && column != QLatin1String("id") && column != QLatin1String("sync"))
            row.insert(column, value);
    db.insert(table, protectCredentials(table, row));
    return created;
}

QCoro::Task<AppDatabase::NewRow> AppDatabase::insertNewRow(SqlExecutor& executor, QString table, SqlRow values)
{
    auto result = co_await executor.run(
        [table, values](SqliteDatabase& db) { return insertNewRowNow(db, table, values); });
    co_return result;
}

bool AppDatabase::isCredentialColumn(const QString& table, const QString& column)
{
    return table == kUserTable
        && (column == QLatin1String("code_validation") || column == QLatin1String("mot_de_passe"));
}

SqlRow AppDatabase::protectCredentials(const QString& table, SqlRow row)
{
    if (table != kUserTable)
        return row;
    for (const QString& column : {QStringLiteral("code_validation"), QStringLiteral("mot_de_passe")}) {
        const QVariant value = row.value(column);
        if (!value.isNull() && !CredentialProtector::isProtected(value.toString()))
            row.insert(column, CredentialProtector::protect(value.toString()));
    }
    return row;
}

SqlRow AppDatabase::unprotectCredentials(const QString& table, SqlRow row)
{
    if (table != kUserTable)
        return row;
    for (const QString& column : {QStringLiteral("code_validation"), QStringLiteral("mot_de_passe")}) {
        const QVariant value = row.value(column);
        if (value.isNull())
            continue;
        // A code the key cannot open is no code: it is never sent sealed as if it were one.
        const std::optional<QString> plain = CredentialProtector::unprotect(value.toString());
        row.insert(column, plain ? QVariant(*plain) : QVariant());
    }
    return row;
}
