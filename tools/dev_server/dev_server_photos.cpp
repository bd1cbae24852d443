#include "dev_server.h"

#include "dev_pupil_photos.h"
#include "dev_server_answers.h"

#include <algorithm>

// The routes of photos: an account's, a school's or a pupil's sent, the pupils' photos pulled.

using namespace DevServerAnswers;

namespace {

const char* const kRowRefusedPhoto = "Modification refusée : cette photo n’est pas de votre ressort.";

// A photo's text fields are a row's: as many and as large as an open route's body.
constexpr std::size_t kMaxPhotoFields = 64;

} // namespace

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
