#pragma once

#include "dev_rows.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Where a row belongs: the schools it leads to through its own school column and the rows it
// names, each of these read as the server holds it or, once removed, as its last version. Since
// no row changes school, a removed row stays with the school it had, and so do the rows that
// name it: their writes, reads and removals follow that school whoever stores its uuid later.
class DevRowSchools {
public:
    using Json = DevRows::Json;
    using Schools = std::set<std::string>;

    explicit DevRowSchools(const DevRows::Tables& tables);

    // The row as held, else its last version before its removal; nullptr for a row the server
    // does not know.
    const Json* versionOf(const std::string& table, const std::string& uuid) const;
    // The schools each school column or reference of the row leads to; a reference the server
    // cannot follow gives an empty set.
    std::vector<Schools> anchorsOf(const std::string& table, const Json& row) const;
    // Every school the row leads to.
    Schools allOf(const std::string& table, const Json& row) const;
    // The school whose pulls read the row: its first anchor that leads somewhere (a payment's fee,
    // not its reason; course settings' room, else their link's).
    Schools homeOf(const std::string& table, const Json& row) const;

    // The schools of the pupil's enrolments whose id is not negative.
    Schools schoolsOfPupil(const std::string& pupil) const;
    // Those, with the schools of the enrolments that were removed: a pupil stays bound to them.
    Schools everSchoolsOfPupil(const std::string& pupil) const;
    // A message goes to a school, one of its sections or rooms, or a pupil.
    Schools schoolsOfLevel(const std::string& level) const;
    // Whether the level is a school, a section or a room the server knows, not a pupil.
    bool isSchoolLevel(const std::string& level) const;

private:
    // The schools of the row of this uuid, worked out once a request.
    const Schools& schoolsOfKnown(const std::string& table, const std::string& uuid) const;
    void indexPupils() const;

    const DevRows::Tables& m_tables;
    mutable std::map<std::string, std::map<std::string, Schools>> m_known;
    mutable bool m_pupilsIndexed = false;
    mutable std::map<std::string, Schools> m_pupilSchools;
    mutable std::map<std::string, Schools> m_removedPupilSchools;
};
