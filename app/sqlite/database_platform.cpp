#include "sqlite/database_platform.h"

#include "sqlite/sqlite_error.h"

#include <sqlite3.h>

namespace {

// Opens and closes an in-memory database so that a broken library fails here, clearly.
void probeLibrary()
{
    int rc = sqlite3_initialize();
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QStringLiteral("SQLite could not be initialised"));
    sqlite3* probe = nullptr;
    rc = sqlite3_open_v2(":memory:", &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    sqlite3_close(probe);
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QStringLiteral("SQLite could not open an in-memory database"));
}

} // namespace

QCoro::Task<void> initializeDatabasePlatform()
{
    static bool prepared = false;
    if (!prepared) {
        probeLibrary();
        prepared = true;
    }
    co_return;
}
