#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

// Copies the store's write-ahead log back into its file on a thread and connection of its own.
// Done at a commit, as SQLite does by default, the copy would hold the server's one lock, and
// every caller with it, for as long again as a large send's own writing.
class DevCheckpointer {
public:
    // The log's pages past which a commit asks for a copy, SQLite's own default; past
    // kInlineAbove a commit copies it itself, so that the log stays bounded whatever the pace.
    static constexpr int kPagesBeforeCopy = 1000;
    static constexpr int kInlineAbove = 16 * kPagesBeforeCopy;

    // Takes over the copies of db, whose file is at path; throws std::runtime_error when the
    // file cannot be opened a second time.
    DevCheckpointer(sqlite3* db, const std::string& path);
    // Stops the thread; a copy under way ends first.
    ~DevCheckpointer();
    DevCheckpointer(const DevCheckpointer&) = delete;
    DevCheckpointer& operator=(const DevCheckpointer&) = delete;

private:
    static int afterCommit(void* self, sqlite3* db, const char* schema, int pages);
    void ask();
    void run();

    sqlite3* m_copier = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    std::thread m_thread;
};
