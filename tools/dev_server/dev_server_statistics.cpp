#include "dev_server.h"

#include "dev_server_answers.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>

// The routes of school statistics: sheets as drafts, their photos and commit, their rows in bulk
// and their pulls.

using namespace DevServerAnswers;

namespace {

// Statistics sheets sent as drafts, before their photos and their commit, with who sent them.
const std::string kDrafts = "_brouillons";

constexpr std::size_t kMaxDraftsPerUser = 4;

const std::set<std::string> kSheetPhotos{"photo_1", "photo_2", "photo_3"};

const char* const kForeignSheet = "Modification refusée : cette fiche appartient à un autre utilisateur.";

const char* const kNotYourSheet = "Modification refusée : une fiche est envoyée au nom de l’utilisateur qui l’envoie.";

const char* const kNotYourSheetsStatistics =
    "Modification refusée : ces statistiques ne sont d’aucune fiche que vous ayez envoyée.";

const char* const kForeignDraft = "Modification refusée : ce brouillon appartient à un autre utilisateur.";

} // namespace

std::optional<std::string> DevServer::ownerOfSheet(const std::string& sheet) const
{
    // A removed sheet stays its owner's: its uuid is taken again by that owner alone.
    const Json* found = DevRowSchools(m_tables, m_pupils).versionOf("info_ecole", sheet);
    if (!found)
        return std::nullopt;
    return textOf(*found, "utilisateur_uuid");
}

// A sheet, and the rows of a sheet, change only at the hands of the user who owns it.
std::optional<Answer> DevServer::refusedForSheet(const std::optional<std::string>& user, const std::string& sheet) const
{
    if (!user)
        return json(401, refusal(kUnknownToken));
    const std::optional<std::string> owner = ownerOfSheet(sheet);
    if (owner && !owner->empty() && *owner != *user)
        return json(403, refusal(kForeignSheet));
    return std::nullopt;
}

// A sheet is sent in its sender's name, never in another's nor in none: handing one's own
// sheet to another, or leaving it ownerless, would open it to other hands.
std::optional<Answer> DevServer::refusedOwnerOfSheet(const std::string& user, const Json& sheet)
{
    if (textOf(sheet, "utilisateur_uuid") != user)
        return json(403, refusal(kNotYourSheet));
    return std::nullopt;
}

Answer DevServer::brouillon(const LocalTestServer::Request& request, const Json& body)
{
    if (!body.is_object() || textOf(body, "uuid").empty())
        return refused(400, "Fiche école attendue.");
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (const auto refusedAnswer = refusedForSheet(user, textOf(body, "uuid")))
        return *refusedAnswer;
    if (const auto refusedAnswer = refusedOwnerOfSheet(*user, body))
        return *refusedAnswer;
    if (std::optional<std::string> why = DevRows::refusalOfValues(body))
        return json(403, refusal(*why));
    // A device sends one sheet at a time; the drafts it never committed make way for new ones.
    std::vector<std::pair<qint64, std::string>> drafts;
    if (const auto held = m_tables.find(kDrafts); held != m_tables.end())
        for (const auto& [id, draft] : held->second)
            if (textOf(draft, "utilisateur_uuid") == *user)
                drafts.emplace_back(integerOf(draft.value("cree", Json())), id);
    std::sort(drafts.begin(), drafts.end());
    for (std::size_t excess = 0; excess + kMaxDraftsPerUser <= drafts.size(); ++excess)
        m_writes.erase(kDrafts, drafts[excess].second);
    const std::string draft = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    m_writes.put(kDrafts, draft,
                 Json{{"utilisateur_uuid", *user}, {"cree", QDateTime::currentMSecsSinceEpoch()}, {"fiche", body}});
    return committed(ok(Json{{"draft_id", draft}}));
}

Answer DevServer::photosBrouillon(const std::string& draft, const LocalTestServer::Request& request)
{
    // Photos go back to the devices as base64 text, made before the lock is taken. A sheet has
    // three photos and no other.
    std::map<std::string, std::string> photos;
    for (const LocalTestServer::Part& part : request.parts)
        if (kSheetPhotos.count(part.name.toStdString()))
            photos[part.name.toStdString()] = part.content.toBase64().toStdString();
    QMutexLocker lock(&m_mutex);
    const Json* found = DevRows::find(m_tables, kDrafts, draft);
    if (!found)
        return refused(404, "Brouillon introuvable.");
    if (requester(request) != textOf(*found, "utilisateur_uuid"))
        return json(403, refusal(kForeignDraft));
    Json changed = *found;
    for (auto& [column, photo] : photos)
        changed["fiche"][column] = std::move(photo);
    m_writes.put(kDrafts, draft, std::move(changed));
    return committed(ok(Json::object()));
}

Answer DevServer::commitBrouillon(const LocalTestServer::Request& request, const std::string& draft)
{
    QMutexLocker lock(&m_mutex);
    const Json* found = DevRows::find(m_tables, kDrafts, draft);
    if (!found)
        return refused(404, "Brouillon introuvable.");
    const std::optional<std::string> user = requester(request);
    if (user != textOf(*found, "utilisateur_uuid"))
        return json(403, refusal(kForeignDraft));
    Json row = found->value("fiche", Json::object());
    if (const auto refusedAnswer = refusedForSheet(user, textOf(row, "uuid")))
        return *refusedAnswer;
    // A sheet sent again keeps the photos of its earlier send unless it brought new ones.
    const std::string uuid = textOf(row, "uuid");
    if (const Json* previous = DevRows::find(m_tables, "info_ecole", uuid))
        for (const std::string& column : kSheetPhotos)
            if (!row.contains(column) && previous->contains(column))
                row[column] = (*previous)[column];
    const Json stored = storeRow("info_ecole", row);
    // The draft goes with the commit; one the file did not take can be committed again.
    m_writes.erase(kDrafts, draft);
    return committed(ok(Json{{"new_sync", stored["new_sync"]}, {"id", stored["id"]}}));
}

Answer DevServer::statistiquesBulk(const LocalTestServer::Request& request, const std::string& table, const Json& body)
{
    if (!body.is_array())
        return refused(400, "Liste de lignes attendue.");
    QMutexLocker lock(&m_mutex);
    // Checked whole before anything is stored: a refused send changes nothing.
    const std::optional<std::string> user = requester(request);
    for (const Json& row : body) {
        if (!row.is_object() || textOf(row, "uuid").empty())
            continue;
        std::set<std::string> sheets{table == "info_ecole" ? textOf(row, "uuid") : textOf(row, "info_ecole_uuid")};
        // The sheet of statistics held, or removed with their last version, is judged too.
        if (table != "info_ecole")
            if (const Json* stored = DevRowSchools(m_tables, m_pupils).versionOf(table, textOf(row, "uuid")))
                sheets.insert(textOf(*stored, "info_ecole_uuid"));
        for (const std::string& sheet : sheets)
            if (const auto refusedAnswer = refusedForSheet(user, sheet))
                return *refusedAnswer;
        if (std::optional<std::string> why = DevRows::refusalOfValues(row))
            return json(403, refusal(*why));
        if (integerOf(row.value("id", Json())) < 0)
            continue;
        if (table == "info_ecole") {
            if (const auto refusedAnswer = refusedOwnerOfSheet(*user, row))
                return *refusedAnswer;
        } else if (ownerOfSheet(textOf(row, "info_ecole_uuid")) != *user) {
            // Statistics belong to a sheet their sender sent: none of no sheet, nor of another's.
            return json(403, refusal(kNotYourSheetsStatistics));
        }
    }
    Json answered = Json::array();
    for (const Json& row : body) {
        if (!row.is_object() || textOf(row, "uuid").empty())
            continue;
        const std::string uuid = textOf(row, "uuid");
        const qint64 id = integerOf(row.value("id", Json()));
        if (id >= 0) {
            answered.push_back(storeRow(table, row));
            continue;
        }
        // A negative id is a local deletion; a deleted sheet takes its statistics with it.
        m_removals.remove(table, uuid);
        if (table == "info_ecole")
            for (const char* rows : {"statistiques_ecole", "statistiques_ecole_personnel"})
                for (const std::string& statistic : uuidsWhere(rows, "info_ecole_uuid", {uuid}))
                    m_removals.remove(rows, statistic);
        answered.push_back(Json{{"uuid", uuid}, {"id", id}});
    }
    return committed(ok(answered));
}

Answer DevServer::fichesSync(const Json& body) const
{
    if (!body.is_object())
        return refused(400, "Corps JSON attendu.");
    // The most specific zone named selects the sheets; none names every sheet.
    std::pair<const char*, std::string> zone{nullptr, std::string()};
    for (const char* key : {"province", "province_educationnelle", "sous_province_educ"})
        if (const std::string value = textOf(body, key); !value.empty())
            zone = {key, value};
    QMutexLocker lock(&m_mutex);
    return ok(rowsAfter("info_ecole", integerOf(body.value("sync", Json())),
                        [&](const Json& row) { return !zone.first || textOf(row, zone.first) == zone.second; }));
}

Answer DevServer::statistiquesSync(const std::string& table, const Json& body) const
{
    if (!body.is_object() || textOf(body, "uuid").empty())
        return refused(400, "Identifiant de fiche attendu.");
    const std::string sheet = textOf(body, "uuid");
    QMutexLocker lock(&m_mutex);
    return ok(rowsAfter(table, integerOf(body.value("sync", Json())),
                        [&](const Json& row) { return textOf(row, "info_ecole_uuid") == sheet; }));
}
