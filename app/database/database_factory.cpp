#include "database/database_factory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QHash<QString, std::weak_ptr<SqlConnection>>& openConnections()
{
    static QHash<QString, std::weak_ptr<SqlConnection>> connections;
    return connections;
}

// The file's header says WAL: bytes 18 and 19 (the versions to write and to read) are 2.
bool isWalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayView("SQLite format 3\0", 16)) && header[18] == 2
        && header[19] == 2;
}

} // namespace

QString DatabaseFactory::databasesFolder()
{
    return QDir::current().absoluteFilePath(QStringLiteral("var/dorvel/databases"));
}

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
        // removes it, so a single file remains. Asked again of a file already in WAL, it would
        // make SQLite read the whole schema, which the start would wait for.
        if (!isWalFile(key))
            database->query(QStringLiteral("PRAGMA journal_mode = WAL"));
        const SqlRows versionRows = database->query(QStringLiteral("PRAGMA user_version"));
        const qint64 stored =
            versionRows.isEmpty() ? 0 : versionRows.first().integer(QStringLiteral("user_version")).value_or(0);
        return std::pair{database, stored};
    });
    const qint64 version = opened.second;
    auto connection = std::make_shared<SqlConnection>(opened.first);
    if (options.onConfigure)
        co_await options.onConfigure(*connection);
    // Commits wait for the disk only at checkpoints. This setting makes SQLite read the file's
    // whole schema: queued rather than waited for, it is still in place before every later
    // statement, and the opening does not wait for that read.
    SqlWorker::instance().post([database = opened.first] {
        database->execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    });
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
