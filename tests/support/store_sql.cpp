/*
 * Each call runs the event loop twice, for the connection and then for the statement, and rethrows
 * what either throws.
 */
#include "support/store_sql.h"

#include "store/app_database.h"
#include "support/test_environment.h"

namespace StoreSql {

SqlRows query(const QString& sql, const QVariantList& args)
{
    auto db = await(AppDatabase::instance().database());
    return await(db->query(sql, args));
}

void execute(const QString& sql, const QVariantList& args)
{
    auto db = await(AppDatabase::instance().database());
    await(db->execute(sql, args));
}

} // namespace StoreSql
