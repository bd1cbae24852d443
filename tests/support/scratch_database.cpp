#include "support/scratch_database.h"

#include "sqlite/database_factory.h"
#include "sqlite/sql_executor.h"

QCoro::Task<std::shared_ptr<SqlConnection>> ScratchDatabase::open(QString path, QString createStatement)
{
    DatabaseFactory::OpenOptions options;
    options.singleInstance = false;
    // The statement is copied into the task at the call.
    options.onCreate = [createStatement](SqlExecutor& executor) { return executor.execute(createStatement); };
    co_return co_await DatabaseFactory::open(path, options);
}
