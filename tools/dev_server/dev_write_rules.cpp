#include "dev_write_rules.h"

#include <utility>

namespace {

using DevRows::isApproved;
using DevRows::isFamilyRole;
using DevRows::roleName;
using DevRows::textOf;
using Json = DevRows::Json;

const char* const kRowRefused = "Modification refusée : votre rôle dans cette école ne permet pas de modifier ces lignes.";
const char* const kNotYourName = "Affectation refusée : une demande ne peut être faite qu’en son propre nom.";
const char* const kAdministratorsOnly =
    "Approbation refusée : seuls les administrateurs de l’école approuvent ou refusent une demande.";
const char* const kSchoolRefused =
    "Modification refusée : seuls le créateur et les administrateurs de l’école peuvent la modifier.";
const char* const kUnknownSchool =
    "Affectation refusée : l’école de cette affectation n’est pas encore enregistrée sur le serveur.";

const std::set<std::string> kBulkTables{
    "dorvel_section_ecole", "dorvel_salle", "dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_lecon",
    "dorvel_type_evaluation", "dorvel_evaluation", "dorvel_cote", "dorvel_personnel", "dorvel_fonction",
    "dorvel_frais", "dorvel_cout_frais", "dorvel_personnel_fonction", "dorvel_paiement", "dorvel_raison_reduction",
    "dorvel_reduction", "dorvel_message", "dorvel_cours_classe", "dorvel_cours_salle_annee"};

// The tables whose rows name their school.
const std::set<std::string> kSchoolColumnTables{
    "dorvel_section_ecole", "dorvel_salle",    "dorvel_eleve_salle_annee", "dorvel_lecon",
    "dorvel_type_evaluation", "dorvel_personnel", "dorvel_fonction",          "dorvel_frais",
    "dorvel_raison_reduction"};

// Changed on the managers' screens only (the new-school wizard, the fees tab) or on none.
const std::set<std::string> kManagersOnly{"dorvel_section_ecole", "dorvel_frais",    "dorvel_cout_frais",
                                          "dorvel_personnel",     "dorvel_fonction", "dorvel_personnel_fonction"};

// A role writes only the tables the application pulls for it, the managers' own tables aside: a
// role that never sees a school's payments cannot add to them or overwrite them.
bool roleWrites(const std::string& role, const std::string& table)
{
    if (role.empty() || isFamilyRole(role))
        return false;
    const std::set<std::string>* pulled = DevRows::pulledTables(role);
    if (!pulled || !pulled->count(table))
        return false;
    return DevRows::isManagerRole(role) || !kManagersOnly.count(table);
}

// A removal, as the devices send it: the row's uuid with a negative id and sync.
bool isDeletion(const Json& row)
{
    return DevRows::integerOf(row.value("id", Json())) < 0 && DevRows::integerOf(row.value("sync", Json())) < 0;
}

bool sameText(const Json& a, const Json& b, const char* key)
{
    return textOf(a, key) == textOf(b, key);
}

} // namespace

const std::string DevWriteRules::kAuthors = "_auteurs";

std::string DevWriteRules::authorKey(const std::string& table, const std::string& uuid)
{
    return table + '/' + uuid;
}

DevWriteRules::DevWriteRules(const DevRows::Tables& tables, const Json& droits, std::string user,
                             const std::set<std::string>& heldSchools)
    : m_tables(tables), m_user(std::move(user)), m_heldSchools(heldSchools)
{
    if (const auto rows = m_tables.find("dorvel_affectation"); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second) {
            if (textOf(row, "utilisateur_uuid") != m_user)
                continue;
            if (!textOf(row, "date_revocation").empty() && DevRows::integerOf(row.value("id", Json())) >= 0)
                m_revokedIn.insert(textOf(row, "ecole_uuid"));
            if (!isApproved(row))
                continue;
            // A role the application pulls nothing for (the pupil, an unknown one) writes nothing.
            const std::string role = roleName(row, droits);
            if (!DevRows::pulledTables(role))
                continue;
            const std::string school = textOf(row, "ecole_uuid");
            m_roles[school].insert(role);
            // A grant naming a pupil of another school gives no child.
            if (isFamilyRole(role) && DevRows::isEnrolled(m_tables, textOf(row, "code"), school))
                m_children.insert(textOf(row, "code"));
        }
    if (const auto rows = m_tables.find("dorvel_eleve_salle_annee"); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second)
            if (!textOf(row, "ecole_uuid").empty() && DevRows::integerOf(row.value("id", Json())) >= 0)
                m_pupilSchools[textOf(row, "eleve_uuid")].insert(textOf(row, "ecole_uuid"));
}

bool DevWriteRules::isBulkTable(const std::string& table)
{
    return kBulkTables.count(table) > 0;
}

bool DevWriteRules::writesSomewhere(const std::string& table) const
{
    // A parent or tutor writes messages about its children.
    return mayWriteSomewhere(table) || (table == "dorvel_message" && !m_children.empty());
}

const std::set<std::string>& DevWriteRules::rolesIn(const std::string& school) const
{
    static const std::set<std::string> none;
    const auto found = m_roles.find(school);
    return found == m_roles.end() ? none : found->second;
}

bool DevWriteRules::isAdministrator(const std::string& school) const
{
    for (const std::string& role : rolesIn(school))
        if (DevRows::isManagerRole(role))
            return true;
    return false;
}

// The first sender of a school, as long as no assignment of theirs there has been revoked: a
// creator put out of the school does not let themselves back in.
bool DevWriteRules::isCreator(const std::string& school) const
{
    if (m_revokedIn.count(school))
        return false;
    const Json* author = DevRows::find(m_tables, kAuthors, authorKey("dorvel_ecole", school));
    return author && textOf(*author, "utilisateur_uuid") == m_user;
}

// A school the server has a row or a creator of, or one it answers beside its rows (the samples).
bool DevWriteRules::isKnownSchool(const std::string& school) const
{
    return DevRows::find(m_tables, "dorvel_ecole", school) || DevRows::find(m_tables, kAuthors, authorKey("dorvel_ecole", school))
        || m_heldSchools.count(school) > 0;
}

bool DevWriteRules::mayWrite(const std::string& table, const std::string& school) const
{
    for (const std::string& role : rolesIn(school))
        if (roleWrites(role, table))
            return true;
    return false;
}

bool DevWriteRules::mayWriteSomewhere(const std::string& table) const
{
    for (const auto& [school, roles] : m_roles)
        for (const std::string& role : roles)
            if (roleWrites(role, table))
                return true;
    return false;
}

std::set<std::string> DevWriteRules::schoolOf(const std::string& table, const std::string& uuid) const
{
    std::set<std::string> schools;
    if (const Json* row = DevRows::find(m_tables, table, uuid))
        for (const std::set<std::string>& anchor : anchorsOf(table, *row))
            schools.insert(anchor.begin(), anchor.end());
    return schools;
}

// A school's pupils are those enrolled there: the pupil rows carry no school.
std::set<std::string> DevWriteRules::schoolsOfPupil(const std::string& pupil) const
{
    const auto found = m_pupilSchools.find(pupil);
    return pupil.empty() || found == m_pupilSchools.end() ? std::set<std::string>() : found->second;
}

// A message goes to a school, one of its sections or rooms, or a pupil.
std::set<std::string> DevWriteRules::schoolsOfLevel(const std::string& level) const
{
    if (DevRows::find(m_tables, "dorvel_ecole", level))
        return {level};
    std::set<std::string> schools = schoolsOfPupil(level);
    for (const char* table : {"dorvel_section_ecole", "dorvel_salle"})
        for (const std::string& school : schoolOf(table, level))
            schools.insert(school);
    return schools;
}

std::vector<std::set<std::string>> DevWriteRules::anchorsOf(const std::string& table, const Json& row) const
{
    auto text = [&](const char* key) { return textOf(row, key); };
    std::vector<std::set<std::string>> anchors;
    if (kSchoolColumnTables.count(table))
        anchors.push_back(text("ecole_uuid").empty() ? std::set<std::string>() : std::set<std::string>{text("ecole_uuid")});
    if (table == "dorvel_eleve")
        anchors.push_back(schoolsOfPupil(text("uuid")));
    if (table == "dorvel_lecon" || table == "dorvel_cours_classe" || table == "dorvel_cours_salle_annee")
        anchors.push_back(schoolOf("dorvel_salle", text("salle_uuid")));
    if (table == "dorvel_evaluation")
        anchors.push_back(schoolOf("dorvel_type_evaluation", text("type_evaluation_uuid")));
    if (table == "dorvel_cote")
        anchors.push_back(schoolOf("dorvel_evaluation", text("evaluation_uuid")));
    if (table == "dorvel_cout_frais" || table == "dorvel_paiement" || table == "dorvel_reduction")
        anchors.push_back(schoolOf("dorvel_frais", text("frais_uuid")));
    if (table == "dorvel_reduction")
        anchors.push_back(schoolOf("dorvel_raison_reduction", text("raison_reduction_uuid")));
    if (table == "dorvel_personnel_fonction") {
        anchors.push_back(schoolOf("dorvel_personnel", text("personnel_uuid")));
        anchors.push_back(schoolOf("dorvel_fonction", text("fonction_uuid")));
    }
    if (table == "dorvel_cours_salle_annee")
        anchors.push_back(schoolOf("dorvel_cours_classe", text("cours_classe_uuid")));
    if (table == "dorvel_message")
        anchors.push_back(schoolsOfLevel(text("niveau_uuid")));
    return anchors;
}

// Every school the row leads to must be one where the caller may write the table (each of them
// when a pupil is enrolled in several: what one changes, the other reads).
bool DevWriteRules::mayWriteRow(const std::string& table, const Json& row, bool& anchored) const
{
    for (const std::set<std::string>& schools : anchorsOf(table, row)) {
        anchored = anchored || !schools.empty();
        for (const std::string& school : schools)
            if (!mayWrite(table, school))
                return false;
    }
    return true;
}

// A row with no school of its own (a reference row, an evaluation of no type) is read by every
// school, so none writes it; only a pupil sent before its enrolment is taken from whoever writes
// pupils in a school of their own.
bool DevWriteRules::mayWriteOwnRow(const std::string& table, const Json& row) const
{
    bool anchored = false;
    return mayWriteRow(table, row, anchored) && (anchored || (table == "dorvel_eleve" && mayWriteSomewhere(table)));
}

// A row naming a pupil belongs to one school (the enrolment's, the fee's): the pupil must be that
// school's. A pupil enrolled elsewhere is enrolled again only by a manager of each of those
// schools (who finds the pupil in their own store on an import); an enrolment never changes
// school nor pupil.
bool DevWriteRules::namesPupilOfItsSchool(const std::string& table, const Json& row, const Json* stored) const
{
    const std::string pupil = textOf(row, "eleve_uuid");
    if (table == "dorvel_eleve_salle_annee") {
        if (stored)
            return sameText(row, *stored, "ecole_uuid") && sameText(row, *stored, "eleve_uuid");
        for (const std::string& school : schoolsOfPupil(pupil))
            if (school != textOf(row, "ecole_uuid") && !isAdministrator(school))
                return false;
        return true;
    }
    if (table == "dorvel_paiement" || table == "dorvel_reduction") {
        const std::set<std::string> schools = schoolOf("dorvel_frais", textOf(row, "frais_uuid"));
        return schools.size() == 1 && schoolsOfPupil(pupil).count(*schools.begin()) > 0;
    }
    return true;
}

// A parent or tutor writes to the school about its own children, and changes only what it wrote.
bool DevWriteRules::familyMayWriteMessage(const Json& sent, const Json* stored) const
{
    if (!m_children.count(textOf(sent, "niveau_uuid")))
        return false;
    if (!stored)
        return true;
    const Json* author = DevRows::find(m_tables, kAuthors, authorKey("dorvel_message", textOf(sent, "uuid")));
    return m_children.count(textOf(*stored, "niveau_uuid")) && author && textOf(*author, "utilisateur_uuid") == m_user;
}

bool DevWriteRules::staffMayWrite(const std::string& table, const Json& row, const Json* stored) const
{
    // A removal names only its row: what it removes is judged. One of a row the server does not
    // hold removes nothing.
    if (isDeletion(row))
        return stored ? mayWriteOwnRow(table, *stored) : mayWriteSomewhere(table);
    return mayWriteOwnRow(table, row) && (!stored || mayWriteOwnRow(table, *stored))
        && namesPupilOfItsSchool(table, row, stored);
}

std::optional<std::string> DevWriteRules::refusalOfBulkRow(const std::string& table, const Json& row) const
{
    const Json* stored = DevRows::find(m_tables, table, textOf(row, "uuid"));
    if (staffMayWrite(table, row, stored) || (table == "dorvel_message" && familyMayWriteMessage(row, stored)))
        return std::nullopt;
    return std::string(kRowRefused);
}

DevWriteRules::Json DevWriteRules::storedForm(const std::string& table, Json row) const
{
    if (table != "dorvel_message" || staffMayWrite(table, row, DevRows::find(m_tables, table, textOf(row, "uuid"))))
        return row;
    // Conduct points are the staff's to give: a family's message cannot change a child's score.
    row["point_retrancher"] = 0;
    return row;
}

std::optional<std::string> DevWriteRules::refusalOfSchool(const Json& row) const
{
    const std::string school = textOf(row, "uuid");
    if (!isKnownSchool(school) || isCreator(school) || isAdministrator(school))
        return std::nullopt;
    return std::string(kSchoolRefused);
}

std::variant<Json, std::string> DevWriteRules::admittedAssignment(const Json& row) const
{
    const Json* stored = DevRows::find(m_tables, "dorvel_affectation", textOf(row, "uuid"));
    const bool own = textOf(row, "utilisateur_uuid") == m_user && (!stored || textOf(*stored, "utilisateur_uuid") == m_user);
    if (!own) {
        // Another user's request: only approved or refused, in its school, by the school's administrators.
        if (!stored || !sameText(row, *stored, "utilisateur_uuid") || !sameText(row, *stored, "ecole_uuid")
            || !sameText(row, *stored, "droit_uuid") || !sameText(row, *stored, "code"))
            return std::string(kNotYourName);
        if (!isAdministrator(textOf(*stored, "ecole_uuid")))
            return std::string(kAdministratorsOnly);
        return row;
    }
    const std::string school = textOf(row, "ecole_uuid");
    // Kept on its device until the school's own push has come: stored now, it would wait
    // pending for an approval its creator never asks for.
    if (!isKnownSchool(school))
        return std::string(kUnknownSchool);
    if (isAdministrator(school) || isCreator(school))
        return row;
    // Whoever may not approve keeps only the approval and revocation the server already gave
    // this very grant.
    Json pending = row;
    const bool sameGrant = stored && sameText(row, *stored, "ecole_uuid") && sameText(row, *stored, "droit_uuid")
        && sameText(row, *stored, "code");
    const std::string date = sameGrant ? textOf(*stored, "date_affectation") : std::string();
    pending["date_affectation"] = date.empty() ? Json() : Json(date);
    if (stored && !textOf(*stored, "date_revocation").empty())
        pending["date_revocation"] = textOf(*stored, "date_revocation");
    return pending;
}

bool DevWriteRules::mayWritePupil(const std::string& pupil) const
{
    return !refusalOfBulkRow("dorvel_eleve", Json{{"uuid", pupil}}).has_value();
}
