#pragma once

#include "common/bare_statement.h"

#include <QString>

#include <string>

struct sqlite3;

// The baseline every benchmark compares against: a database file written straight through the
// SQLite C API, with no code of the application around it. Any failure throws.
class BareSqlite {
public:
    explicit BareSqlite(const QString& path);
    ~BareSqlite();
    BareSqlite(const BareSqlite&) = delete;
    BareSqlite& operator=(const BareSqlite&) = delete;

    // The journal settings of the store's file, so that only the code around SQLite differs.
    void useStoreJournal();
    // The table and its indexes as the application's schema declares them, emptied if the file
    // already had it.
    void createEmptyTable(const QString& table);
    // The table and its indexes as the application's schema declares them, left as they are if
    // they exist.
    void createTable(const QString& table);
    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }
    BareStatement prepare(const char* sql);
    BareStatement prepare(const std::string& sql) { return prepare(sql.c_str()); }

private:
    void check(int rc);

    sqlite3* m_db = nullptr;
};
