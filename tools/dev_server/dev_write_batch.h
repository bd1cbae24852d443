#pragma once

#include "dev_rows.h"
#include "dev_store.h"

#include <QMutex>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The rows one request changes: served at once, written to the store in one transaction when
// the request ends, and taken back when the store refuses them, so that the server never serves
// a row its file does not hold (nor, after a deletion, one it still holds).
class DevWriteBatch {
public:
    using Json = DevRows::Json;

    // Without a store the changes are kept in memory only.
    DevWriteBatch(DevRows::Tables& tables, qint64& lastStamp, DevStore* store);

    qint64 nextStamp();
    void put(const std::string& table, const std::string& uuid, Json row);
    void erase(const std::string& table, const std::string& uuid);
    // Room for this many more changes, so that a large bulk does not move them as it grows.
    void reserve(std::size_t more);
    // Nothing once every change is on file; otherwise why not, for the user, every change of
    // the batch and the stamps it gave being taken back.
    std::optional<std::string> commit();
    // Takes back what was changed since the last commit.
    void abandon() noexcept;

private:
    struct Change {
        std::string table;
        std::string uuid;
        std::optional<Json> before;
    };

    // A row changed again in the batch is written once, as it ends: each row is known by its
    // table and uuid, never by its place, which an erasing frees.
    static std::string keyOf(const std::string& table, const std::string& uuid);
    void noteChange(const std::string& table, const std::string& uuid);

    void writeToStore() const;
    std::string refusedWrite(const char* why, bool diskFull);
    void undo();
    void forget();

    DevRows::Tables& m_tables;
    qint64& m_lastStamp;
    DevStore* m_store;
    std::vector<Change> m_changes;
    // The place in m_changes of each row's last change.
    std::unordered_map<std::string, std::size_t> m_lastChangeOf;
    std::optional<qint64> m_stampBefore;
};

// The lock of the rows a batch changes: letting it go takes back what its holder changed and did
// not commit, so that a request that fails midway leaves nothing for the next writer to commit.
class DevWriteLock {
public:
    explicit DevWriteLock(DevWriteBatch& batch) : m_batch(batch) {}

    void lock() { m_mutex.lock(); }
    void unlock() noexcept
    {
        m_batch.abandon();
        m_mutex.unlock();
    }

private:
    DevWriteBatch& m_batch;
    QMutex m_mutex;
};
