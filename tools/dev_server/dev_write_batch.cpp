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

void DevWriteBatch::supersede(const Json* held)
{
    if (const auto earlier = m_putAt.find(held); earlier != m_putAt.end()) {
        m_changes[earlier->second].held = nullptr;
        m_changes[earlier->second].superseded = true;
        m_putAt.erase(earlier);
    }
}

void DevWriteBatch::put(const std::string& table, const std::string& uuid, Json row)
{
    // One look-up: the row it replaces is moved aside, not copied.
    auto [stored, added] = m_tables[table].try_emplace(uuid);
    supersede(&stored->second);
    m_putAt[&stored->second] = m_changes.size();
    m_changes.push_back(Change{table, uuid, added ? std::nullopt : std::optional<Json>(std::move(stored->second)), &stored->second});
    stored->second = std::move(row);
}

void DevWriteBatch::reserve(std::size_t more)
{
    m_changes.reserve(m_changes.size() + more);
    m_putAt.reserve(m_putAt.size() + more);
}

void DevWriteBatch::erase(const std::string& table, const std::string& uuid)
{
    std::optional<Json> before;
    if (const auto rows = m_tables.find(table); rows != m_tables.end())
        if (const auto row = rows->second.find(uuid); row != rows->second.end()) {
            // The change that put it no longer points at it once its place is freed.
            supersede(&row->second);
            before = std::move(row->second);
            rows->second.erase(row);
        }
    m_changes.push_back(Change{table, uuid, std::move(before), nullptr});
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
    // A row changed twice is written as it ends, by the last change that put it; an erasing
    // removes it, and a later put writes it again.
    for (const Change& change : m_changes) {
        if (change.superseded)
            continue;
        if (change.held)
            m_store->save(change.table, change.uuid, *change.held);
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
    m_putAt.clear();
    m_stampBefore.reset();
}
