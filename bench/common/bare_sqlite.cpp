/*
 * Opens a database file directly through the SQLite C API; the result codes of opening, executing
 * and preparing pass through one check that turns a failure into an exception. A statement handed
 * out by prepare must be finalized before this object goes, since sqlite3_close refuses to close a
 * connection that still has one.
 */
#include "common/bare_sqlite.h"

#include "store/schema_definition.h"

#include <sqlite3.h>

#include <stdexcept>

BareSqlite::BareSqlite(const QString& path)
{
    check(sqlite3_open(path.toUtf8().constData(), &m_db));
}

BareSqlite::~BareSqlite()
{
    sqlite3_close(m_db);
}

void BareSqlite::useStoreJournal()
{
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
}

void BareSqlite::createEmptyTable(const QString& table)
{
    createTable(table);
    exec("DELETE FROM " + table.toStdString());
}

void BareSqlite::createTable(const QString& table)
{
    exec(SchemaDefinition::createStatement(table).toUtf8().constData());
    // Its indexes too: every write keeps them up to date in the store as well.
    for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
        if (index.table == table)
            exec(index.createStatement().toStdString());
}

void BareSqlite::exec(const char* sql)
{
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

BareStatement BareSqlite::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr));
    return BareStatement(statement);
}

void BareSqlite::check(int rc)
{
    // The message belongs to the connection's latest failed call, so it is read here before
    // another call can replace it.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}
