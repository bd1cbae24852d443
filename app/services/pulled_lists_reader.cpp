/*
 * Turns the elements of the wanted lists into batch statements while the answer is still being
 * decoded. The constructor sets the callbacks of m_reader: wants, or restart when "data" is itself
 * the list, opens a fresh entry in m_taken, and take or takeMembers then fills that entry's
 * counts, rows and batch. The queries read the same entry. moveTo comes last, since it empties the
 * entry's batch and is where a kept row error comes out.
 */
#include "services/pulled_lists_reader.h"

namespace {

const QString kEleve = QStringLiteral("dorvel_eleve");

PulledListsReader::Lists sameNames(const QStringList& tables)
{
    PulledListsReader::Lists lists;
    for (const QString& table : tables)
        lists.append({table, table});
    return lists;
}

} // namespace

PulledListsReader::PulledListsReader(const QStringList& tables) : PulledListsReader(sameNames(tables)) {}

PulledListsReader::PulledListsReader(Lists lists) : m_lists(std::move(lists))
{
    // With two or more pairs, a member named "data" is looked up by name like the others.
    m_reader.takesData = m_lists.size() == 1 && m_lists.first().first == QLatin1String(kWholeData);
    if (m_reader.takesData) {
        // The list that is "data" itself is the only one read; a later "data" replaces it.
        const QString table = m_lists.first().second;
        m_reader.restart = [this, table] {
            m_taken.clear();
            m_taken.emplace(kWholeData, Table(table));
        };
    } else {
        m_reader.wants = [this](const std::string& member) {
            const QString name = QString::fromStdString(member);
            for (const auto& [listMember, table] : m_lists) {
                if (listMember != name)
                    continue;
                // A repeated member: the later list holds, as in the decoded value.
                m_taken.erase(member);
                // emplace leaves an existing entry as it is, so the erase is what gives a repeated
                // list zero counts, an empty batch and no failure.
                m_taken.emplace(member, Table(table));
                return true;
            }
            return false;
        };
        m_reader.restart = [this] { m_taken.clear(); };
    }
    m_reader.take = [this](const std::string& member, Json element) { take(member, std::move(element)); };
    m_reader.takeMembers = [this](const std::string& member, const JsonMembers& element) {
        takeMembers(member, element);
    };
}

void PulledListsReader::take(const std::string& member, Json element)
{
    const auto found = m_taken.find(member);
    if (found == m_taken.end())
        return;
    Table& table = found->second;
    ++table.received;
    if (table.rows.table() == kEleve && element.is_object() && element.contains("photo")) {
        // A pupil row of only "action" and "photo" has one member left and stops here, received
        // but not applicable; one with "uuid" and "photo" goes on to be applied.
        element.erase("photo");
        if (element.size() == 1 && element.contains("action"))
            return;
    }
    ++table.applicable;
    // After a first failure the rows are still counted but no longer applied, and the lists of
    // other members go on.
    if (table.failure)
        return;
    try {
        table.rows.apply(table.batch, element);
    } catch (...) {
        table.failure = std::current_exception();
    }
}

void PulledListsReader::takeMembers(const std::string& member, JsonMembers element)
{
    const auto found = m_taken.find(member);
    if (found == m_taken.end())
        return;
    Table& table = found->second;
    ++table.received;
    if (table.rows.table() == kEleve) {
        for (std::size_t i = 0; i < element.size; ++i)
            if (element.keys[i] == "photo")
                element.skipped = i;
        // The photo is only marked as skipped, so it still counts in size: a photo at index 0
        // needs the action at index 1, and the reverse.
        if (element.skipped < element.size && element.size == 2
            && element.keys[element.skipped == 0 ? 1 : 0] == "action")
            return;
    }
    ++table.applicable;
    if (table.failure)
        return;
    try {
        table.rows.apply(table.batch, element);
    } catch (...) {
        table.failure = std::current_exception();
    }
}

bool PulledListsReader::took(const QString& member) const
{
    return m_taken.count(member.toStdString()) > 0;
}

int PulledListsReader::received(const QString& member) const
{
    const auto found = m_taken.find(member.toStdString());
    return found == m_taken.end() ? 0 : found->second.received;
}

int PulledListsReader::applicable(const QString& member) const
{
    const auto found = m_taken.find(member.toStdString());
    if (found == m_taken.end())
        return 0;
    const ActionRows& rows = found->second.rows;
    // Refused rows were counted as applicable before being applied, so they come off here: 10
    // received with 2 photo-only and 1 refused give 8 - 1 = 7.
    return found->second.applicable - rows.refusedInAll();
}

const ActionRows* PulledListsReader::rows(const QString& member) const
{
    const auto found = m_taken.find(member.toStdString());
    return found == m_taken.end() ? nullptr : &found->second.rows;
}

qint64 PulledListsReader::highestStamp(const QString& member) const
{
    const auto found = m_taken.find(member.toStdString());
    return found == m_taken.end() ? 0 : found->second.rows.highestStamp();
}

void PulledListsReader::moveTo(SyncBatch& batch, const QString& member)
{
    const auto found = m_taken.find(member.toStdString());
    if (found == m_taken.end())
        return;
    // Raised before the append, so batch gets none of this table's statements.
    if (found->second.failure)
        std::rethrow_exception(found->second.failure);
    batch.append(std::move(found->second.batch));
}
