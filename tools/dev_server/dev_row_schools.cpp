#include "dev_row_schools.h"

#include "dev_removals.h"

namespace {

using DevRows::Rows;
using DevRows::textOf;
using Schools = DevRowSchools::Schools;

// The tables whose rows name their school.
const std::set<std::string> kSchoolColumnTables{
    "dorvel_section_ecole", "dorvel_salle",    "dorvel_eleve_salle_annee", "dorvel_lecon",
    "dorvel_type_evaluation", "dorvel_personnel", "dorvel_fonction",          "dorvel_frais",
    "dorvel_raison_reduction"};

const std::set<std::string> kSchoolTables{
    "dorvel_section_ecole", "dorvel_salle", "dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_lecon",
    "dorvel_type_evaluation", "dorvel_evaluation", "dorvel_cote", "dorvel_personnel", "dorvel_fonction",
    "dorvel_frais", "dorvel_cout_frais", "dorvel_personnel_fonction", "dorvel_paiement", "dorvel_raison_reduction",
    "dorvel_reduction", "dorvel_message", "dorvel_cours_classe", "dorvel_cours_salle_annee"};

// The tables a uuid belongs to once stored in one of them: the schools and the school tables.
const std::vector<std::string> kUuidTables = [] {
    std::vector<std::string> tables(kSchoolTables.begin(), kSchoolTables.end());
    tables.push_back("dorvel_ecole");
    return tables;
}();

} // namespace

const std::string DevRowSchools::kRemovedEnrolments = "_inscriptions_retirees";
const std::string DevRowSchools::kMessageSchools = "_ecoles_des_messages";

std::string DevRowSchools::removedEnrolmentKey(const std::string& pupil, const std::string& school)
{
    return pupil + '/' + school;
}

bool DevRowSchools::isSchoolTable(const std::string& table)
{
    return kSchoolTables.count(table) > 0;
}

DevRowSchools::DevRowSchools(const DevRows::Tables& tables, const DevPupilIndex& pupils) : m_tables(tables), m_pupils(pupils) {}

bool DevRowSchools::isHeldByAnotherTable(const std::string& table, const std::string& uuid) const
{
    if (uuid.empty())
        return false;
    // A pupil's uuid is the pupil table's once an enrolment names it, its row there or not yet: a
    // school, a section or a room under it would be a level of two kinds, and a row of any other
    // table would keep the pupil's own row out for good.
    if (table != "dorvel_eleve" && isNamedAsPupil(uuid))
        return true;
    // Asked of every new row of a bulk: each table a uuid may belong to is looked in once, and
    // the removals only when there are some.
    for (const auto& [other, rows] : uuidTables())
        if (*other != table && rows->count(uuid))
            return true;
    if (const auto removals = m_tables.find(DevRemovals::kTable); removals == m_tables.end() || removals->second.empty())
        return false;
    for (const std::string& other : kSchoolTables)
        if (other != table && DevRemovals::lastVersion(m_tables, other, uuid))
            return true;
    return false;
}

const std::vector<std::pair<const std::string*, const Rows*>>& DevRowSchools::uuidTables() const
{
    // No table is ever taken away: a table made since the last look, and only then, is looked
    // up again.
    if (m_uuidTablesSeen != m_tables.size()) {
        m_uuidTables.clear();
        for (const std::string& name : kUuidTables)
            if (const auto rows = m_tables.find(name); rows != m_tables.end())
                m_uuidTables.emplace_back(&name, &rows->second);
        m_uuidTablesSeen = m_tables.size();
    }
    return m_uuidTables;
}

const DevRowSchools::Json* DevRowSchools::versionOf(const std::string& table, const std::string& uuid) const
{
    if (const Json* held = DevRows::find(m_tables, table, uuid))
        return held;
    return DevRemovals::lastVersion(m_tables, table, uuid);
}

const Schools& DevRowSchools::schoolsOfKnown(const std::string& table, const std::string& uuid) const
{
    std::map<std::string, Schools>& ofTable = m_known[table];
    if (const auto known = ofTable.find(uuid); known != ofTable.end())
        return known->second;
    // The tables a row names form no cycle: this goes at most three rows deep.
    Schools schools;
    if (const Json* row = versionOf(table, uuid))
        schools = allOf(table, *row);
    return ofTable.emplace(uuid, std::move(schools)).first->second;
}

std::vector<Schools> DevRowSchools::anchorsOf(const std::string& table, const Json& row) const
{
    auto text = [&](const char* key) { return textOf(row, key); };
    auto of = [&](const char* named, const char* key) { return schoolsOfKnown(named, text(key)); };
    std::vector<Schools> anchors;
    if (kSchoolColumnTables.count(table)) {
        const std::string school = text("ecole_uuid");
        anchors.push_back(school.empty() ? Schools() : Schools{school});
    }
    // A pupil whose enrolments were all removed stays its former schools'.
    if (table == "dorvel_eleve") {
        const Schools now = schoolsOfPupil(text("uuid"));
        anchors.push_back(now.empty() ? everSchoolsOfPupil(text("uuid")) : now);
    }
    if (table == "dorvel_lecon" || table == "dorvel_cours_classe" || table == "dorvel_cours_salle_annee")
        anchors.push_back(of("dorvel_salle", "salle_uuid"));
    if (table == "dorvel_evaluation")
        anchors.push_back(of("dorvel_type_evaluation", "type_evaluation_uuid"));
    if (table == "dorvel_cote")
        anchors.push_back(of("dorvel_evaluation", "evaluation_uuid"));
    if (table == "dorvel_cout_frais" || table == "dorvel_paiement" || table == "dorvel_reduction")
        anchors.push_back(of("dorvel_frais", "frais_uuid"));
    if (table == "dorvel_reduction")
        anchors.push_back(of("dorvel_raison_reduction", "raison_reduction_uuid"));
    if (table == "dorvel_personnel_fonction") {
        anchors.push_back(of("dorvel_personnel", "personnel_uuid"));
        anchors.push_back(of("dorvel_fonction", "fonction_uuid"));
    }
    if (table == "dorvel_cours_salle_annee")
        anchors.push_back(of("dorvel_cours_classe", "cours_classe_uuid"));
    if (table == "dorvel_message") {
        if (std::optional<Schools> written = writtenIn(row))
            anchors.push_back(std::move(*written));
        else
            for (Reach& kind : kindsOfLevel(text("niveau_uuid")))
                anchors.push_back(std::move(kind.schools));
    }
    return anchors;
}

Schools DevRowSchools::allOf(const std::string& table, const Json& row) const
{
    Schools schools;
    for (Schools& anchor : anchorsOf(table, row))
        schools.merge(anchor);
    return schools;
}

Schools DevRowSchools::homeOf(const std::string& table, const Json& row) const
{
    for (Schools& anchor : anchorsOf(table, row))
        if (!anchor.empty())
            return std::move(anchor);
    return Schools();
}

// A school's pupils are those enrolled there: the pupil rows carry no school.
Schools DevRowSchools::schoolsOfPupil(const std::string& pupil) const
{
    return pupil.empty() ? Schools() : m_pupils.schoolsOf(pupil);
}

Schools DevRowSchools::everSchoolsOfPupil(const std::string& pupil) const
{
    Schools schools = schoolsOfPupil(pupil);
    if (!pupil.empty())
        schools.merge(m_pupils.formerSchoolsOf(pupil));
    return schools;
}

bool DevRowSchools::isNamedAsPupil(const std::string& uuid) const
{
    return !uuid.empty() && (m_pupils.isEnrolled(uuid) || m_pupils.wasEnrolled(uuid));
}

bool DevRowSchools::joinsFromElsewhere(const std::string& pupil, const std::string& school) const
{
    if (pupil.empty())
        return false;
    const Schools now = m_pupils.schoolsOf(pupil);
    return !now.count(school) && (!now.empty() || !m_pupils.formerSchoolsOf(pupil).empty());
}

std::vector<DevRowSchools::Reach> DevRowSchools::kindsOfLevel(const std::string& level) const
{
    std::vector<Reach> kinds;
    if (DevRows::find(m_tables, "dorvel_ecole", level))
        kinds.push_back(Reach{false, {level}});
    for (const char* table : {"dorvel_section_ecole", "dorvel_salle"})
        if (versionOf(table, level))
            kinds.push_back(Reach{false, schoolsOfKnown(table, level)});
    if (kinds.empty() || versionOf("dorvel_eleve", level) || !everSchoolsOfPupil(level).empty())
        kinds.push_back(Reach{true, schoolsOfPupil(level)});
    return kinds;
}

std::optional<DevRowSchools::Schools> DevRowSchools::writtenIn(const Json& message) const
{
    const std::string uuid = textOf(message, "uuid");
    const Json* kept = versionOf("dorvel_message", uuid);
    if (!kept || textOf(*kept, "niveau_uuid") != textOf(message, "niveau_uuid"))
        return std::nullopt;
    const Json* written = DevRows::find(m_tables, kMessageSchools, uuid);
    if (!written || !written->value("ecoles", Json()).is_array())
        return std::nullopt;
    Schools schools;
    for (const Json& school : written->at("ecoles"))
        if (school.is_string())
            schools.insert(school.get<std::string>());
    return schools;
}

std::vector<DevRowSchools::Reach> DevRowSchools::reachOfMessage(const Json& message) const
{
    std::vector<Reach> kinds = kindsOfLevel(textOf(message, "niveau_uuid"));
    if (std::optional<Schools> written = writtenIn(message))
        for (Reach& kind : kinds)
            kind.schools = *written;
    return kinds;
}
