/*
 * Counts, for each pupil, the rows that name it and how many of them name each school, in one map
 * for held enrolments and another for removed ones. The constructor and changed() both go through
 * the same count(), with 1 for a row that comes and -1 for one that goes, so the two stay
 * consistent. The queries then only look the pupil up, without reading the tables.
 */
#include "dev_pupil_index.h"

#include "dev_removals.h"
#include "dev_row_schools.h"

namespace {

using DevRows::textOf;

const std::string kEnrolments = "dorvel_eleve_salle_annee";
// The key of an enrolment's removal begins so.
const std::string kEnrolmentRemoval = kEnrolments + '/';

} // namespace

DevPupilIndex::DevPupilIndex(const DevRows::Tables& tables)
{
    for (const std::string* table : {&kEnrolments, &DevRowSchools::kRemovedEnrolments, &DevRemovals::kTable})
        if (const auto rows = tables.find(*table); rows != tables.end())
            for (const auto& [uuid, row] : rows->second)
                count(*table, uuid, row, 1);
}

void DevPupilIndex::changed(const std::string& table, const std::string& uuid, const Json* before, const Json* after)
{
    // Told of every row a bulk writes: any other table is passed over at once.
    if (table != kEnrolments && table != DevRowSchools::kRemovedEnrolments && table != DevRemovals::kTable)
        return;
    // The former row is counted out by its own content, so an enrolment moved to another pupil or
    // school leaves the old entry and joins the new one. It must be the very row counted in
    // before, or the counts drift.
    if (before)
        count(table, uuid, *before, -1);
    if (after)
        count(table, uuid, *after, 1);
}

void DevPupilIndex::count(const std::string& table, const std::string& uuid, const Json& row, int by)
{
    if (!row.is_object())
        return;
    if (table == kEnrolments) {
        const std::string school = textOf(row, "ecole_uuid");
        // A row with a negative id still counts for its pupil but gives no school: with id -5
        // alone, isEnrolled is true and schoolsOf is empty.
        const bool counted = !school.empty() && DevRows::integerOf(row.value("id", Json())) >= 0;
        count(m_enrolled, textOf(row, "eleve_uuid"), counted ? &school : nullptr, by);
    } else if (table == DevRowSchools::kRemovedEnrolments) {
        const std::string school = textOf(row, "ecole_uuid");
        count(m_removed, textOf(row, "eleve_uuid"), &school, by);
    } else if (uuid.starts_with(kEnrolmentRemoval)) {
        // An enrolment removed with no record of its school (one never live, or removed by an
        // earlier version) still names its pupil.
        if (const auto last = row.find("ligne"); last != row.end())
            count(m_removed, textOf(*last, "eleve_uuid"), nullptr, by);
    }
}

void DevPupilIndex::count(Pupils& pupils, const std::string& pupil, const std::string* school, int by)
{
    Named& named = pupils[pupil];
    // A by of -1 converts to the largest std::size_t, and the unsigned sum wraps round to one
    // less: 3 becomes 2. This holds only while the count is above zero.
    named.rows += std::size_t(by);
    if (school) {
        const auto counted = named.schools.try_emplace(*school).first;
        counted->second += std::size_t(by);
        // A school leaves only with its last row: of two enrolments there, removing one leaves a
        // count of 1 and the school stays listed.
        if (counted->second == 0)
            named.schools.erase(counted);
    }
    // No entry stays at zero rows, since isEnrolled and wasEnrolled take the mere presence of the
    // pupil as their answer.
    if (named.rows == 0)
        pupils.erase(pupil);
}

DevPupilIndex::Schools DevPupilIndex::schoolsIn(const Pupils& pupils, const std::string& pupil)
{
    Schools schools;
    if (const auto named = pupils.find(pupil); named != pupils.end())
        for (const auto& [school, rows] : named->second.schools)
            schools.insert(school);
    return schools;
}

bool DevPupilIndex::isEnrolled(const std::string& pupil) const
{
    return m_enrolled.count(pupil) > 0;
}

DevPupilIndex::Schools DevPupilIndex::schoolsOf(const std::string& pupil) const
{
    return schoolsIn(m_enrolled, pupil);
}

bool DevPupilIndex::wasEnrolled(const std::string& pupil) const
{
    return m_removed.count(pupil) > 0;
}

DevPupilIndex::Schools DevPupilIndex::formerSchoolsOf(const std::string& pupil) const
{
    return schoolsIn(m_removed, pupil);
}
