#include "dev_checkpointer.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

[[noreturn]] void closeRefused(sqlite3* connection)
{
    const std::string why = connection ? sqlite3_errmsg(connection) : "sqlite3_open_v2";
    sqlite3_close(connection);
    throw std::runtime_error(why);
}

} // namespace

DevCheckpointer::DevCheckpointer(sqlite3* db, const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &m_copier, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        closeRefused(m_copier);
    // A connection learns that the file keeps a journal from its first reading, and copies
    // nothing until then.
    if (sqlite3_exec(m_copier, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        closeRefused(m_copier);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (...) {
        sqlite3_close(m_copier);
        throw;
    }
    // Replaces SQLite's copy at each commit.
    sqlite3_wal_hook(db, &DevCheckpointer::afterCommit, this);
}

DevCheckpointer::~DevCheckpointer()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close(m_copier);
}

int DevCheckpointer::afterCommit(void* self, sqlite3* db, const char* schema, int pages)
{
    if (pages >= kInlineAbove)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= kPagesBeforeCopy)
        static_cast<DevCheckpointer*>(self)->ask();
    return SQLITE_OK;
}

void DevCheckpointer::ask()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_asked = true;
    }
    m_wake.notify_one();
}

void DevCheckpointer::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_asked || m_stopping; });
        if (m_stopping)
            return;
        m_asked = false;
        lock.unlock();
        // Passive: it copies what no writer is using and never waits for the server's commits.
        sqlite3_wal_checkpoint_v2(m_copier, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}
