#include "dev_server.h"

#include "dev_json_reader.h"
#include "dev_server_answers.h"

#include <algorithm>

// The routes of pulls: a school's tables, the costs of fees and the messages, as each reader sees them.

using namespace DevServerAnswers;

namespace {

// The texts of a list, looked up once per row of an answer.
std::set<std::string> textsOf(const Json& list)
{
    std::set<std::string> texts;
    if (list.is_array())
        for (const Json& element : list)
            if (element.is_string())
                texts.insert(element.get<std::string>());
    return texts;
}

const char* const kNoTables = "Accès refusé : votre rôle dans cette école ne donne accès à aucune de ses tables.";

// The marks of one pupil only, in the form they came in (a JSON text or an object).
Json marksOfChild(Json row, const std::string& child)
{
    const auto it = row.find("cotes");
    if (it == row.end())
        return row;
    const bool asText = it->is_string();
    // Read in one pass: a family's pull reads the marks of a whole class for one pupil's.
    Json marks = asText ? DevJsonReader::parse(it->get_ref<const std::string&>()) : *it;
    if (!marks.is_object())
        marks = Json::object();
    Json kept = Json::object();
    if (const auto mark = marks.find(child); mark != marks.end())
        kept[child] = *mark;
    *it = asText ? Json(kept.dump()) : kept;
    return row;
}

} // namespace

// A school's pupils are those enrolled there: the pupil rows carry no school.
std::set<std::string> DevServer::studentsOf(const std::string& school) const
{
    std::set<std::string> students;
    if (const auto rows = m_tables.find("dorvel_eleve_salle_annee"); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second)
            if (textOf(row, "ecole_uuid") == school && integerOf(row.value("id", Json())) >= 0)
                students.insert(textOf(row, "eleve_uuid"));
    return students;
}

// A pupil is the school's while an enrolment there is not removed. Once they all are, the school
// pulls the pupil's version it last read, then its deletion, under the stamp of that removal, and
// nothing newer; a later removal of the pupil reaches the schools it is still enrolled in, and
// those whose record of its leaving, from an earlier version of the server, kept no version.
Json DevServer::pupilsAfter(qint64 stamp, const std::string& school, const std::optional<std::string>& child) const
{
    const std::set<std::string> students = child ? std::set<std::string>{*child} : studentsOf(school);
    const auto leftUnsaid = [&](const std::string& pupil) {
        const Json* left = DevRows::find(m_tables, DevRowSchools::kRemovedEnrolments, DevRowSchools::removedEnrolmentKey(pupil, school));
        return left && !left->contains("sync");
    };
    Json rows = rowsAfter(
        "dorvel_eleve", stamp, [&](const Json& row) { return students.count(textOf(row, "uuid")) > 0; },
        [&](const Json& row) {
            const std::string pupil = textOf(row, "uuid");
            return students.count(pupil) > 0 || (!child && leftUnsaid(pupil));
        });
    const auto left = m_tables.find(DevRowSchools::kRemovedEnrolments);
    if (child || left == m_tables.end())
        return rows;
    Json deletions = Json::array();
    for (const auto& [key, record] : left->second) {
        const qint64 removed = integerOf(record.value("sync", Json()));
        const std::string pupil = textOf(record, "eleve_uuid");
        const auto version = record.find("eleve");
        if (removed > stamp && textOf(record, "ecole_uuid") == school && version != record.end() && version->is_object()
            && !students.count(pupil))
            DevRemovals::appendRemoval(rows, deletions, "dorvel_eleve", *version, Json(pupil), removed);
    }
    for (Json& deletion : deletions)
        rows.push_back(std::move(deletion));
    return rows;
}

// The rows of one table that belong to the school, and for a parent only the child's; a removed
// row's removal reaches the pulls of the school its last version belongs to.
Json DevServer::scopedRows(const DevRowSchools& schools, const std::string& table, qint64 stamp, const std::string& school,
                           const std::optional<std::string>& child) const
{
    if (table.rfind("dorvel_", 0) != 0)
        return Json::array();
    if (table == "dorvel_eleve")
        return pupilsAfter(stamp, school, child);
    auto isChilds = [&](const Json& row, const char* column) { return !child || textOf(row, column) == *child; };
    std::function<bool(const Json&)> keep;
    if (table == "dorvel_paiement" || table == "dorvel_reduction") {
        // A payment or reduction is its fee's school's, wherever else the pupil is enrolled.
        keep = [&](const Json& row) { return schools.homeOf(table, row).count(school) && isChilds(row, "eleve_uuid"); };
    } else if (table == "dorvel_eleve_salle_annee") {
        keep = [&](const Json& row) { return textOf(row, "ecole_uuid") == school && isChilds(row, "eleve_uuid"); };
    } else if (DevRowSchools::isSchoolTable(table) && table != "dorvel_message" && table != "dorvel_cout_frais") {
        // A row of no room is its link's: the school of the room of the link. A link of no room
        // is a reference row, no school's.
        keep = [&](const Json& row) { return schools.homeOf(table, row).count(school) > 0; };
    } else {
        keep = [&](const Json& row) { return textOf(row, "ecole_uuid") == school; };
    }
    Json rows = rowsAfter(table, stamp, keep);
    if (table == "dorvel_cote" && child)
        for (Json& row : rows)
            row = marksOfChild(std::move(row), *child);
    return rows;
}

Json DevServer::ownAssignments(qint64 stamp, const std::string& school, const std::string& user) const
{
    return rowsAfter("dorvel_affectation", stamp, [&](const Json& row) {
        return textOf(row, "ecole_uuid") == school && textOf(row, "utilisateur_uuid") == user;
    });
}

std::optional<std::string> DevServer::chosenChild(const Scope& scope, const Json& body)
{
    std::string child = textOf(body, "eleve_uuid");
    if (child.empty() && scope.children.size() == 1)
        child = *scope.children.begin();
    if (!scope.children.count(child))
        return std::nullopt;
    return child;
}

Answer DevServer::syncTables(const LocalTestServer::Request& request, const Json& body) const
{
    if (!body.is_object() || !body.value("tables", Json()).is_array())
        return refused(400, "Liste de tables attendue.");
    const std::string school = textOf(body, "ecole_uuid");
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    const Scope scope = scopeOf(*user, school);
    if (!scope.member)
        return json(403, refusal(kNoAssignment));
    // The staff read their roles' tables whole, a parent or tutor the rows of the child asked for;
    // a role the application pulls nothing for reads no table.
    const std::optional<std::string> child = chosenChild(scope, body);
    if (!scope.staff && !child)
        return json(403, refusal(textOf(body, "eleve_uuid").empty() ? kNoTables : kNotYourChild));
    // A table named twice is read once, from the stamp it was named with last, in the place it
    // was first named at.
    std::vector<std::pair<std::string, qint64>> asked;
    std::map<std::string, std::size_t> placeOf;
    for (const Json& named : body["tables"]) {
        const std::string table = textOf(named, "table");
        if (table.empty())
            continue;
        const qint64 stamp = integerOf(named.value("sync", Json()));
        if (const auto [place, added] = placeOf.try_emplace(table, asked.size()); !added)
            asked[place->second].second = stamp;
        else
            asked.emplace_back(table, stamp);
    }
    Json data = Json::object();
    const DevRowSchools schools(m_tables, m_pupils);
    for (const auto& [table, stamp] : asked) {
        if (scope.readsWhole(table))
            data[table] = scopedRows(schools, table, stamp, school, std::nullopt);
        else if (child && scope.readsOfChild(table))
            data[table] = scopedRows(schools, table, stamp, school, child);
        else if (table == "dorvel_affectation")
            data[table] = ownAssignments(stamp, school, *user);
        else
            data[table] = Json::array();
    }
    return ok(data);
}

Answer DevServer::coutFrais(const LocalTestServer::Request& request, const Json& body) const
{
    if (!body.is_object())
        return refused(400, "Corps JSON attendu.");
    const std::set<std::string> fees = textsOf(body.value("frais_uuid", Json::array()));
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    // The costs of the fees of the schools whose roles' tables hold them, a removed fee's too.
    std::map<std::string, Scope> scopes;
    const DevRowSchools schools(m_tables, m_pupils);
    auto ofMySchool = [&](const std::string& fee) {
        const Json* frais = schools.versionOf("dorvel_frais", fee);
        if (!frais)
            return false;
        const Scope& scope = scopeIn(scopes, *user, textOf(*frais, "ecole_uuid"));
        return scope.readsWhole("dorvel_cout_frais") || scope.readsOfChild("dorvel_cout_frais");
    };
    return ok(rowsAfter("dorvel_cout_frais", integerOf(body.value("sync", Json())), [&](const Json& row) {
        return fees.count(textOf(row, "frais_uuid")) && ofMySchool(textOf(row, "frais_uuid"));
    }));
}

Answer DevServer::messages(const LocalTestServer::Request& request, const Json& body) const
{
    if (!body.is_object())
        return refused(400, "Corps JSON attendu.");
    const std::set<std::string> levels = textsOf(body.value("niveau_uuid", Json::array()));
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    // A message to a pupil goes only to the staff of the schools it was written in and to the
    // pupil's parents there; messages to a room, a section or a school to its staff and its
    // pupils' families. A level two tables hold from an earlier file is read by those whom both
    // kinds let read it, never more widely.
    const DevRowSchools schools(m_tables, m_pupils);
    std::map<std::string, Scope> scopes;
    auto reads = [&](const DevRowSchools::Reach& reach, const std::string& level) {
        for (const std::string& school : reach.schools) {
            const Scope& scope = scopeIn(scopes, *user, school);
            if (scope.readsWhole("dorvel_message") || (reach.toPupil ? scope.children.count(level) > 0 : scope.readsSchoolLevels()))
                return true;
        }
        return false;
    };
    const Json rows = rowsAfter("dorvel_message", integerOf(body.value("sync", Json())), [&](const Json& row) {
        const std::string level = textOf(row, "niveau_uuid");
        if (!levels.count(level))
            return false;
        const std::vector<DevRowSchools::Reach> kinds = schools.reachOfMessage(row);
        return std::all_of(kinds.begin(), kinds.end(), [&](const DevRowSchools::Reach& reach) { return reads(reach, level); });
    });
    return json(200, Json{{"status", "ok"}, {"data", rows}, {"count", rows.size()}});
}
