#include "dev_write_batch.h"

#include "dev_name_index.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

const char* const kDiskFull = "Espace disque insuffisant sur le serveur : l’envoi n’a pas été enregistré, réessayez plus tard.";
const char* const kNotWritten = "Le serveur n’a pas pu écrire ses données : l’envoi n’a pas été enregistré, réessayez plus tard.";

} // namespace

DevWriteBatch::DevWriteBatch(DevRows::Tables& tables, qint64& lastStamp, DevStore* store, DevPupilIndex* pupils)
    : m_tables(tables), m_lastStamp(lastStamp), m_store(store), m_pupils(pupils)
{
}

void DevWriteBatch::tellPupils(const std::string& table, const std::string& uuid, const Json* before, const Json* after) const
{
    if (m_pupils)
        m_pupils->changed(table, uuid, before, after);
}

qint64 DevWriteBatch::nextStamp()
{
    if (!m_stampBefore)
        m_stampBefore = m_lastStamp;
    return ++m_lastStamp;
}

void DevWriteBatch::put(const std::string& table, const std::string& uuid, Json row)
{
    // One look-up: the row it replaces is moved aside, not copied.
    auto [stored, added] = m_tables[table].try_emplace(uuid);
    tellPupils(table, uuid, added ? nullptr : &stored->second, &row);
    m_changes.push_back(Change{table, uuid, added ? std::nullopt : std::optional<Json>(std::move(stored->second)), &stored->second,
                               !added || m_erased});
    stored->second = std::move(row);
}

void DevWriteBatch::reserve(std::size_t more)
{
    m_changes.reserve(m_changes.size() + more);
}

void DevWriteBatch::erase(const std::string& table, const std::string& uuid)
{
    std::optional<Json> before;
    if (const auto rows = m_tables.find(table); rows != m_tables.end())
        if (const auto row = rows->second.find(uuid); row != rows->second.end()) {
            tellPupils(table, uuid, &row->second, nullptr);
            before = std::move(row->second);
            rows->second.erase(row);
        }
    m_changes.push_back(Change{table, uuid, std::move(before), nullptr, true});
    m_erased = true;
}

std::optional<std::string> DevWriteBatch::commit()
{
    if (!m_store || (m_changes.empty() && !m_stampBefore)) {
        forget();
        return std::nullopt;
    }
    try {
        writeToStore();
    } catch (const DevStore::WriteRefused& refused) {
        return refusedWrite(refused.what(), refused.diskFull());
    } catch (const std::exception& failure) {
        // Whatever else stops the writing (a row that cannot be written as text, no memory left)
        // must not leave the transaction open for the next writer.
        return refusedWrite(failure.what(), false);
    }
    forget();
    return std::nullopt;
}

std::string DevWriteBatch::refusedWrite(const char* why, bool diskFull)
{
    m_store->rollback();
    std::fprintf(stderr, "Écriture refusée par le fichier de données : %s\n", why);
    undo();
    return std::string(diskFull ? kDiskFull : kNotWritten);
}

void DevWriteBatch::abandon() noexcept
{
    if (!m_changes.empty() || m_stampBefore)
        undo();
}

std::vector<bool> DevWriteBatch::lastChanges() const
{
    // From the last change back: a change is its row's last unless a later one named the row,
    // and only a change that may follow another can be such a later one. The uuids are the
    // senders': hashed under the process's key, they cannot be chosen to share their hashes.
    using Row = std::pair<std::string_view, std::string_view>;
    const DevNameIndex hashes;
    const auto hash = [&hashes](const Row& row) { return hashes.hashOf(row.second) ^ std::hash<std::string_view>()(row.first); };
    std::unordered_set<Row, decltype(hash)> later(0, hash);
    std::vector<bool> last(m_changes.size(), false);
    for (std::size_t place = m_changes.size(); place-- > 0;) {
        const Change& change = m_changes[place];
        const Row row{change.table, change.uuid};
        if (change.mayFollowAnother)
            last[place] = later.insert(row).second;
        else
            last[place] = later.empty() || !later.count(row);
    }
    return last;
}

void DevWriteBatch::writeToStore() const
{
    m_store->begin();
    // A row changed twice is written once, at its last change, as it then ends: saved as that
    // change put it, removed when that change erased it.
    const std::vector<bool> last = lastChanges();
    for (std::size_t place = 0; place < m_changes.size(); ++place) {
        if (!last[place])
            continue;
        const Change& change = m_changes[place];
        if (change.put)
            m_store->save(change.table, change.uuid, *change.put);
        else
            m_store->remove(change.table, change.uuid);
    }
    if (m_stampBefore)
        m_store->saveLastStamp(m_lastStamp);
    m_store->commit();
}

void DevWriteBatch::undo()
{
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        tellPupils(change->table, change->uuid, DevRows::find(m_tables, change->table, change->uuid),
                   change->before ? &*change->before : nullptr);
        if (change->before)
            m_tables[change->table][change->uuid] = std::move(*change->before);
        else if (const auto rows = m_tables.find(change->table); rows != m_tables.end())
            rows->second.erase(change->uuid);
    }
    if (m_stampBefore)
        m_lastStamp = *m_stampBefore;
    forget();
}

void DevWriteBatch::forget()
{
    m_changes.clear();
    m_erased = false;
    m_stampBefore.reset();
}
