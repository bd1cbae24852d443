#include "dev_row_schools.h"

#include "dev_removals.h"
#include "dev_write_rules.h"

namespace {

using DevRows::textOf;
using Schools = DevRowSchools::Schools;

// The tables whose rows name their school.
const std::set<std::string> kSchoolColumnTables{
    "dorvel_section_ecole", "dorvel_salle",    "dorvel_eleve_salle_annee", "dorvel_lecon",
    "dorvel_type_evaluation", "dorvel_personnel", "dorvel_fonction",          "dorvel_frais",
    "dorvel_raison_reduction"};

} // namespace

DevRowSchools::DevRowSchools(const DevRows::Tables& tables) : m_tables(tables) {}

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
    if (table == "dorvel_message")
        anchors.push_back(schoolsOfLevel(text("niveau_uuid")));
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

void DevRowSchools::indexPupils() const
{
    if (m_pupilsIndexed)
        return;
    m_pupilsIndexed = true;
    if (const auto rows = m_tables.find("dorvel_eleve_salle_annee"); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second)
            if (!textOf(row, "ecole_uuid").empty() && DevRows::integerOf(row.value("id", Json())) >= 0)
                m_pupilSchools[textOf(row, "eleve_uuid")].insert(textOf(row, "ecole_uuid"));
    if (const auto rows = m_tables.find(DevWriteRules::kRemovedEnrolments); rows != m_tables.end())
        for (const auto& [key, row] : rows->second)
            m_removedPupilSchools[textOf(row, "eleve_uuid")].insert(textOf(row, "ecole_uuid"));
}

// A school's pupils are those enrolled there: the pupil rows carry no school.
Schools DevRowSchools::schoolsOfPupil(const std::string& pupil) const
{
    indexPupils();
    const auto found = m_pupilSchools.find(pupil);
    return pupil.empty() || found == m_pupilSchools.end() ? Schools() : found->second;
}

Schools DevRowSchools::everSchoolsOfPupil(const std::string& pupil) const
{
    Schools schools = schoolsOfPupil(pupil);
    if (const auto removed = m_removedPupilSchools.find(pupil); !pupil.empty() && removed != m_removedPupilSchools.end())
        schools.insert(removed->second.begin(), removed->second.end());
    return schools;
}

bool DevRowSchools::isSchoolLevel(const std::string& level) const
{
    return DevRows::find(m_tables, "dorvel_ecole", level) || versionOf("dorvel_section_ecole", level)
        || versionOf("dorvel_salle", level);
}

Schools DevRowSchools::schoolsOfLevel(const std::string& level) const
{
    if (DevRows::find(m_tables, "dorvel_ecole", level))
        return {level};
    Schools schools = schoolsOfPupil(level);
    for (const char* table : {"dorvel_section_ecole", "dorvel_salle"})
        schools.insert(schoolsOfKnown(table, level).begin(), schoolsOfKnown(table, level).end());
    return schools;
}
