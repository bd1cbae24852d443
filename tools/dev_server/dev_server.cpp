#include "dev_server.h"

#include "dev_answer_encoding.h"
#include "dev_json_reader.h"
#include "dev_pupil_photos.h"
#include "platform/core/json_member_bound.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <future>
#include <limits>
#include <unordered_map>

namespace {

using Json = DevServer::Json;
using Answer = LocalTestServer::Answer;

const QStringList kPrefixes{QStringLiteral("/demo/dorvel"), QStringLiteral("/dorvel"), QStringLiteral("/demo/api"),
                            QStringLiteral("/api")};

Answer json(int status, const Json& body)
{
    return Answer{status, QByteArray::fromStdString(body.dump())};
}

// Taken by value: the rows of a large answer are moved into it, not copied.
Answer ok(Json data)
{
    return json(200, Json{{"status", "ok"}, {"data", std::move(data)}});
}

Answer refused(int status, const std::string& message)
{
    return json(status, Json{{"status", "error"}, {"message", message}});
}

std::string stableUuid(const std::string& name)
{
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c9a52-3e0b-4f7e-9d4c-2a8e5b7d1c30}"));
    return QUuid::createUuidV5(space, QString::fromStdString(name)).toString(QUuid::WithoutBraces).toStdString();
}

using DevRows::integerOf;
using DevRows::textOf;

Json withAction(Json row)
{
    row["action"] = "I";
    return row;
}

// About the length of one row's answer in a bulk, its uuid and numbers included.
constexpr std::size_t kAnsweredBytesPerRow = 80;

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

// A value of a form-encoded query: "+" is a blank, then percent escapes.
QString formValue(const LocalTestServer::Request& request, const QString& key)
{
    for (const QString& pair : request.query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? pair : pair.left(equals);
        if (name != key)
            continue;
        QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return {};
}

// Names are found whatever their case and accents: "saint-eloi" finds "Saint-Éloi".
QString folded(const QString& text)
{
    QString bare;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    return bare.toCaseFolded();
}

// Letters, not code points: a combining accent, which the search ignores, adds none.
qsizetype letterCount(const QString& text)
{
    qsizetype letters = 0;
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetter(c))
            ++letters;
    return letters;
}

bool memberContains(const Json& row, const char* key, const QString& needle)
{
    return folded(QString::fromStdString(textOf(row, key))).contains(folded(needle));
}

const std::string kTokens = "_jetons";
// Statistics sheets sent as drafts, before their photos and their commit, with who sent them.
const std::string kDrafts = "_brouillons";
constexpr std::size_t kMaxDraftsPerUser = 4;
const std::set<std::string> kSheetPhotos{"photo_1", "photo_2", "photo_3"};

std::string tokenKey(const QByteArray& token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().toStdString();
}

Json refusal(const std::string& message)
{
    return Json{{"status", "error"}, {"message", message}};
}

const char* const kUnknownToken = "Session inconnue : identifiez-vous de nouveau (jeton absent ou expiré).";
const char* const kNoAssignment = "Accès refusé : aucune affectation approuvée dans cette école.";
const char* const kNotYourChild = "Accès refusé : cet élève n’est pas rattaché à votre compte.";
const char* const kNoTables = "Accès refusé : votre rôle dans cette école ne donne accès à aucune de ses tables.";
const char* const kMembersForManagers = "Accès refusé : seuls les administrateurs de l’école en voient les membres.";
const char* const kForeignSheet = "Modification refusée : cette fiche appartient à un autre utilisateur.";
const char* const kNotYourSheet = "Modification refusée : une fiche est envoyée au nom de l’utilisateur qui l’envoie.";
const char* const kNotYourSheetsStatistics =
    "Modification refusée : ces statistiques ne sont d’aucune fiche que vous ayez envoyée.";
const char* const kForeignDraft = "Modification refusée : ce brouillon appartient à un autre utilisateur.";
const char* const kNotYourAccount = "Modification refusée : ce compte ne change qu’à la demande de son titulaire.";
const char* const kNotVerified = "Code de validation incorrect.";
const char* const kNoRoleForTable = "Modification refusée : aucun de vos rôles ne permet de modifier ces lignes.";
const char* const kRowRefusedPhoto = "Modification refusée : cette photo n’est pas de votre ressort.";

// The largest bodies of the protocol are the photos of a statistics sheet (three pictures, or a
// deleted sheet sent back with its pictures as lists of bytes).
constexpr std::size_t kMaxBodyBytes = 40u * 1024 * 1024;
// What anyone may send without a token: a registration, its code, a public list's question are
// small; a registration's photo has a bound of its own.
constexpr std::size_t kMaxOpenBodyBytes = 1024 * 1024;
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
// A photo's text fields are a row's: as many and as large as an open route's body.
constexpr std::size_t kMaxPhotoFields = 64;
// The join wizard lists a few pupils to choose from; a search never lists a whole school.
constexpr std::size_t kMaxPupilMatches = 30;
constexpr qsizetype kMinPupilQuery = 2;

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

Answer notVerified()
{
    return json(200, Json{{"status", "ok"}, {"message", kNotVerified}, {"data", Json{{"verified", false}}}});
}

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

DevServer::DevServer(QString validationCode, DevStore* store)
    : m_code(std::move(validationCode)), m_store(store), m_writes(m_tables, m_lastStamp, store)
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
        kept.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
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

void DevServer::storeRows(const std::string& table, Json rows, QByteArray& answer)
{
    // The answer's list written as text, straight into the answer's bytes, as the rows are kept:
    // thousands of small objects built only to be written out, or the text copied once more,
    // cost more than the storing itself.
    answer += '[';
    if (!rows.is_array()) {
        answer += ']';
        return;
    }
    const qsizetype listStart = answer.size();
    answer.reserve(answer.size() + qsizetype(rows.size() * kAnsweredBytesPerRow));
    m_writes.reserve(rows.size());
    const auto member = [&](const char* name, const Json& value) {
        answer += name;
        answer += value.dump();
    };
    const auto number = [&](const char* name, qint64 value) {
        answer += name;
        char digits[24];
        answer.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    };
    for (Json& row : rows) {
        if (!row.is_object())
            continue;
        const qint64 id = integerOf(row.value("id", Json()));
        const qint64 sync = integerOf(row.value("sync", Json()));
        if (answer.size() > listStart)
            answer += ',';
        if (id < 0 && sync < 0) {
            // A deletion taken: answered with the negative pair so the device removes its row.
            std::string uuid = textOf(row, "uuid");
            m_removals.remove(table, uuid);
            member("{\"uuid\":", Json(std::move(uuid)));
            number(",\"id\":", id);
            number(",\"sync\":", sync);
            answer += '}';
            continue;
        }
        KeptRow kept = keep(table, std::move(row));
        member("{\"uuid\":", Json(std::move(kept.uuid)));
        member(",\"id\":", kept.id);
        number(",\"sync\":", kept.stamp);
        number(",\"new_sync\":", kept.stamp);
        answer += '}';
    }
    answer += ']';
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

Answer DevServer::pushOne(const LocalTestServer::Request& request, const std::string& table,
                          const std::string& payloadKey, const Json& body)
{
    if (!body.is_object())
        return refused(400, "Corps JSON attendu.");
    const bool list = body.contains(payloadKey);
    const Json rows = list ? body[payloadKey] : Json::array({body});
    if (!rows.is_array())
        return refused(400, "Liste de lignes attendue.");
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    // Open to anyone, a registration is one account.
    if (table == "dorvel_utilisateur" && !user && rows.size() != 1)
        return refused(400, "Une inscription ne porte que sur un seul compte.");
    // Read once for the whole send: every row is judged on what the server held before it.
    const std::optional<DevWriteRules> rules = user ? std::optional<DevWriteRules>(rulesFor(*user)) : std::nullopt;
    Json accepted = Json::array();
    std::optional<Answer> refusedAnswer;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        std::variant<Json, Answer> outcome = admitted(user, rules, table, row);
        if (const Answer* answer = std::get_if<Answer>(&outcome)) {
            if (!refusedAnswer)
                refusedAnswer = *answer;
            continue;
        }
        accepted.push_back(std::get<Json>(std::move(outcome)));
    }
    // A refused row is left out of the answer, so that its device keeps it waiting; a send refused
    // whole stores nothing.
    if (refusedAnswer && accepted.empty())
        return *refusedAnswer;
    Json answered = Json::array();
    for (const Json& row : accepted) {
        const Json* held = DevRows::find(m_tables, table, textOf(row, "uuid"));
        const bool first = !held;
        // Read before the row is replaced: refusing a request never approved revokes nothing.
        const bool wasGrant = DevWriteRules::isGrant(held);
        answered.push_back(storeRow(table, row));
        if (table == "dorvel_ecole" && first && user)
            rememberAuthor(table, textOf(answered.back(), "uuid"), *user);
        if (table == "dorvel_affectation")
            if (std::optional<Json> revocation = DevWriteRules::revocationOf(row, user.value_or(std::string()), wasGrant))
                m_writes.put(DevWriteRules::kRevocations,
                             DevWriteRules::revocationKey(textOf(*revocation, "utilisateur_uuid"), textOf(*revocation, "ecole_uuid")),
                             std::move(*revocation));
    }
    if (list)
        return committed(ok(answered));
    return committed(ok(answered.empty() ? Json::object() : answered.at(0)));
}

std::variant<DevServer::Json, Answer> DevServer::admitted(const std::optional<std::string>& user,
                                                          const std::optional<DevWriteRules>& rulesOfUser,
                                                          const std::string& table, const Json& row) const
{
    if (std::optional<std::string> why = DevRows::refusalOfValues(row))
        return json(403, refusal(*why));
    if (table == "dorvel_utilisateur") {
        // Registration is open; an account once verified changes at its owner's hands only.
        const std::string uuid = textOf(row, "uuid");
        if ((user && *user == uuid) || !everVerified(uuid))
            return row;
        return user ? json(403, refusal(kNotYourAccount)) : json(401, refusal(kUnknownToken));
    }
    if (!user || !rulesOfUser)
        return json(401, refusal(kUnknownToken));
    const DevWriteRules& rules = *rulesOfUser;
    if (table == "dorvel_ecole") {
        if (const std::optional<std::string> why = rules.refusalOfSchool(row))
            return json(403, refusal(*why));
        return row;
    }
    std::variant<Json, std::string> assignment = rules.admittedAssignment(row);
    if (const std::string* why = std::get_if<std::string>(&assignment))
        return json(403, refusal(*why));
    return std::get<Json>(std::move(assignment));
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

bool DevServer::everVerified(const std::string& user) const
{
    if (const auto tokens = m_tables.find(kTokens); tokens != m_tables.end())
        for (const auto& [key, owner] : tokens->second)
            if (textOf(owner, "utilisateur_uuid") == user)
                return true;
    return false;
}

// The telephone an account was registered with, or first verified with when its row has not come.
std::optional<std::string> DevServer::telephoneOf(const std::string& user) const
{
    if (const Json* row = DevRows::find(m_tables, "dorvel_utilisateur", user))
        return textOf(*row, "telephone");
    if (const auto tokens = m_tables.find(kTokens); tokens != m_tables.end())
        for (const auto& [key, owner] : tokens->second)
            if (textOf(owner, "utilisateur_uuid") == user && owner.contains("telephone"))
                return textOf(owner, "telephone");
    return std::nullopt;
}

bool DevServer::namesUser(const std::string& user) const
{
    for (const char* table : {"dorvel_affectation", "info_ecole"})
        if (const auto rows = m_tables.find(table); rows != m_tables.end())
            for (const auto& [uuid, row] : rows->second)
                if (textOf(row, "utilisateur_uuid") == user)
                    return true;
    return false;
}

DevWriteRules DevServer::rulesFor(const std::string& user) const
{
    static const Json droits = referenceData()["dorvel_droit"];
    return DevWriteRules(m_tables, droits, user, sampleEcoleUuids());
}

Answer DevServer::verify(const Json& body)
{
    if (!body.is_object() || textOf(body, "telephone").empty() || textOf(body, "uuid").empty())
        return refused(400, "Téléphone et identifiant requis.");
    if (QString::fromStdString(textOf(body, "code_validation")) != m_code)
        return notVerified();
    const std::string user = textOf(body, "uuid");
    const QString telephone = QString::fromStdString(textOf(body, "telephone")).trimmed();
    const QByteArray token = "dev-"
        + QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex();
    // Only the token's hash is kept, so that the file of rows holds no usable credential.
    const Json owner{{"utilisateur_uuid", user}, {"telephone", telephone.toStdString()}};
    QMutexLocker lock(&m_mutex);
    // A token only for the telephone the account was registered with. An account whose row has
    // not come yet gets one while no row of the server names it, and keeps that telephone.
    const std::optional<std::string> registered = telephoneOf(user);
    if (registered ? QString::fromStdString(*registered).trimmed() != telephone : namesUser(user))
        return notVerified();
    m_writes.put(kTokens, tokenKey(token), owner);
    return committed(ok(Json{{"verified", true}, {"token", token.toStdString()}}));
}

Answer DevServer::photo(const QString& owner, const std::string& ownerUuid, const LocalTestServer::Request& request)
{
    // Kept with the rows: bounded as a row of an open route is.
    std::size_t fields = 0;
    std::size_t fieldBytes = 0;
    for (const LocalTestServer::Part& part : request.parts)
        if (part.filename.isEmpty()) {
            ++fields;
            fieldBytes += std::size_t(part.name.size() + part.content.size());
        }
    if (fields > kMaxPhotoFields || fieldBytes > kMaxOpenBodyBytes)
        return refused(413, "Requête trop volumineuse : " + std::to_string(kMaxPhotoFields) + " champs texte de "
                                + std::to_string(kMaxOpenBodyBytes / (1024 * 1024)) + " Mio en tout au plus avec une photo.");
    Json row = Json::object();
    for (const LocalTestServer::Part& part : request.parts)
        if (part.filename.isEmpty()) {
            // Kept as text beside the rows: a field that is no text would stop the file's writing.
            if (!part.content.isValidUtf8())
                return refused(400, "Champ « " + part.name.toStdString() + " » illisible : texte UTF-8 attendu.");
            row[part.name.toStdString()] = part.content.toStdString();
        }
    if (!request.part(QStringLiteral("photo")))
        return refused(400, "Fichier photo manquant.");
    row.erase("sync");
    // The address says whose photo it is.
    const std::string ownerField = owner.toStdString() + "_uuid";
    row[ownerField] = ownerUuid;
    const std::string table = "photo_" + owner.toStdString();
    // A pupil's photo goes back to the school's other devices: its bytes are kept.
    const bool pupil = owner == QLatin1String("eleve");
    if (pupil)
        DevPupilPhotos::keepBytes(row, request.part(QStringLiteral("photo"))->content);
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (const std::optional<Answer> refusedAnswer = refusedPhoto(owner, ownerUuid, user))
        return *refusedAnswer;
    // A pupil has one photo: one sent under another uuid than the server gave replaces it.
    if (pupil)
        if (const Json* held = DevPupilPhotos(m_tables).photoOf(ownerUuid))
            row["uuid"] = textOf(*held, "uuid");
    if (const Json* stored = DevRows::find(m_tables, table, textOf(row, "uuid")))
        if (textOf(*stored, ownerField.c_str()) != ownerUuid)
            return user ? json(403, refusal(kRowRefusedPhoto)) : json(401, refusal(kUnknownToken));
    // An account has one photo: the one sent replaces those it had.
    if (owner == QLatin1String("utilisateur"))
        for (const std::string& earlier : uuidsWhere(table, ownerField.c_str(), {ownerUuid}))
            if (earlier != textOf(row, "uuid"))
                m_writes.erase(table, earlier);
    row["id"] = row.contains("id") ? integerOf(row["id"]) : m_lastStamp + 1;
    const Json stored = storeRow(table, row);
    if (pupil)
        for (const std::string& extra : DevPupilPhotos(m_tables).uuidsOf(ownerUuid))
            if (extra != textOf(stored, "uuid"))
                m_writes.erase(table, extra);
    return committed(ok(stored));
}

// Judged from the address and the token alone, so that a photo nobody may send is refused before
// its bytes are read: only for an account, a school or a pupil the server holds, by whoever may
// change it (an account is open to its photo until it is verified).
std::optional<Answer> DevServer::refusedPhoto(const QString& owner, const std::string& ownerUuid,
                                              const std::optional<std::string>& user) const
{
    const std::string table = owner == QLatin1String("utilisateur") ? "dorvel_utilisateur" : "dorvel_" + owner.toStdString();
    const bool held = DevRows::find(m_tables, table, ownerUuid) || (owner == QLatin1String("ecole") && sampleEcoleUuids().count(ownerUuid));
    if (!held)
        return refused(404, "Photo refusée : cette fiche n’est pas encore enregistrée sur le serveur.");
    bool allowed = false;
    if (owner == QLatin1String("utilisateur"))
        allowed = (user && *user == ownerUuid) || !everVerified(ownerUuid);
    else if (user && owner == QLatin1String("ecole"))
        allowed = !rulesFor(*user).refusalOfSchool(Json{{"uuid", ownerUuid}});
    else if (user && owner == QLatin1String("eleve"))
        allowed = rulesFor(*user).mayWritePupil(ownerUuid);
    if (allowed)
        return std::nullopt;
    return user ? json(403, refusal(kRowRefusedPhoto)) : json(401, refusal(kUnknownToken));
}

std::optional<std::set<std::string>> DevServer::visiblePupils(const std::string& user, const std::string& school) const
{
    const Scope scope = scopeOf(user, school);
    if (!scope.member)
        return std::nullopt;
    std::set<std::string> pupils = studentsOf(school);
    if (!scope.staff)
        std::erase_if(pupils, [&](const std::string& pupil) { return !scope.children.count(pupil); });
    return pupils;
}

Answer DevServer::pupilPhotos(const LocalTestServer::Request& request, const std::string& school) const
{
    const qint64 stamp = request.queryValue(QStringLiteral("sync")).toLongLong();
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    const std::optional<std::set<std::string>> pupils = visiblePupils(*user, school);
    if (!pupils)
        return json(403, refusal(kNoAssignment));
    return ok(DevPupilPhotos(m_tables).itemsAfter(stamp, *pupils));
}

Answer DevServer::pupilPhotoBytes(const LocalTestServer::Request& request, const std::string& pupil) const
{
    QMutexLocker lock(&m_mutex);
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    // Seen by whoever sees the pupil in one of the schools it is enrolled in: the staff of the
    // school, or a family whose grant there names it. The caller's schools are read once,
    // however many times the pupil is enrolled.
    const std::map<std::string, Scope> scopes = scopesOf(*user);
    bool visible = false;
    if (const auto enrolments = m_tables.find("dorvel_eleve_salle_annee"); enrolments != m_tables.end())
        for (const auto& [uuid, enrolment] : enrolments->second) {
            if (visible || textOf(enrolment, "eleve_uuid") != pupil || integerOf(enrolment.value("id", Json())) < 0)
                continue;
            const auto scope = scopes.find(textOf(enrolment, "ecole_uuid"));
            visible = scope != scopes.end() && (scope->second.staff || scope->second.children.count(pupil) > 0);
        }
    if (!visible)
        return json(403, refusal(kNotYourChild));
    const Json* photo = DevPupilPhotos(m_tables).photoOf(pupil);
    if (!photo)
        return refused(404, "Aucune photo pour cet élève.");
    return Answer{200, DevPupilPhotos::bytesOf(*photo), QByteArrayLiteral("image/jpeg")};
}

Answer DevServer::affectationsOfSchool(const LocalTestServer::Request& request) const
{
    const std::string school = request.queryValue(QStringLiteral("ecole_uuid")).toStdString();
    const qint64 stamp = request.queryValue(QStringLiteral("sync")).toLongLong();
    QMutexLocker lock(&m_mutex);
    // The members of a school, their telephones among them, are for its staff only.
    const std::optional<std::string> user = requester(request);
    if (!user)
        return json(401, refusal(kUnknownToken));
    if (!scopeOf(*user, school).manager)
        return json(403, refusal(kMembersForManagers));
    const Json affectations =
        rowsAfter("dorvel_affectation", stamp, [&](const Json& row) { return textOf(row, "ecole_uuid") == school; });
    std::set<std::string> members;
    for (const Json& affectation : affectations)
        members.insert(textOf(affectation, "utilisateur_uuid"));
    const Json users =
        rowsAfter("dorvel_utilisateur", 0, [&](const Json& row) { return members.count(textOf(row, "uuid")) > 0; });
    return ok(Json{{"utilisateurs", users}, {"affectations", affectations}});
}

Answer DevServer::pendingAffectation(const LocalTestServer::Request& request) const
{
    const std::string school = request.queryValue(QStringLiteral("ecole_uuid")).toStdString();
    const std::string user = request.queryValue(QStringLiteral("utilisateur_uuid")).toStdString();
    const qint64 stamp = request.queryValue(QStringLiteral("sync")).toLongLong();
    QMutexLocker lock(&m_mutex);
    // A user follows only requests of his own.
    const std::optional<std::string> asking = requester(request);
    if (!asking)
        return json(401, refusal(kUnknownToken));
    if (*asking != user)
        return json(403, refusal("Accès refusé : cette demande n’est pas la vôtre."));
    return ok(ownAssignments(stamp, school, user));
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
    const DevRowSchools schools(m_tables);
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
    const DevRowSchools schools(m_tables);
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
    const DevRowSchools schools(m_tables);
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
    const DevWriteRules rules = rulesFor(*user);
    // Each row is judged on what the server held before the send, a uuid new to it on the first
    // version the send brings. A refused row is left out of the answer, so that its device keeps
    // it waiting; a send refused whole stores nothing.
    Json accepted = Json::array();
    accepted.get_ref<Json::array_t&>().reserve(body.size());
    std::optional<std::string> why;
    // The place among the accepted rows of the first version of each new uuid.
    std::unordered_map<std::string, std::size_t> firstOfNew;
    // New rows whose writer is kept with them, the schools of new messages, and the enrolments
    // the send removes.
    std::vector<std::string> authored;
    std::vector<std::pair<std::string, std::set<std::string>>> messageSchools;
    std::vector<Json> removedEnrolments;
    // The rows of the body are moved into what is stored, not copied.
    for (Json& row : body) {
        if (!row.is_object())
            continue;
        std::string uuid = textOf(row, "uuid");
        const auto first = firstOfNew.find(uuid);
        DevWriteRules::Admission admission =
            rules.admission(table, row, first == firstOfNew.end() ? nullptr : &accepted.at(first->second));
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
        if (admission.isNew && first == firstOfNew.end())
            firstOfNew.emplace(std::move(uuid), accepted.size());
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
    if (const Json* version = DevRowSchools(m_tables).versionOf("dorvel_eleve", pupil))
        removed["eleve"] = *version;
    m_writes.put(DevRowSchools::kRemovedEnrolments, key, std::move(removed));
}

Answer DevServer::searchEcoles(const LocalTestServer::Request& request) const
{
    const QString query = formValue(request, QStringLiteral("query")).trimmed();
    if (query.isEmpty())
        return refused(400, "Paramètre query requis.");
    Json found = Json::array();
    auto consider = [&](const Json& ecole) {
        if (memberContains(ecole, "nom", query) || memberContains(ecole, "sigle", query))
            found.push_back(ecole);
    };
    QMutexLocker lock(&m_mutex);
    for (const Json& ecole : sampleEcoles())
        consider(ecole);
    if (const auto stored = m_tables.find("dorvel_ecole"); stored != m_tables.end())
        for (const auto& [uuid, ecole] : stored->second)
            consider(ecole);
    return ok(found);
}

Answer DevServer::searchEleves(const LocalTestServer::Request& request) const
{
    const std::string ecole = formValue(request, QStringLiteral("ecole_uuid")).toStdString();
    const QString nom = formValue(request, QStringLiteral("nom_eleve")).trimmed();
    if (ecole.empty() || nom.isEmpty())
        return refused(400, "Paramètres ecole_uuid et nom_eleve requis.");
    if (letterCount(nom) < kMinPupilQuery)
        return refused(400, "Saisissez au moins deux lettres du nom de l’élève.");
    const Json classes = referenceData()["dorvel_classe"];
    auto className = [&](const std::string& classe) {
        for (const Json& row : classes)
            if (textOf(row, "uuid") == classe)
                return row.value("nom", Json());
        return Json();
    };
    Json found = Json::array();
    auto consider = [&](const Json& eleve, const Json& classe) {
        if (found.size() >= kMaxPupilMatches)
            return;
        if (memberContains(eleve, "nom", nom) || memberContains(eleve, "postnom", nom)
            || memberContains(eleve, "prenom", nom))
            found.push_back(Json{{"uuid", eleve.value("uuid", Json())},
                                 {"nom", eleve.value("nom", Json())},
                                 {"postnom", eleve.value("postnom", Json())},
                                 {"prenom", eleve.value("prenom", Json())},
                                 {"classe", classe}});
    };
    QMutexLocker lock(&m_mutex);
    for (const Json& eleve : sampleEleves())
        if (textOf(eleve, "ecole_uuid") == ecole)
            consider(eleve, eleve.value("classe", Json()));
    // Pushed pupils carry no school: their enrolments there tie them to it.
    std::map<std::string, Json> enrolled;
    if (const auto enrolments = m_tables.find("dorvel_eleve_salle_annee"); enrolments != m_tables.end())
        for (const auto& [uuid, enrolment] : enrolments->second)
            if (textOf(enrolment, "ecole_uuid") == ecole && integerOf(enrolment.value("id", Json())) >= 0)
                enrolled[textOf(enrolment, "eleve_uuid")] = className(textOf(enrolment, "classe_uuid"));
    if (const auto stored = m_tables.find("dorvel_eleve"); stored != m_tables.end())
        for (const auto& [uuid, classe] : enrolled)
            if (const auto eleve = stored->second.find(uuid); eleve != stored->second.end())
                consider(eleve->second, classe);
    return ok(found);
}

std::optional<std::string> DevServer::ownerOfSheet(const std::string& sheet) const
{
    // A removed sheet stays its owner's: its uuid is taken again by that owner alone.
    const Json* found = DevRowSchools(m_tables).versionOf("info_ecole", sheet);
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
            if (const Json* stored = DevRowSchools(m_tables).versionOf(table, textOf(row, "uuid")))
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

Json DevServer::sampleEcoles()
{
    auto ecole = [](qint64 id, const char* nom, const char* sigle, const char* adresse, const char* devise) {
        return Json{{"uuid", stableUuid("sample_ecole" + std::to_string(id))},
                    {"id", 1000 + id},
                    {"sync", 1000 + id},
                    {"nom", nom},
                    {"sigle", sigle},
                    {"adresse", adresse},
                    {"devise", devise},
                    {"chemin_photo", nullptr}};
    };
    return Json::array({ecole(1, "Institut Mwanga", "IM", "Avenue Kasa-Vubu 12, Kinshasa", "Savoir et discipline"),
                        ecole(2, "Complexe scolaire La Lumière", "CSL", "Boulevard du 30 Juin 45, Gombe", "Lumière et vérité"),
                        ecole(3, "Lycée Tuendelee", "LT", "Avenue Lumumba 8, Lubumbashi", "Toujours plus haut")});
}

const std::set<std::string>& DevServer::sampleEcoleUuids()
{
    static const std::set<std::string> uuids = [] {
        std::set<std::string> held;
        for (const Json& ecole : sampleEcoles())
            held.insert(textOf(ecole, "uuid"));
        return held;
    }();
    return uuids;
}

Json DevServer::sampleEleves()
{
    auto eleve = [](qint64 ecole, qint64 id, const char* nom, const char* postnom, const char* prenom, const char* classe) {
        return Json{{"uuid", stableUuid("sample_eleve" + std::to_string(ecole) + "_" + std::to_string(id))},
                    {"ecole_uuid", stableUuid("sample_ecole" + std::to_string(ecole))},
                    {"nom", nom},
                    {"postnom", postnom},
                    {"prenom", prenom},
                    {"classe", classe}};
    };
    return Json::array({eleve(1, 1, "Kabila", "Mbuyi", "Anne", "6e primaire"),
                        eleve(1, 2, "Kabila", "Tshala", "Paul", "4e primaire"),
                        eleve(1, 3, "Mukendi", "Ilunga", "Grâce", "2e secondaire"),
                        eleve(2, 1, "Lukusa", "Kanku", "David", "1re secondaire"),
                        eleve(2, 2, "Nsimba", "Mavungu", "Esther", "3e primaire"),
                        eleve(3, 1, "Kasongo", "Banza", "Joseph", "5e secondaire")});
}

Json DevServer::referenceData()
{
    // Built once: the scoping of every pull looks roles and classes up in it.
    static const Json data = buildReferenceData();
    return data;
}

Json DevServer::buildReferenceData()
{
    auto rows = [](const std::string& table, const std::vector<Json>& members) {
        Json list = Json::array();
        qint64 id = 0;
        for (Json row : members) {
            ++id;
            Json full{{"uuid", stableUuid(table + std::to_string(id))}, {"id", id}, {"sync", id}};
            full.update(row);
            list.push_back(full);
        }
        return list;
    };
    std::vector<Json> droits;
    for (const char* label : {"Administrateur", "Enseignant", "Parent", "Tuteur", "Élève", "Caissier", "Préfet",
                              "Inspecteur", "Directeur des études", "Directeur de discipline", "Promoteur"})
        droits.push_back(Json{{"nom", label}});
    const std::string primaire = stableUuid("dorvel_section1");
    const std::string secondaire = stableUuid("dorvel_section2");
    std::vector<Json> classes;
    for (int year = 1; year <= 6; ++year)
        classes.push_back(Json{{"section_uuid", primaire}, {"nom", std::to_string(year) + (year == 1 ? "re" : "e") + " primaire"}});
    for (int year = 1; year <= 6; ++year)
        classes.push_back(Json{{"section_uuid", secondaire}, {"nom", std::to_string(year) + (year == 1 ? "re" : "e") + " secondaire"}});
    std::vector<Json> cours;
    for (const char* name : {"Français", "Mathématiques", "Sciences", "Histoire", "Géographie", "Anglais"})
        cours.push_back(Json{{"nom", name}});
    const std::vector<Json> annees{Json{{"ecole_uuid", nullptr}, {"annee", "2025-2026"}},
                                   Json{{"ecole_uuid", nullptr}, {"annee", "2026-2027"}}};
    // Every sample course is given to every class in every year, so that any year a new
    // school starts in has its course file.
    std::vector<Json> liens;
    for (std::size_t annee = 1; annee <= annees.size(); ++annee)
        for (std::size_t classe = 1; classe <= classes.size(); ++classe)
            for (std::size_t course = 1; course <= cours.size(); ++course)
                liens.push_back(Json{{"cours_uuid", stableUuid("dorvel_cours" + std::to_string(course))},
                                     {"classe_uuid", stableUuid("dorvel_classe" + std::to_string(classe))},
                                     {"annee_scolaire_uuid", stableUuid("dorvel_annee_scolaire" + std::to_string(annee))},
                                     {"coefficient", 1.0}});
    return Json{
        {"dorvel_droit", rows("dorvel_droit", droits)},
        {"dorvel_section", rows("dorvel_section", {Json{{"nom", "Primaire"}}, Json{{"nom", "Secondaire"}}})},
        {"dorvel_classe", rows("dorvel_classe", classes)},
        {"dorvel_cours", rows("dorvel_cours", cours)},
        {"dorvel_annee_scolaire", rows("dorvel_annee_scolaire", annees)},
        {"dorvel_cours_classe", rows("dorvel_cours_classe", liens)},
        {"dorvel_periode", rows("dorvel_periode", {Json{{"nom", "1re période"}}, Json{{"nom", "2e période"}},
                                                   Json{{"nom", "3e période"}}, Json{{"nom", "4e période"}}})},
    };
}

Json DevServer::etdData()
{
    auto action = [](const std::string& table, qint64 id, Json row) {
        Json full{{"action", "I"}, {"uuid", stableUuid(table + std::to_string(id))}, {"id", id}, {"sync", id}};
        full.update(row);
        return full;
    };
    return Json{
        {"dorvel_province",
         Json::array({action("dorvel_province", 1, {{"nom", "Kinshasa"}}),
                      action("dorvel_province", 2, {{"nom", "Kongo-Central"}}),
                      action("dorvel_province", 3, {{"nom", "Haut-Katanga"}})})},
        {"dorvel_territoire_ville",
         Json::array({action("dorvel_territoire_ville", 1, {{"nom", "Kinshasa"}, {"province_id", 1}, {"type", "Ville"}}),
                      action("dorvel_territoire_ville", 2, {{"nom", "Matadi"}, {"province_id", 2}, {"type", "Ville"}}),
                      action("dorvel_territoire_ville", 3, {{"nom", "Lubumbashi"}, {"province_id", 3}, {"type", "Ville"}})})},
        {"dorvel_secteur_chafferie_commune",
         Json::array({action("dorvel_secteur_chafferie_commune", 1,
                             {{"nom", "Gombe"}, {"territoire_ville_id", 1}, {"type", "Commune"}}),
                      action("dorvel_secteur_chafferie_commune", 2,
                             {{"nom", "Limete"}, {"territoire_ville_id", 1}, {"type", "Commune"}}),
                      action("dorvel_secteur_chafferie_commune", 3,
                             {{"nom", "Kampemba"}, {"territoire_ville_id", 3}, {"type", "Commune"}})})},
    };
}
