#include "dev_server.h"

#include "dev_name_index.h"
#include "dev_pupil_photos.h"
#include "dev_server_answers.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

// The route of the school tables' bulks: each row judged, stored and answered.

using namespace DevServerAnswers;

namespace {

// About the length of one row's answer in a bulk, its uuid and numbers included.
constexpr std::size_t kAnsweredBytesPerRow = 80;

// A text the JSON library writes as it is, between its quotes: printable ASCII, neither quote nor
// backslash. Any other is written by the library.
bool isPlainText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

} // namespace

void DevServer::storeRows(const std::string& table, Json rows, QByteArray& answer)
{
    // The answer's list written as text as the rows are kept, its plain uuids and whole ids
    // without a JSON value made for each: thousands of small objects built only to be written
    // out cost more than the storing itself.
    answer += '[';
    if (!rows.is_array()) {
        answer += ']';
        return;
    }
    // Written into a text of its own, reserved once, and added to the answer's bytes at the end.
    std::string list;
    list.reserve(rows.size() * kAnsweredBytesPerRow);
    m_writes.reserve(rows.size());
    const auto member = [&](const char* name, const Json& value) {
        list += name;
        char digits[24];
        if (value.is_number_unsigned()) {
            list.append(digits, std::to_chars(digits, digits + sizeof digits, value.get<quint64>()).ptr - digits);
        } else if (value.is_number_integer()) {
            list.append(digits, std::to_chars(digits, digits + sizeof digits, value.get<qint64>()).ptr - digits);
        } else if (value.is_string() && isPlainText(value.get_ref<const std::string&>())) {
            list += '"';
            list += value.get_ref<const std::string&>();
            list += '"';
        } else {
            list += value.dump();
        }
    };
    const auto number = [&](const char* name, qint64 value) {
        list += name;
        char digits[24];
        list.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    };
    for (Json& row : rows) {
        if (!row.is_object())
            continue;
        const qint64 id = integerOf(row.value("id", Json()));
        const qint64 sync = integerOf(row.value("sync", Json()));
        if (!list.empty())
            list += ',';
        if (id < 0 && sync < 0) {
            // A deletion taken: answered with the negative pair so the device removes its row.
            std::string uuid = textOf(row, "uuid");
            m_removals.remove(table, uuid);
            member("{\"uuid\":", Json(std::move(uuid)));
            number(",\"id\":", id);
            number(",\"sync\":", sync);
            list += '}';
            continue;
        }
        KeptRow kept = keep(table, std::move(row));
        member("{\"uuid\":", Json(std::move(kept.uuid)));
        member(",\"id\":", kept.id);
        number(",\"sync\":", kept.stamp);
        number(",\"new_sync\":", kept.stamp);
        list += '}';
    }
    answer.append(list.data(), qsizetype(list.size()));
    answer += ']';
}

Answer DevServer::bulk(const LocalTestServer::Request& request, const QString& resource, Json body)
{
    if (!body.is_array())
        return refused(400, "Liste de lignes attendue.");
    QString name = resource;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const std::string table = "dorvel_" + name.toStdString();
    if (!DevRowSchools::isSchoolTable(table))
        return refused(404, "Table inconnue : " + resource.toStdString() + ".");
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    DevWriteRules rules = rulesFor(*user);
    // Each row is judged on what the server held before the send, a uuid new to it on the first
    // version the send brings. A refused row is left out of the answer, so that its device keeps
    // it waiting; a send refused whole stores nothing.
    Json accepted = Json::array();
    accepted.get_ref<Json::array_t&>().reserve(body.size());
    std::optional<std::string> why;
    // Each new uuid with the place among the accepted rows of its first version, found under a
    // keyed hash: a send's uuids cannot be chosen to share their hashes.
    std::vector<std::pair<std::string, std::size_t>> newRows;
    newRows.reserve(body.size());
    DevNameIndex newUuids;
    newUuids.reserve(body.size());
    const auto uuidAt = [&newRows](std::size_t place) -> std::string_view { return newRows[place].first; };
    // New rows whose writer is kept with them, the schools of new messages, and the enrolments
    // the send removes.
    std::vector<std::string> authored;
    std::vector<std::pair<std::string, std::set<std::string>>> messageSchools;
    std::vector<Json> removedEnrolments;
    std::set<std::string> joiningPupils;
    // The rows of the body are moved into what is stored, not copied.
    for (Json& row : body) {
        if (!row.is_object())
            continue;
        std::string uuid = textOf(row, "uuid");
        // A row sent with no uuid it could be kept under is given one before it is judged, so that
        // what is kept beside it (its writer, a message's schools) is kept under the uuid it is
        // stored with.
        if (uuid.empty()) {
            uuid = madeUuid();
            row["uuid"] = uuid;
        }
        const std::size_t first = newUuids.find(uuid, uuidAt);
        DevWriteRules::Admission admission =
            rules.admission(table, row, first == DevNameIndex::kNone ? nullptr : &accepted.at(newRows[first].second));
        if (admission.refusal) {
            why = why ? why : admission.refusal;
            continue;
        }
        if (admission.keepsAuthor)
            authored.push_back(uuid);
        if (admission.messageSchools)
            messageSchools.emplace_back(uuid, std::move(*admission.messageSchools));
        if (admission.removedEnrolment)
            removedEnrolments.push_back(std::move(*admission.removedEnrolment));
        if (admission.joiningPupil)
            joiningPupils.insert(std::move(*admission.joiningPupil));
        rules.noteTaken(table, row, admission);
        if (admission.isNew && first == DevNameIndex::kNone) {
            newRows.emplace_back(std::move(uuid), accepted.size());
            newUuids.take(newRows.size() - 1, uuidAt);
        }
        accepted.push_back(DevWriteRules::storedForm(admission, std::move(row)));
    }
    if (why && accepted.empty())
        return json(403, refusal(*why));
    QByteArray answer = QByteArrayLiteral("{\"status\":\"ok\",\"data\":");
    storeRows(table, std::move(accepted), answer);
    for (const std::string& uuid : authored)
        rememberAuthor(table, uuid, *user);
    for (auto& [uuid, schools] : messageSchools)
        if (!DevRows::find(m_tables, DevRowSchools::kMessageSchools, uuid))
            m_writes.put(DevRowSchools::kMessageSchools, uuid, Json{{"ecoles", std::move(schools)}});
    for (Json& removed : removedEnrolments)
        keepRemovedEnrolment(std::move(removed));
    stampAnew(joiningPupils);
    if (const std::optional<std::string> failed = m_writes.commit())
        return json(500, refusal(*failed));
    answer += '}';
    return Answer{200, std::move(answer)};
}

// The pupil's version as the school last read it, under a stamp of its own: once its last
// enrolment there is removed, that school pulls its removal, and nothing newer.
void DevServer::keepRemovedEnrolment(Json removed)
{
    const std::string pupil = textOf(removed, "eleve_uuid");
    const std::string key = DevRowSchools::removedEnrolmentKey(pupil, textOf(removed, "ecole_uuid"));
    removed["sync"] = m_writes.nextStamp();
    if (const Json* version = DevRowSchools(m_tables, m_pupils).versionOf("dorvel_eleve", pupil))
        removed["eleve"] = *version;
    m_writes.put(DevRowSchools::kRemovedEnrolments, key, std::move(removed));
}

// The installations of the school a pupil joins may have their cursors past its row and photo
// (they applied its removal when it left, or it was another school's): stamped anew, both reach
// them, and every later version after them.
void DevServer::stampAnew(const std::set<std::string>& pupils)
{
    if (pupils.empty())
        return;
    const auto restamped = [&](const std::string& table, const std::string& uuid, const Json& row) {
        Json again = row;
        again["sync"] = m_writes.nextStamp();
        m_writes.put(table, uuid, std::move(again));
    };
    for (const std::string& pupil : pupils)
        if (const Json* row = DevRows::find(m_tables, "dorvel_eleve", pupil))
            restamped("dorvel_eleve", pupil, *row);
    for (const auto& [pupil, photo] : DevPupilPhotos(m_tables).photosOf(pupils))
        restamped(DevPupilPhotos::kTable, textOf(*photo, "uuid"), *photo);
}
