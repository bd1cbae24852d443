#include "sqlite/database_factory.h"

#include <QDir>
#include <QFileInfo>

namespace {

QHash<QString, std::weak_ptr<SqlConnection>>& openConnections()
{
    static QHash<QString, std::weak_ptr<SqlConnection>> connections;
    return connections;
}

} // namespace

QCoro::Task<std::shared_ptr<SqlConnection>> DatabaseFactory::open(QString path, OpenOptions options)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (options.singleInstance) {
        if (auto existing = openConnections().value(key).lock(); existing && existing->isOpen())
            co_return existing;
    }
    // The version is read in the same job as the opening: each job is a return trip to the
    // event loop, which a start waits for. Configuring does not change it.
    const auto opened = co_await SqlWorker::instance().run([key] {
        QDir().mkpath(QFileInfo(key).absolutePath());
        auto database = std::make_shared<SqliteDatabase>(key);
        // WAL keeps readers and the writer apart. The mode is kept in the file, so this writes
        // only on a file's first open; closing the last connection folds the journal back and
        // removes it, so a single file remains. It also makes SQLite read the file's whole
        // schema: a damaged file is found here, before the first frame, rather than by the
        // first screen that reads it.
        database->query(QStringLiteral("PRAGMA journal_mode = WAL"));
        database->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        const SqlRows versionRows = database->query(QStringLiteral("PRAGMA user_version"));
        const qint64 stored =
            versionRows.isEmpty() ? 0 : versionRows.first().integer(QStringLiteral("user_version")).value_or(0);
        return std::pair{database, stored};
    });
    const qint64 version = opened.second;
    auto connection = std::make_shared<SqlConnection>(opened.first);
    if (options.onConfigure)
        co_await options.onConfigure(*connection);
    if (version == 0) {
        if (options.onCreate)
            co_await options.onCreate(*connection);
        co_await connection->execute(QStringLiteral("PRAGMA user_version = %1").arg(options.version));
    }
    if (options.onOpen)
        co_await options.onOpen(*connection);
    if (options.singleInstance)
        openConnections().insert(key, connection);
    co_return connection;
}
