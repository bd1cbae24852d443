/*
 * Translates between the search requests and the records the wizard shows. Two functions build
 * request paths with encoded values; answerCounts() judges an answer, dataObjects() pulls the
 * objects out of it, and ecoleFrom() and eleveFrom() turn each into a record. Missing or null
 * fields become empty values, while a number field holding text throws. No state is kept between
 * calls.
 */
#include "pages/join_school/search_records.h"

#include "received/received_number.h"
#include "services/type_error.h"

#include <QUrl>


namespace JoinWizardSearchRecords {

namespace {

// A string is taken without its quotes; any other value becomes its JSON text, so the number 12
// gives "12" and true gives "true".
QString textForm(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Treats an absent key and an explicit null alike. The pointer leads into the given object and is
// valid as long as that object is unchanged.
const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textOf(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    return value ? textForm(*value) : QString();
}

// Gives 0 for a missing value and for a number that cannot be stored as a key, but throws
// TypeError for one read as text.
qint64 integerOf(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (!value)
        return 0;
    const ReceivedNumber number = ReceivedNumber::of(*value);
    if (number.kind() == ReceivedNumber::Kind::text)
        throw TypeError::notA(*value, QStringLiteral("num?"));
    // An id or a stamp no row may hold counts as none.
    return number.storableAsKey() ? number.integer().value_or(0) : 0;
}

// The order of the keys is their priority. An empty string still counts as found: with
// "chemin_photo" empty and "image_url" filled, the result is the empty text.
std::optional<QString> firstTextOf(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const Json* value = member(object, key))
            return textForm(*value);
    }
    return std::nullopt;
}

} // namespace

QString formEncoded(const QString& value)
{
    // A plus sign in the value is already %2B before the spaces are replaced, so the two stay
    // distinct: "a b+c" becomes "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

QString ecoleSearchPath(const QString& query)
{
    return QStringLiteral("/ecole/search?query=") + formEncoded(query);
}

QString eleveSearchPath(const QString& ecoleUuid, const QString& nomEleve)
{
    return QStringLiteral("/eleve/search?ecole_uuid=") + formEncoded(ecoleUuid) + QStringLiteral("&nom_eleve=")
           + formEncoded(nomEleve);
}

// HTTP success is not enough: the body must be an object whose "status" is exactly the string
// "ok", so a 200 with another status is refused.
bool answerCounts(const JsonResponse& response)
{
    if (!response.isHttpSuccess() || !response.data || !response.data->is_object())
        return false;
    const auto status = response.data->find("status");
    return status != response.data->end() && status->is_string() && status->get<std::string>() == "ok";
}

// Does not look at the status, which is the task of answerCounts(). A body of the wrong shape
// gives an empty list, and elements that are not objects are skipped: an object, 3 and null yield
// one entry.
QList<Json> dataObjects(const JsonResponse& response)
{
    QList<Json> objects;
    if (!response.data || !response.data->is_object())
        return objects;
    const auto data = response.data->find("data");
    if (data == response.data->end() || !data->is_array())
        return objects;
    for (const Json& element : *data) {
        if (element.is_object())
            objects.append(element);
    }
    return objects;
}

EcoleAvecRole ecoleFrom(const Json& object)
{
    EcoleAvecRole ecole;
    ecole.uuid = textOf(object, "uuid");
    ecole.id = integerOf(object, "id");
    ecole.sync = integerOf(object, "sync");
    ecole.nom = textOf(object, "nom");
    ecole.sigle = textOf(object, "sigle");
    ecole.adresse = textOf(object, "adresse");
    ecole.devise = textOf(object, "devise");
    ecole.cheminPhoto = firstTextOf(object, {"chemin_photo", "image_url"});
    // Role and approval are fixed starting values, not read from the answer, so they say nothing
    // about the user's real standing in the school.
    ecole.role = RoleUtilisateur::enseignant;
    ecole.approuve = true;
    return ecole;
}

EleveResume eleveFrom(const Json& object)
{
    EleveResume eleve;
    eleve.uuid = textOf(object, "uuid");
    eleve.nom = textOf(object, "nom");
    eleve.postnom = textOf(object, "postnom");
    eleve.prenom = textOf(object, "prenom");
    // "classe" wins over "classe_nom"; with neither present the class name is empty.
    eleve.classeNom = firstTextOf(object, {"classe", "classe_nom"}).value_or(QString());
    return eleve;
}

// Status 500 with the error "x" gives "Erreur serveur (HTTP 500) — x."; without an error text the
// dash is left out too.
QString serverErrorLine(const JsonResponse& response)
{
    QString line = QStringLiteral("Erreur serveur (HTTP ") + QString::number(response.statusCode) + QStringLiteral(")");
    if (response.error && !response.error->isEmpty())
        line += QStringLiteral(" — ") + *response.error;
    return line + QStringLiteral(".");
}

} // namespace JoinWizardSearchRecords
