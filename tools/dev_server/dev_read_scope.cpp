/*
 * Works out what a user may read from its approved assignments, in two passes. The first opens a
 * scope for each school, adds the tables of staff roles and sets family grants aside. The second
 * checks those grants against a single reading of the enrolments and adds the children and tables
 * of those that hold. The constructor and bySchool share this through read(), and the queries then
 * look only at the sets gathered.
 */
#include "dev_read_scope.h"

#include <tuple>
#include <utility>
#include <vector>

namespace {

using DevRows::textOf;

// The schools each of these pupils is enrolled in, from one reading of the enrolments.
std::set<std::pair<std::string, std::string>> enrolmentsOf(const DevRows::Tables& tables, const std::set<std::string>& pupils)
{
    std::set<std::pair<std::string, std::string>> found;
    const auto enrolments = tables.find("dorvel_eleve_salle_annee");
    // A user with no family grant names no pupil, and is spared the scan of the enrolments.
    if (pupils.empty() || enrolments == tables.end())
        return found;
    for (const auto& [uuid, enrolment] : enrolments->second) {
        std::string pupil = textOf(enrolment, "eleve_uuid");
        // An enrolment with a negative id opens nothing to a family. The pupil is moved from only
        // after both tests have read it.
        if (pupils.count(pupil) && DevRows::integerOf(enrolment.value("id", DevRows::Json())) >= 0)
            found.emplace(std::move(pupil), textOf(enrolment, "ecole_uuid"));
    }
    return found;
}

} // namespace

DevReadScope::DevReadScope(const DevRows::Tables& tables, const Json& droits, const std::string& user,
                           const std::string& school)
{
    // Other schools are skipped during the reading. Without an approved assignment at this one, no
    // scope is found and the members keep their defaults, which grant nothing.
    std::map<std::string, DevReadScope> scopes = read(tables, droits, user, &school);
    if (const auto found = scopes.find(school); found != scopes.end())
        *this = std::move(found->second);
}

std::map<std::string, DevReadScope> DevReadScope::bySchool(const DevRows::Tables& tables, const Json& droits,
                                                           const std::string& user)
{
    return read(tables, droits, user, nullptr);
}

std::map<std::string, DevReadScope> DevReadScope::read(const DevRows::Tables& tables, const Json& droits,
                                                       const std::string& user, const std::string* onlySchool)
{
    std::map<std::string, DevReadScope> scopes;
    const auto affectations = tables.find("dorvel_affectation");
    if (affectations == tables.end())
        return scopes;
    // The family grants (school, child, tables) wait for one reading of the enrolments.
    std::vector<std::tuple<std::string, std::string, const std::set<std::string>*>> grants;
    std::set<std::string> named;
    for (const auto& [uuid, affectation] : affectations->second) {
        if (textOf(affectation, "utilisateur_uuid") != user || !DevRows::isApproved(affectation))
            continue;
        std::string school = textOf(affectation, "ecole_uuid");
        if (school.empty() || (onlySchool && school != *onlySchool))
            continue;
        // Made before the role is looked at: an assignment whose role pulls no table still leaves
        // a scope with member set and nothing to read.
        DevReadScope& scope = scopes[school];
        scope.member = true;
        const std::string role = DevRows::roleName(affectation, droits);
        const std::set<std::string>* pulled = DevRows::pulledTables(role);
        if (!pulled)
            continue;
        if (!DevRows::isFamilyRole(role)) {
            scope.staff = true;
            // Several assignments at one school add up: a manager role met first is not undone by
            // a plain staff role after it, and the tables of both are joined.
            scope.manager = scope.manager || DevRows::isManagerRole(role);
            scope.m_staffTables.insert(pulled->begin(), pulled->end());
            continue;
        }
        std::string child = textOf(affectation, "code");
        // Pupils of all the schools are gathered together, so the enrolments are read once however
        // many grants there are.
        named.insert(child);
        grants.emplace_back(std::move(school), std::move(child), pulled);
    }
    // A grant naming a pupil of another school opens nothing.
    const std::set<std::pair<std::string, std::string>> enrolled = enrolmentsOf(tables, named);
    for (const auto& [school, child, pulled] : grants) {
        // The pair must match as a whole: a grant at school A for a pupil enrolled only at B looks
        // for {pupil, A} and finds none. The scope of A then keeps member, but gains neither child
        // nor table from it.
        if (!enrolled.count({child, school}))
            continue;
        DevReadScope& scope = scopes[school];
        scope.children.insert(child);
        scope.m_familyTables.insert(pulled->begin(), pulled->end());
    }
    return scopes;
}

bool DevReadScope::readsWhole(const std::string& table) const
{
    return m_staffTables.count(table) > 0;
}

bool DevReadScope::readsOfChild(const std::string& table) const
{
    // Someone both staff and parent at a school may get true here and from readsWhole for the same
    // table, as the two sets are filled apart.
    return !children.empty() && m_familyTables.count(table) > 0;
}

bool DevReadScope::readsSchoolLevels() const
{
    return readsWhole("dorvel_message") || readsOfChild("dorvel_message");
}
