#pragma once

#include "dev_rows.h"

#include <map>
#include <set>
#include <string>

// What one user may read of one school, from the roles of its approved assignments there: the
// tables the application pulls for each role, the whole school's rows for a role of its staff,
// only the children's rows for a parent or tutor.
class DevReadScope {
public:
    using Json = DevRows::Json;

    // What reads nothing.
    DevReadScope() = default;
    DevReadScope(const DevRows::Tables& tables, const Json& droits, const std::string& user, const std::string& school);
    // The scope of every school where the user holds an approved assignment, read at once.
    static std::map<std::string, DevReadScope> bySchool(const DevRows::Tables& tables, const Json& droits,
                                                        const std::string& user);

    // An approved, unrevoked assignment there, whatever its role.
    bool member = false;
    // A role of the school's staff that the application pulls tables for.
    bool staff = false;
    // An administrator or promoteur, who also reads the school's members.
    bool manager = false;
    // The pupils named by the parent and tutor grants that are enrolled in this very school.
    std::set<std::string> children;

    // Whether the school's rows of the table are read whole, or only those of a child.
    bool readsWhole(const std::string& table) const;
    bool readsOfChild(const std::string& table) const;
    // What goes to a school, its sections or rooms reaches those of its staff and its pupils'
    // families whose roles pull the messages.
    bool readsSchoolLevels() const;

private:
    // Those of one school alone when it is given.
    static std::map<std::string, DevReadScope> read(const DevRows::Tables& tables, const Json& droits, const std::string& user,
                                                    const std::string* onlySchool);

    std::set<std::string> m_staffTables;
    std::set<std::string> m_familyTables;
};
