#include "dev_read_scope.h"

namespace {

using DevRows::textOf;

} // namespace

DevReadScope::DevReadScope(const DevRows::Tables& tables, const Json& droits, const std::string& user,
                           const std::string& school)
{
    const auto affectations = tables.find("dorvel_affectation");
    if (affectations == tables.end() || school.empty())
        return;
    for (const auto& [uuid, affectation] : affectations->second) {
        if (textOf(affectation, "utilisateur_uuid") != user || textOf(affectation, "ecole_uuid") != school
            || !DevRows::isApproved(affectation))
            continue;
        member = true;
        const std::string role = DevRows::roleName(affectation, droits);
        const std::set<std::string>* pulled = DevRows::pulledTables(role);
        if (!pulled)
            continue;
        if (!DevRows::isFamilyRole(role)) {
            staff = true;
            manager = manager || DevRows::isManagerRole(role);
            m_staffTables.insert(pulled->begin(), pulled->end());
            continue;
        }
        // A grant naming a pupil of another school opens nothing.
        const std::string child = textOf(affectation, "code");
        if (!DevRows::isEnrolled(tables, child, school))
            continue;
        children.insert(child);
        m_familyTables.insert(pulled->begin(), pulled->end());
    }
}

bool DevReadScope::readsWhole(const std::string& table) const
{
    return m_staffTables.count(table) > 0;
}

bool DevReadScope::readsOfChild(const std::string& table) const
{
    return !children.empty() && m_familyTables.count(table) > 0;
}

bool DevReadScope::readsSchoolLevels() const
{
    return readsWhole("dorvel_message") || readsOfChild("dorvel_message");
}
