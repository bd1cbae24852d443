#pragma once

#include "dev_pupil_index.h"
#include "dev_rows.h"
#include "dev_store.h"

#include <QMutex>

#include <optional>
#include <string>
#include <vector>

// The rows one request changes: served at once, written to the store in one transaction when
// the request ends, and taken back when the store refuses them, so that the server never serves
// a row its file does not hold (nor, after a deletion, one it still holds).
class DevWriteBatch {
public:
    using Json = DevRows::Json;

    // Without a store the changes are kept in memory only. The pupil index, when given, is told of
    // every change, its taking back too.
    DevWriteBatch(DevRows::Tables& tables, qint64& lastStamp, DevStore* store, DevPupilIndex* pupils = nullptr);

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
        // The row this change put, as held. Read only when no later change of the batch names the
        // row: nothing else changes the tables, so nothing can have erased or replaced it since.
        const Json* put = nullptr;
        // Whether an earlier change of the batch may name the row too: a put over a held row, an
        // erasing, or any put once the batch has erased. A put of a new row before any erasing is
        // the row's first change, and a bulk of new rows is written without a look-up of each.
        bool mayFollowAnother = true;
    };

    // Which changes are their row's last, each row known by its table and uuid, never by its
    // place (which an erasing frees): only those are written.
    std::vector<bool> lastChanges() const;

    void writeToStore() const;
    std::string refusedWrite(const char* why, bool diskFull);
    void undo();
    void forget();
    void tellPupils(const std::string& table, const std::string& uuid, const Json* before, const Json* after) const;

    DevRows::Tables& m_tables;
    qint64& m_lastStamp;
    DevStore* m_store;
    DevPupilIndex* m_pupils;
    std::vector<Change> m_changes;
    // Once the batch has erased a row, a put of a row it does not hold may be that row's second.
    bool m_erased = false;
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
