#include "dev_server.h"

#include "dev_answer_encoding.h"
#include "dev_json_reader.h"
#include "dev_server_answers.h"
#include "platform/core/json_member_bound.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <future>
#include <limits>

using namespace DevServerAnswers;

namespace {

const QStringList kPrefixes{QStringLiteral("/demo/dorvel"), QStringLiteral("/dorvel"), QStringLiteral("/demo/api"),
                            QStringLiteral("/api")};

Json withAction(Json row)
{
    row["action"] = "I";
    return row;
}

bool isUserPhoto(const QString& path)
{
    static const QRegularExpression userPhoto(QStringLiteral("^/utilisateur/[^/]+/photo$"));
    return userPhoto.match(path).hasMatch();
}

// Registration, its code and the public lists answer anyone; everything else needs a token.
bool isOpen(const QString& method, const QString& path)
{
    if (method == QLatin1String("GET"))
        return path == QLatin1String("/get_reference_data") || path == QLatin1String("/get_etd_data")
            || path == QLatin1String("/ecole/search");
    return method == QLatin1String("POST")
        && (path == QLatin1String("/utilisateur") || path == QLatin1String("/utilisateur/verify")
            || path == QLatin1String("/utilisateur/code_validation") || isUserPhoto(path));
}

// One line a request answered: its local date and time, method, path and query, and status.
void printAnswer(const LocalTestServer::Request& request, int status)
{
    std::printf("%s %s%s%s -> %d\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                qPrintable(request.method), qPrintable(' ' + request.path),
                request.query.isEmpty() ? "" : qPrintable('?' + request.query), status);
    std::fflush(stdout);
}

const char* const kNoRoleForTable = "Modification refusée : aucun de vos rôles ne permet de modifier ces lignes.";

// The largest bodies of the protocol are the photos of a statistics sheet (three pictures, or a
// deleted sheet sent back with its pictures as lists of bytes).
constexpr std::size_t kMaxBodyBytes = 40u * 1024 * 1024;

constexpr std::size_t kMaxRegistrationPhotoBytes = 16u * 1024 * 1024;

// A device sends its request's head at once and its body as fast as this machine carries it:
// a caller slower than this holds a worker thread no longer.
constexpr std::chrono::milliseconds kHeadReadLimit{3000};

constexpr std::chrono::milliseconds kBodyReadLimit{15000};

// A device's request has its line and a dozen headers, its token the longest of them: a head of
// more is refused as it comes, before it is kept.
constexpr std::size_t kMaxHeadLines = 100;

constexpr std::size_t kMaxHeadBytes = 64 * 1024;

// A chunk's size line holds a few digits and seldom an extension: one that never ends would
// otherwise be kept whole, uncounted by the head's bound and the body's.
constexpr std::size_t kMaxChunkLineBytes = 4 * 1024;

// The most rows one installation means at once on each route: its own account (and on a new
// server those of the members it pulled), the schools it created, the requests it approves or
// refuses, a whole school's pupils or marks entered offline, the statistics of the sheets it
// sends. Pull questions name at most the tables of a role, the levels and fees of its schools.
constexpr std::size_t kMaxAccountsPerSend = 100;

constexpr std::size_t kMaxSchoolsPerSend = 100;

constexpr std::size_t kMaxAssignmentsPerSend = 5000;

constexpr std::size_t kMaxBulkRows = 20000;

constexpr std::size_t kMaxTablesAsked = 100;

constexpr std::size_t kMaxLevelsAsked = 50000;

// A path without its mode prefix.
QString routePath(const QString& path)
{
    for (const QString& prefix : kPrefixes)
        if (path.startsWith(prefix + QLatin1Char('/')))
            return path.mid(prefix.size());
    return path;
}

std::size_t bodyLimitOf(const QString& method, const QString& path)
{
    if (!isOpen(method, path))
        return kMaxBodyBytes;
    return isUserPhoto(path) ? kMaxRegistrationPhotoBytes : kMaxOpenBodyBytes;
}

Answer tooLarge(std::size_t limit)
{
    return refused(413, "Requête trop volumineuse : " + std::to_string(limit / (1024 * 1024)) + " Mio au plus à cette adresse.");
}

// The list a route's body holds, and the most elements it takes.
struct RowList {
    const char* key;
    std::size_t most;
};

std::optional<RowList> rowListOf(const QString& method, const QString& path, bool withToken)
{
    static const QRegularExpression bulkPath(QStringLiteral("^/[a-z-]+/bulk$"));
    if (method != QLatin1String("POST"))
        return std::nullopt;
    if (path == QLatin1String("/utilisateur"))
        return RowList{"utilisateurs", withToken ? kMaxAccountsPerSend : 1};
    if (path == QLatin1String("/ecole"))
        return RowList{"ecoles", kMaxSchoolsPerSend};
    if (path == QLatin1String("/affectation"))
        return RowList{"affectations", kMaxAssignmentsPerSend};
    if (path == QLatin1String("/sync/tables"))
        return RowList{"tables", kMaxTablesAsked};
    if (path == QLatin1String("/message/sync"))
        return RowList{"niveau_uuid", kMaxLevelsAsked};
    if (path == QLatin1String("/cout-frais/sync"))
        return RowList{"frais_uuid", kMaxLevelsAsked};
    if (bulkPath.match(path).hasMatch())
        return RowList{"", kMaxBulkRows};
    return std::nullopt;
}

Answer tooManyRows(std::size_t most)
{
    return refused(413, "Requête trop volumineuse : sa liste compte " + std::to_string(most) + " éléments au plus à cette adresse.");
}

// A body refused for what its reading met; a text that is no JSON is left to its route.
std::optional<Answer> refusalOfBody(DevJsonReader::Fault fault, std::size_t mostRows, bool registration)
{
    switch (fault) {
    case DevJsonReader::Fault::tooDeep:
        return refused(400, "Corps JSON trop imbriqué.");
    case DevJsonReader::Fault::tooWide:
        // Parsed as it is, a far wider object would hold the request's thread for the square of its size.
        return refused(400, "Corps JSON refusé : un objet y a plus de " + std::to_string(JsonMemberBound::kMaxMembers) + " membres.");
    case DevJsonReader::Fault::tooManyRows:
        return registration ? refused(400, "Une inscription ne porte que sur un seul compte.") : tooManyRows(mostRows);
    case DevJsonReader::Fault::none:
    case DevJsonReader::Fault::notJson:
        break;
    }
    return std::nullopt;
}

// A request that announces a body where its route takes none.
bool bringsBody(const LocalTestServer::Request& request)
{
    return request.header("Content-Length").trimmed().toULongLong() > 0 || request.hasHeader("Transfer-Encoding")
        || request.hasHeader("Content-Encoding");
}

// One length, written in digits: with two, or one that is no number, where the body ends would
// be guesswork.
std::optional<Answer> refusedLength(const LocalTestServer::Request& request)
{
    int lengths = 0;
    for (const auto& [name, value] : request.headers) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray digits = value.trimmed();
        if (++lengths > 1 || digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; }))
            return refused(400, "Requête refusée : la longueur du corps doit être annoncée une fois, en chiffres.");
    }
    return std::nullopt;
}

} // namespace

DevServer::DevServer(QString validationCode, DevStore* store)
    : m_code(std::move(validationCode)), m_store(store), m_writes(m_tables, m_lastStamp, store, &m_pupils)
{
    if (!m_store)
        return;
    // The stored rows are read while the port opens: the requests wait for them under the lock,
    // and a large file does not keep the port shut. The lock is held before the constructor ends,
    // so that no request comes before them.
    std::promise<void> locked;
    std::future<void> held = locked.get_future();
    m_loading = std::thread([this, &locked] {
        QMutexLocker lock(&m_mutex);
        locked.set_value();
        readStoredRows();
    });
    held.wait();
}

DevServer::~DevServer()
{
    if (m_loading.joinable())
        m_loading.join();
}

void DevServer::readStoredRows()
{
    m_store->forEachRow([this](const std::string& table, const std::string& uuid, Json row) {
        m_lastStamp = std::max(m_lastStamp, integerOf(row.value("sync", Json())));
        m_tables[table][uuid] = std::move(row);
    });
    m_lastStamp = std::max(m_lastStamp, m_store->lastStamp());
    m_pupils = DevPupilIndex(m_tables);
}

void DevServer::holdForExit()
{
    m_mutex.lock();
}

void DevServer::install(LocalTestServer& server)
{
    server.setRecording(false);
    server.setMaxBodyBytes(kMaxBodyBytes);
    // Counted as it comes, a compressed body as it inflates.
    server.setBodyLimit([](const LocalTestServer::Request& request) {
        const std::size_t limit = bodyLimitOf(request.method, routePath(request.path));
        return LocalTestServer::BodyLimit{limit, tooLarge(limit)};
    });
    server.setRequestReadLimits(kHeadReadLimit, kBodyReadLimit);
    server.setHeadBound(kMaxHeadLines, kMaxHeadBytes,
                        refused(431, "Requête refusée : ses en-têtes dépassent " + std::to_string(kMaxHeadLines) + " lignes ou "
                                         + std::to_string(kMaxHeadBytes / 1024) + " Kio."),
                        kMaxChunkLineBytes);
    server.setUnreadableBody(refused(400, "Requête refusée : son corps ne se lit pas jusqu’au bout (morceaux mal formés, ligne de "
                                              "morceau de plus de " + std::to_string(kMaxChunkLineBytes / 1024)
                                              + " Kio, ou compression invalide)."));
    server.setHeadersCheck([this](const LocalTestServer::Request& request) { return refusedBeforeBody(request); });
    // Whatever answered it: the headers check, the reading of the body, or the routes.
    server.setAnswerLog(printAnswer);
    server.setFallback([this](const LocalTestServer::Request& request) { return DevAnswerEncoding::encoded(request, respond(request)); });
}

std::optional<Answer> DevServer::refusedBeforeBody(const LocalTestServer::Request& request) const
{
    static const QRegularExpression photoPath(QStringLiteral("^/(utilisateur|ecole|eleve)/([^/]+)/photo$"));
    static const QRegularExpression bulkPath(QStringLiteral("^/([a-z-]+)/bulk$"));
    if (std::optional<Answer> refusedAnswer = refusedLength(request))
        return refusedAnswer;
    const QString path = routePath(request.path);
    const std::size_t limit = bodyLimitOf(request.method, path);
    if (request.header("Content-Length").trimmed().toULongLong() > limit)
        return tooLarge(limit);
    // Only the POST routes take a body: any other would be read whole, inflated, unbounded.
    if (request.method != QLatin1String("POST") && bringsBody(request))
        return refused(400, "Requête refusée : cette adresse ne prend pas de corps.");
    if (request.method != QLatin1String("POST") && isOpen(request.method, path))
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user && !isOpen(request.method, path))
        return json(401, refusal(kUnknownToken));
    if (const auto match = photoPath.match(path); match.hasMatch() && request.method == QLatin1String("POST"))
        return refusedPhoto(match.captured(1), match.captured(2).toStdString(), user);
    // A caller no role lets write the table anywhere has its rows refused before they are read.
    if (const auto match = bulkPath.match(path); match.hasMatch() && user) {
        const std::string table = "dorvel_" + match.captured(1).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
        if (DevRowSchools::isSchoolTable(table) && !rulesFor(*user).writesSomewhere(table))
            return json(403, refusal(kNoRoleForTable));
    }
    return std::nullopt;
}

Answer DevServer::respond(const LocalTestServer::Request& request)
{
    return route(request.method, routePath(request.path), request);
}

Answer DevServer::route(const QString& method, const QString& path, const LocalTestServer::Request& request)
{
    static const QRegularExpression photoPath(QStringLiteral("^/(utilisateur|ecole|eleve)/([^/]+)/photo$"));
    static const QRegularExpression bulkPath(QStringLiteral("^/([a-z-]+)/bulk$"));
    static const QRegularExpression mediaPath(QStringLiteral("^/salle/[^/]+/media$"));
    static const QRegularExpression elevePhotosPath(QStringLiteral("^/ecole/([^/]+)/photos-eleves/sync$"));
    static const QRegularExpression draftPath(QStringLiteral("^/info-ecole/brouillons/([^/]+)/(photos|commit)$"));
    bool withToken = false;
    {
        QMutexLocker lock(&m_mutex);
        withToken = requester(request).has_value();
    }
    if (!isOpen(method, path) && !withToken)
        return json(401, refusal(kUnknownToken));
    const bool multipart = request.header("Content-Type").startsWith("multipart/");
    Json body;
    if (!multipart) {
        const std::optional<RowList> list = rowListOf(method, path, withToken);
        DevJsonReader::Body read = DevJsonReader::readBody(
            request.body.cbegin(), request.body.cend(),
            DevJsonReader::BodyBounds{list ? list->key : std::string(),
                                      list ? list->most : std::numeric_limits<std::size_t>::max(), DevJsonReader::kMaxBodyDepth});
        // Open to anyone, a registration is one account.
        const bool registration = path == QLatin1String("/utilisateur") && !withToken;
        if (std::optional<Answer> refusedAnswer = refusalOfBody(read.fault, list ? list->most : 0, registration))
            return *refusedAnswer;
        // Moved out, not copied: a body may hold megabytes of rows.
        if (read.fault == DevJsonReader::Fault::none)
            body = std::move(read.value);
    }

    if (method == QLatin1String("GET")) {
        if (path == QLatin1String("/get_reference_data"))
            return ok(referenceData());
        if (path == QLatin1String("/get_etd_data"))
            return ok(etdData());
        if (path == QLatin1String("/affectation/ecole/sync"))
            return affectationsOfSchool(request);
        if (path == QLatin1String("/affectation"))
            return pendingAffectation(request);
        if (path == QLatin1String("/ecole/search"))
            return searchEcoles(request);
        if (path == QLatin1String("/eleve/search"))
            return searchEleves(request);
        // No device sends the files of lesson media.
        if (mediaPath.match(path).hasMatch())
            return ok(Json::array());
        if (const auto match = elevePhotosPath.match(path); match.hasMatch())
            return pupilPhotos(request, match.captured(1).toStdString());
        if (const auto match = photoPath.match(path); match.hasMatch() && match.captured(1) == QLatin1String("eleve"))
            return pupilPhotoBytes(request, match.captured(2).toStdString());
    }
    if (method == QLatin1String("POST")) {
        if (path == QLatin1String("/utilisateur/verify"))
            return verify(body);
        if (path == QLatin1String("/utilisateur/code_validation"))
            return json(200, Json{{"status", "ok"}, {"message", "Code envoyé."}});
        if (path == QLatin1String("/utilisateur"))
            return pushOne(request, "dorvel_utilisateur", "utilisateurs", body);
        if (path == QLatin1String("/ecole"))
            return pushOne(request, "dorvel_ecole", "ecoles", body);
        if (path == QLatin1String("/affectation"))
            return pushOne(request, "dorvel_affectation", "affectations", body);
        if (path == QLatin1String("/sync/tables"))
            return syncTables(request, body);
        if (path == QLatin1String("/cout-frais/sync"))
            return coutFrais(request, body);
        if (path == QLatin1String("/message/sync"))
            return messages(request, body);
        if (const auto match = photoPath.match(path); match.hasMatch())
            return photo(match.captured(1), match.captured(2).toStdString(), request);
        if (path == QLatin1String("/info-ecole/brouillons"))
            return brouillon(request, body);
        if (const auto match = draftPath.match(path); match.hasMatch()) {
            const std::string draft = match.captured(1).toStdString();
            return match.captured(2) == QLatin1String("photos") ? photosBrouillon(draft, request)
                                                                 : commitBrouillon(request, draft);
        }
        if (path == QLatin1String("/info-ecole/bulk"))
            return statistiquesBulk(request, "info_ecole", body);
        if (path == QLatin1String("/statistiques-ecole/bulk"))
            return statistiquesBulk(request, "statistiques_ecole", body);
        if (path == QLatin1String("/statistiques-ecole-personnel/bulk"))
            return statistiquesBulk(request, "statistiques_ecole_personnel", body);
        if (path == QLatin1String("/info-ecole/sync"))
            return fichesSync(body);
        if (path == QLatin1String("/statistiques-ecole/sync"))
            return statistiquesSync("statistiques_ecole", body);
        if (path == QLatin1String("/statistiques-ecole-personnel/sync"))
            return statistiquesSync("statistiques_ecole_personnel", body);
        if (const auto match = bulkPath.match(path); match.hasMatch())
            return bulk(request, match.captured(1), std::move(body));
    }
    return json(404, Json{{"detail", "Not Found"}});
}

DevServer::KeptRow DevServer::keep(const std::string& table, Json row)
{
    // A real server keeps credentials apart; this one does not keep them at all.
    row.erase("code_validation");
    row.erase("mot_de_passe");
    KeptRow kept{textOf(row, "uuid"), Json(), m_writes.nextStamp()};
    if (kept.uuid.empty()) {
        kept.uuid = madeUuid();
        row["uuid"] = kept.uuid;
    }
    row["sync"] = kept.stamp;
    m_removals.forget(table, kept.uuid);
    if (const auto id = row.find("id"); id != row.end())
        kept.id = *id;
    m_writes.put(table, kept.uuid, std::move(row));
    return kept;
}

Json DevServer::storeRow(const std::string& table, Json row)
{
    KeptRow kept = keep(table, std::move(row));
    // Built member by member: a brace list copies each of its values once more.
    Json answer(Json::value_t::object);
    Json::object_t& members = answer.get_ref<Json::object_t&>();
    members.reserve(4);
    members.emplace("uuid", std::move(kept.uuid));
    members.emplace("id", std::move(kept.id));
    members.emplace("sync", kept.stamp);
    members.emplace("new_sync", kept.stamp);
    return answer;
}

Answer DevServer::committed(Answer answer)
{
    if (const std::optional<std::string> why = m_writes.commit())
        return json(500, refusal(*why));
    return answer;
}

Json DevServer::rowsAfter(const std::string& table, qint64 stamp, const std::function<bool(const Json&)>& keep) const
{
    return rowsAfter(table, stamp, keep, keep);
}

Json DevServer::rowsAfter(const std::string& table, qint64 stamp, const std::function<bool(const Json&)>& keepHeld,
                          const std::function<bool(const Json&)>& keepRemoved) const
{
    Json rows = Json::array();
    if (const auto found = m_tables.find(table); found != m_tables.end())
        for (const auto& [uuid, row] : found->second)
            if (integerOf(row.value("sync", Json())) > stamp && keepHeld(row))
                rows.push_back(withAction(row));
    // Those of a table that holds no row any more too.
    DevRemovals::appendAfter(rows, m_tables, table, stamp, keepRemoved);
    return rows;
}

// Who first sent a school (its creator), a message, or a row its writer does not pull (its writer).
void DevServer::rememberAuthor(const std::string& table, const std::string& uuid, const std::string& user)
{
    const std::string key = DevWriteRules::authorKey(table, uuid);
    Rows& authors = m_tables[DevWriteRules::kAuthors];
    if (uuid.empty() || authors.count(key))
        return;
    m_writes.put(DevWriteRules::kAuthors, key, Json{{"utilisateur_uuid", user}});
}

DevWriteRules DevServer::rulesFor(const std::string& user) const
{
    static const Json droits = referenceData()["dorvel_droit"];
    return DevWriteRules(m_tables, m_pupils, droits, user, sampleEcoleUuids());
}

std::optional<std::string> DevServer::requester(const LocalTestServer::Request& request) const
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    const auto tokens = m_tables.find(kTokens);
    if (tokens == m_tables.end())
        return std::nullopt;
    const auto found = tokens->second.find(tokenKey(header.mid(7).trimmed()));
    if (found == tokens->second.end())
        return std::nullopt;
    return textOf(found->second, "utilisateur_uuid");
}

DevServer::Scope DevServer::scopeOf(const std::string& user, const std::string& school) const
{
    static const Json droits = referenceData()["dorvel_droit"];
    return Scope(m_tables, droits, user, school);
}

std::map<std::string, DevServer::Scope> DevServer::scopesOf(const std::string& user) const
{
    static const Json droits = referenceData()["dorvel_droit"];
    return Scope::bySchool(m_tables, droits, user);
}

const DevServer::Scope& DevServer::scopeIn(std::map<std::string, Scope>& known, const std::string& user,
                                           const std::string& school) const
{
    auto found = known.find(school);
    if (found == known.end())
        found = known.emplace(school, scopeOf(user, school)).first;
    return found->second;
}

std::set<std::string> DevServer::uuidsWhere(const std::string& table, const char* column,
                                            const std::set<std::string>& values) const
{
    std::set<std::string> uuids;
    if (const auto rows = m_tables.find(table); rows != m_tables.end())
        for (const auto& [uuid, row] : rows->second)
            if (values.count(textOf(row, column)))
                uuids.insert(uuid);
    return uuids;
}
