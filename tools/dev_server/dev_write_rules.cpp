#include "dev_write_rules.h"

#include "dev_removals.h"
#include "platform/core/json_member_bound.h"

#include <algorithm>
#include <limits>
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
const char* const kRevocationStays =
    "Affectation refusée : une affectation révoquée ne se supprime pas, elle reste révoquée.";
const char* const kSchoolStays = "Affectation refusée : une affectation ne change pas d’école.";
const char* const kUnknownSchool =
    "Affectation refusée : l’école de cette affectation n’est pas encore enregistrée sur le serveur.";
const char* const kRowStays = "Modification refusée : une ligne ne change pas d’école, même supprimée.";
const char* const kIdWithoutOpposite = "Ligne refusée : son id, le plus petit entier, n’a pas d’opposé sur 64 bits.";

const char* const kPupilTaken =
    "Modification refusée : l’élève de cette inscription est déjà une ligne d’une autre table, même supprimée.";
const char* const kPupilIsItself =
    "Modification refusée : une inscription ne peut pas se nommer elle-même comme élève.";
const char* const kUuidTaken =
    "Modification refusée : cet identifiant est déjà celui d’une ligne d’une autre table, même supprimée.";

using Write = RoleTables::Write;

// The staff's way of writing a table; a family's messages are judged by the child they name.
Write staffWriteOf(const std::string& role, const std::string& table)
{
    if (role.empty() || isFamilyRole(role))
        return Write::none;
    return DevRows::writeOf(role, table);
}

// A removal, as the devices send it: the row's uuid with a negative id and sync.
bool isDeletion(const Json& row)
{
    return DevRows::integerOf(row.value("id", Json())) < 0 && DevRows::integerOf(row.value("sync", Json())) < 0;
}

// An enrolment whose id is negative is removed for every reader, whatever its stamp says.
bool removesEnrolment(const std::string& table, const Json& row)
{
    return table == "dorvel_eleve_salle_annee" && DevRows::integerOf(row.value("id", Json())) < 0;
}

bool isLive(const Json& row)
{
    return DevRows::integerOf(row.value("id", Json())) >= 0;
}

bool sameText(const Json& a, const Json& b, const char* key)
{
    return textOf(a, key) == textOf(b, key);
}

} // namespace

const std::string DevWriteRules::kAuthors = "_auteurs";
const std::string DevWriteRules::kRevocations = "_revocations";

std::string DevWriteRules::authorKey(const std::string& table, const std::string& uuid)
{
    return table + '/' + uuid;
}

std::string DevWriteRules::revocationKey(const std::string& user, const std::string& school)
{
    return user + '/' + school;
}

bool DevWriteRules::isGrant(const Json* assignment)
{
    return assignment && !textOf(*assignment, "date_affectation").empty() && isLive(*assignment);
}

std::optional<DevWriteRules::Json> DevWriteRules::revocationOf(const Json& assignment, const std::string& sender,
                                                               bool wasApproved)
{
    const bool removedByAnother = !isLive(assignment) && textOf(assignment, "utilisateur_uuid") != sender;
    if (!wasApproved || (textOf(assignment, "date_revocation").empty() && !removedByAnother))
        return std::nullopt;
    return Json{{"utilisateur_uuid", textOf(assignment, "utilisateur_uuid")}, {"ecole_uuid", textOf(assignment, "ecole_uuid")}};
}

DevWriteRules::DevWriteRules(const DevRows::Tables& tables, const DevPupilIndex& pupils, const Json& droits,
                             std::string user, const std::set<std::string>& heldSchools)
    : m_tables(tables), m_schools(tables, pupils), m_user(std::move(user)), m_heldSchools(heldSchools)
{
    if (const auto rows = m_tables.find("dorvel_affectation"); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second) {
            if (textOf(row, "utilisateur_uuid") != m_user)
                continue;
            // Those of a file written before the server kept its revocations apart.
            if (!textOf(row, "date_revocation").empty())
                m_revokedIn.insert(textOf(row, "ecole_uuid"));
            if (!isApproved(row))
                continue;
            // A role outside the reference lists writes nothing.
            const std::string role = roleName(row, droits);
            if (role.empty())
                continue;
            const std::string school = textOf(row, "ecole_uuid");
            m_roles[school].insert(role);
            // A grant naming a pupil of another school gives no child.
            if (isFamilyRole(role) && m_schools.schoolsOfPupil(textOf(row, "code")).count(school))
                m_children[textOf(row, "code")].insert(school);
        }
    // A revocation outlives the deletion of the assignment it was on, and its move elsewhere.
    if (const auto rows = m_tables.find(kRevocations); rows != m_tables.end()) {
        const std::string prefix = revocationKey(m_user, std::string());
        for (auto row = rows->second.lower_bound(prefix); row != rows->second.end() && row->first.starts_with(prefix); ++row)
            if (textOf(row->second, "utilisateur_uuid") == m_user)
                m_revokedIn.insert(textOf(row->second, "ecole_uuid"));
    }
}

bool DevWriteRules::writesSomewhere(const std::string& table) const
{
    if (mayWriteSomewhere(table))
        return true;
    // A parent or tutor writes what the roles' table gives it about its children.
    for (const auto& [child, schools] : m_children)
        if (familyWriteOf(table, child, schools) != Write::none)
            return true;
    return false;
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

// The widest write the caller's roles give in the school.
RoleTables::Write DevWriteRules::writeIn(const std::string& table, const std::string& school) const
{
    Write widest = Write::none;
    for (const std::string& role : rolesIn(school))
        widest = std::max(widest, staffWriteOf(role, table));
    return widest;
}

bool DevWriteRules::mayWriteSomewhere(const std::string& table) const
{
    for (const auto& [school, roles] : m_roles)
        if (writeIn(table, school) != Write::none)
            return true;
    return false;
}

// Every school the row leads to must be one where the caller may write the table (each of them
// when a pupil is enrolled in several: what one changes, the other reads): the least write of
// those schools. A row with no school of its own (a reference row, an evaluation of no type) is
// read by every school, so none writes it; only a pupil sent before its enrolment is taken from
// whoever writes pupils in a school of their own, as widely as they write them there.
RoleTables::Write DevWriteRules::writeOfRow(const std::string& table, const Json& row) const
{
    Write least = Write::anyRow;
    bool anchored = false;
    for (const std::set<std::string>& schools : m_schools.anchorsOf(table, row)) {
        anchored = anchored || !schools.empty();
        for (const std::string& school : schools)
            least = std::min(least, writeIn(table, school));
    }
    if (anchored)
        return least;
    Write widest = Write::none;
    if (table == "dorvel_eleve")
        for (const auto& [school, roles] : m_roles)
            widest = std::max(widest, writeIn(table, school));
    return widest;
}

bool DevWriteRules::isAuthor(const std::string& table, const std::string& uuid) const
{
    const Json* author = DevRows::find(m_tables, kAuthors, authorKey(table, uuid));
    return author && textOf(*author, "utilisateur_uuid") == m_user;
}

// A held row is changed or removed by whoever writes its table in its schools, by its writer
// alone where the caller does not pull the table. Removing an enrolment is its school's
// managers' alone: the pupil it ties to the school would be free for another.
bool DevWriteRules::mayChange(const std::string& table, const Json& stored, bool removing) const
{
    if (removing && table == "dorvel_eleve_salle_annee" && isLive(stored))
        return isAdministrator(textOf(stored, "ecole_uuid"));
    const Write write = writeOfRow(table, stored);
    return write == Write::anyRow || (write == Write::ownRows && isAuthor(table, textOf(stored, "uuid")));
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
        // Whatever was removed before: a pupil once another school's stays bound to it.
        for (const std::string& school : m_schools.everSchoolsOfPupil(pupil))
            if (school != textOf(row, "ecole_uuid") && !isAdministrator(school))
                return false;
        return true;
    }
    if (table == "dorvel_paiement" || table == "dorvel_reduction") {
        const std::vector<std::set<std::string>> anchors = m_schools.anchorsOf(table, row);
        const std::set<std::string>& schools = anchors.front();
        return schools.size() == 1 && m_schools.schoolsOfPupil(pupil).count(*schools.begin()) > 0;
    }
    return true;
}

RoleTables::Write DevWriteRules::familyWriteOf(const std::string& table, const std::string& child,
                                               const std::set<std::string>& schools) const
{
    Write widest = Write::none;
    const auto granted = m_children.find(child);
    if (granted == m_children.end())
        return widest;
    for (const std::string& school : granted->second)
        if (schools.count(school))
            for (const std::string& role : rolesIn(school))
                if (isFamilyRole(role))
                    widest = std::max(widest, DevRows::writeOf(role, table));
    return widest;
}

// A family writes about its own child: a level that is a school, a section or a room, or that
// another table holds too, is none of its children.
RoleTables::Write DevWriteRules::familyWriteOfMessage(const Json& message) const
{
    const std::string level = textOf(message, "niveau_uuid");
    const std::vector<DevRowSchools::Reach> kinds = m_schools.kindsOfLevel(level);
    if (kinds.size() != 1 || !kinds.front().toPupil)
        return Write::none;
    return familyWriteOf("dorvel_message", level, m_schools.allOf("dorvel_message", message));
}

// A parent or tutor writes to the school about its own children as the roles' table says (its
// own messages), both as the message was and as it is sent.
bool DevWriteRules::familyMayWriteMessage(const Json& sent, const Json* stored) const
{
    const Write write = familyWriteOfMessage(sent);
    if (write == Write::none)
        return false;
    if (!stored)
        return true;
    const Write before = familyWriteOfMessage(*stored);
    const bool own = isAuthor("dorvel_message", textOf(sent, "uuid"));
    return std::min(write, before) == Write::anyRow || (before != Write::none && own);
}

bool DevWriteRules::movesSchool(const std::string& table, const Json& sent, const Json& kept) const
{
    // A pupil is bound by its enrolments, not by a column of its own.
    return table != "dorvel_eleve" && m_schools.allOf(table, sent) != m_schools.allOf(table, kept);
}

bool DevWriteRules::belongsToAnotherTable(const std::string& table, const std::string& uuid) const
{
    return m_schools.isHeldByAnotherTable(table, uuid) || (table != "dorvel_ecole" && m_heldSchools.count(uuid) > 0);
}

// A message is read where it is kept: kept where its writer may not write it, it would reach that
// school's staff and the child's other families there.
std::set<std::string> DevWriteRules::schoolsWritingMessage(const Json& message) const
{
    const std::string level = textOf(message, "niveau_uuid");
    const bool toOwnChild = familyWriteOfMessage(message) != Write::none;
    std::set<std::string> schools;
    for (const std::string& school : m_schools.allOf("dorvel_message", message))
        if (writeIn("dorvel_message", school) != Write::none
            || (toOwnChild && familyWriteOf("dorvel_message", level, {school}) != Write::none))
            schools.insert(school);
    return schools;
}

bool DevWriteRules::staffMayWrite(const std::string& table, const Json& row, const Json* stored, Write write) const
{
    // A removal names only its row: what it removes is judged. One of a row the server does not
    // hold removes nothing.
    if (isDeletion(row))
        return stored ? mayChange(table, *stored, true) : mayWriteSomewhere(table);
    if (write == Write::none)
        return false;
    if (stored && (!mayChange(table, *stored, removesEnrolment(table, row))
                   || (write == Write::ownRows && !isAuthor(table, textOf(row, "uuid")))))
        return false;
    return namesPupilOfItsSchool(table, row, stored);
}

DevWriteRules::Admission DevWriteRules::admission(const std::string& table, const Json& row, const Json* earlierInSend) const
{
    Admission admitted;
    // Marks kept as text are parsed again at every family's pull, and refused by every device
    // that pulls them: wider than an answer may be, they are not stored.
    if (const auto marks = row.find("cotes"); table == "dorvel_cote" && marks != row.end() && marks->is_string()) {
        const std::string& text = marks->get_ref<const std::string&>();
        if (!JsonMemberBound::holds<Json>(text.cbegin(), text.cend())) {
            admitted.refusal = "Notes refusées : une évaluation porte au plus " + std::to_string(JsonMemberBound::kMaxMembers) + " élèves.";
            return admitted;
        }
    }
    if (std::optional<std::string> why = DevRows::refusalOfValues(row)) {
        admitted.refusal = std::move(why);
        return admitted;
    }
    if (DevRows::integerOf(row.value("id", Json())) == std::numeric_limits<qint64>::min()) {
        admitted.refusal = std::string(kIdWithoutOpposite);
        return admitted;
    }
    const std::string uuid = textOf(row, "uuid");
    const Json* stored = DevRows::find(m_tables, table, uuid);
    const bool deletion = isDeletion(row);
    // A removed uuid is taken again only by one who may change the removed row, and in its
    // school: judged against its last version, as a held row is.
    const Json* known = stored ? stored : DevRemovals::lastVersion(m_tables, table, uuid);
    const Json* kept = deletion ? stored : known;
    const bool isNew = !known;
    // A uuid is the table's it was first stored in: taken in another, it would lead that table's
    // rows, and the messages to it, to the schools of both.
    if (isNew && !deletion && !earlierInSend && belongsToAnotherTable(table, uuid)) {
        admitted.refusal = std::string(kUuidTaken);
        return admitted;
    }
    // Nor does an enrolment name as its pupil a row of another table (a school, a section or a
    // room: the messages to that level would reach the enrolment's school), nor its own uuid,
    // which would keep the pupil's row out for good.
    const std::string pupil = table == "dorvel_eleve_salle_annee" ? textOf(row, "eleve_uuid") : std::string();
    if (!pupil.empty() && isNew && !deletion) {
        if (pupil == uuid) {
            admitted.refusal = std::string(kPupilIsItself);
            return admitted;
        }
        // Two enrolments of one send, each taken alone, may not name each other either.
        const bool named = m_pupilsOfSend.count(uuid) > 0;
        if (named || belongsToAnotherTable("dorvel_eleve", pupil) || m_enrolmentsOfSend.count(pupil)) {
            admitted.refusal = std::string(named ? kUuidTaken : kPupilTaken);
            return admitted;
        }
    }
    // A new uuid sent twice in one send keeps the school of its first version.
    const Json* fixing = kept ? kept : earlierInSend;
    if (fixing && !deletion && movesSchool(table, row, *fixing)) {
        admitted.refusal = std::string(kRowStays);
        return admitted;
    }
    const Write write = deletion ? Write::none : writeOfRow(table, row);
    const bool byStaff = staffMayWrite(table, row, kept, write);
    if (!byStaff && !(table == "dorvel_message" && familyMayWriteMessage(row, kept))) {
        admitted.refusal = std::string(kRowRefused);
        return admitted;
    }
    admitted.byFamily = !byStaff;
    admitted.isNew = isNew && !deletion;
    admitted.keepsAuthor = !deletion && !kept && !earlierInSend && (table == "dorvel_message" || write == Write::ownRows);
    if (table == "dorvel_message" && admitted.keepsAuthor)
        admitted.messageSchools = schoolsWritingMessage(row);
    if (!pupil.empty() && !deletion && isLive(row) && m_schools.joinsFromElsewhere(pupil, textOf(row, "ecole_uuid")))
        admitted.joiningPupil = pupil;
    if (table == "dorvel_eleve_salle_annee" && stored && isLive(*stored) && !isLive(row))
        admitted.removedEnrolment = Json{{"eleve_uuid", textOf(*stored, "eleve_uuid")}, {"ecole_uuid", textOf(*stored, "ecole_uuid")}};
    return admitted;
}

DevWriteRules::Json DevWriteRules::storedForm(const Admission& admission, Json row)
{
    if (!admission.byFamily)
        return row;
    // Conduct points are the staff's to give: a family's message cannot change a child's score.
    row["point_retrancher"] = 0;
    return row;
}

void DevWriteRules::noteTaken(const std::string& table, const Json& row, const Admission& admission)
{
    if (table != "dorvel_eleve_salle_annee" || !admission.isNew)
        return;
    m_enrolmentsOfSend.insert(textOf(row, "uuid"));
    m_pupilsOfSend.insert(textOf(row, "eleve_uuid"));
}

std::optional<std::string> DevWriteRules::refusalOfSchool(const Json& row) const
{
    const std::string school = textOf(row, "uuid");
    if (!isKnownSchool(school) && m_schools.isHeldByAnotherTable("dorvel_ecole", school))
        return std::string(kUuidTaken);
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
    // Sent to another school, a stored assignment would leave its own behind, revocation and all.
    if (stored && !sameText(row, *stored, "ecole_uuid"))
        return std::string(kSchoolStays);
    // Sent back as a deletion, a revoked assignment would take its revocation with it.
    if (stored && !textOf(*stored, "date_revocation").empty() && DevRows::integerOf(row.value("id", Json())) < 0)
        return std::string(kRevocationStays);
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
    // A grant the server holds as removed stays removed, whatever id its device still gives it.
    if (stored && !isLive(*stored))
        pending["id"] = (*stored)["id"];
    return pending;
}

bool DevWriteRules::mayWritePupil(const std::string& pupil) const
{
    return !admission("dorvel_eleve", Json{{"uuid", pupil}}).refusal.has_value();
}
