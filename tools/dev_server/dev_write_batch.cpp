#include "dev_write_batch.h"

#include <cstdio>

namespace {

const char* const kDiskFull = "Espace disque insuffisant sur le serveur : l’envoi n’a pas été enregistré, réessayez plus tard.";
const char* const kNotWritten = "Le serveur n’a pas pu écrire ses données : l’envoi n’a pas été enregistré, réessayez plus tard.";

} // namespace

DevWriteBatch::DevWriteBatch(DevRows::Tables& tables, qint64& lastStamp, DevStore* store)
    : m_tables(tables), m_lastStamp(lastStamp), m_store(store)
{
}

qint64 DevWriteBatch::nextStamp()
{
    if (!m_stampBefore)
        m_stampBefore = m_lastStamp;
    return ++m_lastStamp;
}

std::string DevWriteBatch::keyOf(const std::string& table, const std::string& uuid)
{
    // No table name holds a NUL: the key is one pair's alone.
    std::string key;
    key.reserve(table.size() + 1 + uuid.size());
    key.append(table).push_back('\0');
    key.append(uuid);
    return key;
}

void DevWriteBatch::noteChange(const std::string& table, const std::string& uuid)
{
    m_lastChangeOf.insert_or_assign(keyOf(table, uuid), m_changes.size() - 1);
}

void DevWriteBatch::put(const std::string& table, const std::string& uuid, Json row)
{
    // One look-up: the row it replaces is moved aside, not copied.
    auto [stored, added] = m_tables[table].try_emplace(uuid);
    m_changes.push_back(Change{table, uuid, added ? std::nullopt : std::optional<Json>(std::move(stored->second))});
    stored->second = std::move(row);
    noteChange(table, uuid);
}

void DevWriteBatch::reserve(std::size_t more)
{
    m_changes.reserve(m_changes.size() + more);
    m_lastChangeOf.reserve(m_lastChangeOf.size() + more);
}

void DevWriteBatch::erase(const std::string& table, const std::string& uuid)
{
    std::optional<Json> before;
    if (const auto rows = m_tables.find(table); rows != m_tables.end())
        if (const auto row = rows->second.find(uuid); row != rows->second.end()) {
            before = std::move(row->second);
            rows->second.erase(row);
        }
    m_changes.push_back(Change{table, uuid, std::move(before)});
    noteChange(table, uuid);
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

void DevWriteBatch::writeToStore() const
{
    m_store->begin();
    // A row changed twice is written once, at its last change, as it is then held: saved when
    // the batch leaves it, removed when the batch erased it.
    std::vector<bool> isLast(m_changes.size(), false);
    for (const auto& [key, place] : m_lastChangeOf)
        isLast[place] = true;
    for (std::size_t place = 0; place < m_changes.size(); ++place) {
        if (!isLast[place])
            continue;
        const Change& change = m_changes[place];
        const Json* held = nullptr;
        if (const auto rows = m_tables.find(change.table); rows != m_tables.end())
            if (const auto row = rows->second.find(change.uuid); row != rows->second.end())
                held = &row->second;
        if (held)
            m_store->save(change.table, change.uuid, *held);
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
    m_lastChangeOf.clear();
    m_stampBefore.reset();
}
