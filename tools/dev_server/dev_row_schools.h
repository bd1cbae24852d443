#pragma once

#include "dev_pupil_index.h"
#include "dev_rows.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Where a row belongs: the schools it leads to through its own school column and the rows it
// names, each of these read as the server holds it or, once removed, as its last version. Since
// no row changes school, a removed row stays with the school it had, and so do the rows that
// name it: their writes, reads and removals follow that school whoever stores its uuid later.
class DevRowSchools {
public:
    using Json = DevRows::Json;
    using Schools = std::set<std::string>;

    // The enrolments the server once held and that were removed, by pupil and school: the pupil
    // stays bound to those schools as to the ones it is enrolled in. Each keeps the stamp of the
    // last removal and the pupil's version then, the removal of the pupil that school pulls.
    static const std::string kRemovedEnrolments;
    static std::string removedEnrolmentKey(const std::string& pupil, const std::string& school);
    // The schools each message was written in, kept from its first send: a message stays with
    // them wherever its pupil goes.
    static const std::string kMessageSchools;

    // The school tables that devices send in bulk.
    static bool isSchoolTable(const std::string& table);

    // The pupils as the server keeps them, of the same tables.
    DevRowSchools(const DevRows::Tables& tables, const DevPupilIndex& pupils);

    // The row as held, else its last version before its removal; nullptr for a row the server
    // does not know.
    const Json* versionOf(const std::string& table, const std::string& uuid) const;
    // Whether a school or a row of a school table other than this table holds the uuid, live or
    // removed, or, for any table but the pupils', an enrolment names it as its pupil: a uuid is
    // the table's it was first stored in.
    bool isHeldByAnotherTable(const std::string& table, const std::string& uuid) const;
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
    // Whether an enrolment the server holds or once held names the uuid as its pupil, whatever its
    // id: the uuid is then the pupil table's, its row there or not yet.
    bool isNamedAsPupil(const std::string& uuid) const;
    // Whether an enrolment in the school brings a pupil whose row its installations may have
    // pulled past: one not enrolled there now, that left it or is enrolled in another school.
    bool joinsFromElsewhere(const std::string& pupil, const std::string& school) const;

    // A message goes to a school, one of its sections or rooms, or a pupil: its level is looked
    // up in the table of that kind alone. A level that is none of the three is a pupil, its row
    // there or not yet.
    struct Reach {
        bool toPupil = false;
        Schools schools;
    };
    // The kind of the level and the schools it leads to: one, but for a level that two tables
    // hold in a file from before a uuid was one table's, each of whose kinds is then kept.
    std::vector<Reach> kindsOfLevel(const std::string& level) const;
    // Whom the message reaches: for each kind of its level, the schools it was written in (those
    // of its level for a message from before they were kept), every one of whose readers' rules
    // must let a reader read it.
    std::vector<Reach> reachOfMessage(const Json& message) const;

private:
    // The tables a uuid may belong to that the server holds, found once rather than at each row.
    const std::vector<std::pair<const std::string*, const DevRows::Rows*>>& uuidTables() const;
    // The schools of the row of this uuid, worked out once a request.
    const Schools& schoolsOfKnown(const std::string& table, const std::string& uuid) const;
    // The schools the message was first stored with, when the server kept them and the row
    // names the level it was stored with.
    std::optional<Schools> writtenIn(const Json& message) const;

    const DevRows::Tables& m_tables;
    mutable std::map<std::string, std::map<std::string, Schools>> m_known;
    const DevPupilIndex& m_pupils;
    mutable std::vector<std::pair<const std::string*, const DevRows::Rows*>> m_uuidTables;
    mutable std::size_t m_uuidTablesSeen = 0;
};
