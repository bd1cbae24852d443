#include "services/pulled_lists_reader.h"

namespace {

const std::string kEleve = "dorvel_eleve";

} // namespace

PulledListsReader::PulledListsReader(const QStringList& tables) : m_tables(tables)
{
    m_reader.wants = [this](const std::string& member) {
        const QString table = QString::fromStdString(member);
        if (!m_tables.contains(table))
            return false;
        // A repeated member: the later list holds, as in the decoded value.
        m_taken.erase(member);
        m_taken.emplace(member, Table(table));
        return true;
    };
    m_reader.take = [this](const std::string& member, Json element) { take(member, std::move(element)); };
    m_reader.takeMembers = [this](const std::string& member, const JsonMembers& element) {
        takeMembers(member, element);
    };
    m_reader.restart = [this] { m_taken.clear(); };
}

void PulledListsReader::take(const std::string& member, Json element)
{
    const auto found = m_taken.find(member);
    if (found == m_taken.end())
        return;
    Table& table = found->second;
    ++table.received;
    if (member == kEleve && element.is_object() && element.contains("photo")) {
        element.erase("photo");
        if (element.size() == 1 && element.contains("action"))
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

void PulledListsReader::takeMembers(const std::string& member, JsonMembers element)
{
    const auto found = m_taken.find(member);
    if (found == m_taken.end())
        return;
    Table& table = found->second;
    ++table.received;
    if (member == kEleve) {
        for (std::size_t i = 0; i < element.size; ++i)
            if (element.keys[i] == "photo")
                element.skipped = i;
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

bool PulledListsReader::took(const QString& table) const
{
    return m_taken.count(table.toStdString()) > 0;
}

int PulledListsReader::received(const QString& table) const
{
    const auto found = m_taken.find(table.toStdString());
    return found == m_taken.end() ? 0 : found->second.received;
}

int PulledListsReader::applicable(const QString& table) const
{
    const auto found = m_taken.find(table.toStdString());
    return found == m_taken.end() ? 0 : found->second.applicable;
}

void PulledListsReader::moveTo(SyncBatch& batch, const QString& table)
{
    const auto found = m_taken.find(table.toStdString());
    if (found == m_taken.end())
        return;
    if (found->second.failure)
        std::rethrow_exception(found->second.failure);
    batch.append(std::move(found->second.batch));
}
