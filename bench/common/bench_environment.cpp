/*
 * Gives benchmarks blocking access to the store by awaiting its asynchronous calls.
 */
#include "common/bench_environment.h"

#include "sqlite/sql_connection.h"
#include "store/app_database.h"

BenchEnvironment::BenchEnvironment(int& argc, char** argv) : m_app(argc, argv) {}

QString BenchEnvironment::bareDatabasePath() const
{
    return m_env.path(QStringLiteral("bare.db"));
}

std::shared_ptr<SqlConnection> BenchEnvironment::store()
{
    return await(AppDatabase::instance().database());
}

void BenchEnvironment::clearStoreTables(const QStringList& tables)
{
    const auto connection = store();
    // Each DELETE is awaited before the next, so the tables are already empty when this returns.
    for (const QString& table : tables)
        await(connection->execute(QStringLiteral("DELETE FROM ") + table));
}
