#include "dev_removals.h"

#include <cstdlib>
#include <iterator>
#include <limits>
#include <set>

namespace {

using DevRows::integerOf;
using Json = DevRemovals::Json;

// The installations remove these by uuid: their deletion needs no version before it.
bool removedByUuid(const std::string& table)
{
    static const std::set<std::string> tables{"dorvel_message", "info_ecole", "statistiques_ecole",
                                              "statistiques_ecole_personnel"};
    return tables.count(table) > 0;
}

constexpr std::size_t kLongText = 1024;

} // namespace

const std::string DevRemovals::kTable = "_suppressions";

DevRemovals::DevRemovals(DevRows::Tables& tables, DevWriteBatch& writes) : m_tables(tables), m_writes(writes) {}

std::string DevRemovals::keyOf(const std::string& table, const std::string& uuid)
{
    return table + '/' + uuid;
}

void DevRemovals::remove(const std::string& table, const std::string& uuid)
{
    const Json* held = DevRows::find(m_tables, table, uuid);
    if (!held)
        return;
    Json last = *held;
    // Its deletion alone is answered: the pulls read only its zone, level or sheet, never its
    // long texts (a sheet's photos), which are not kept.
    if (removedByUuid(table))
        for (auto member = last.begin(); member != last.end();) {
            const bool longText = member->is_string() && member->get_ref<const std::string&>().size() > kLongText;
            member = longText ? last.erase(member) : std::next(member);
        }
    Json removal{{"table", table}, {"uuid", uuid}, {"sync", m_writes.nextStamp()}, {"ligne", std::move(last)}};
    m_writes.put(kTable, keyOf(table, uuid), std::move(removal));
    m_writes.erase(table, uuid);
}

void DevRemovals::forget(const std::string& table, const std::string& uuid)
{
    const auto removals = m_tables.find(kTable);
    if (removals == m_tables.end() || removals->second.empty())
        return;
    const std::string key = keyOf(table, uuid);
    if (removals->second.count(key))
        m_writes.erase(kTable, key);
}

const DevRemovals::Json* DevRemovals::lastVersion(const DevRows::Tables& tables, const std::string& table,
                                                  const std::string& uuid)
{
    // Asked of every new row of a send: its key is made only where there are removals.
    const auto removals = tables.find(kTable);
    if (removals == tables.end() || removals->second.empty())
        return nullptr;
    const auto found = removals->second.find(keyOf(table, uuid));
    if (found == removals->second.end() || !found->second.is_object())
        return nullptr;
    const Json* removal = &found->second;
    const auto last = removal->find("ligne");
    return last != removal->end() && last->is_object() ? &*last : nullptr;
}

void DevRemovals::appendRemoval(Json& rows, Json& deletions, const std::string& table, const Json& last, const Json& uuid,
                                qint64 removed)
{
    // No row is stored any more with the one id whose opposite no 64-bit integer holds; one
    // kept by an older file is answered with the largest id, which the installations refuse
    // and count as left behind, rather than with a sum that overflows.
    const qint64 held = integerOf(last.value("id", Json()));
    const qint64 id = held == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::llabs(held);
    if (!removedByUuid(table)) {
        Json version = last;
        version["sync"] = removed;
        version["action"] = "I";
        rows.push_back(std::move(version));
    }
    deletions.push_back(Json{{"action", "D|" + std::to_string(id) + '|' + std::to_string(removed)},
                             {"uuid", uuid},
                             {"id", id},
                             {"sync", removed}});
}

void DevRemovals::forEachOf(const DevRows::Tables& tables, const std::string& table,
                            const std::function<void(const Json& removal)>& visit)
{
    const auto removals = tables.find(kTable);
    if (removals == tables.end())
        return;
    const std::string prefix = keyOf(table, std::string());
    for (auto removal = removals->second.lower_bound(prefix);
         removal != removals->second.end() && removal->first.starts_with(prefix); ++removal)
        visit(removal->second);
}

void DevRemovals::appendAfter(Json& rows, const DevRows::Tables& tables, const std::string& table, qint64 stamp,
                              const std::function<bool(const Json&)>& keep)
{
    Json deletions = Json::array();
    forEachOf(tables, table, [&](const Json& removal) {
        const qint64 removed = integerOf(removal.value("sync", Json()));
        const auto last = removal.find("ligne");
        if (removed <= stamp || last == removal.end() || !last->is_object() || !keep(*last))
            return;
        appendRemoval(rows, deletions, table, *last, removal.value("uuid", Json()), removed);
    });
    for (Json& deletion : deletions)
        rows.push_back(std::move(deletion));
}
