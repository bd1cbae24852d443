/*
 * Answers two read-only searches from the server's sample data and from the rows held in m_tables.
 * Each route decodes its query values and refuses bad ones before it takes m_mutex, then passes
 * sample rows and stored rows through one local lambda that tests a row and adds it to the answer.
 * Both sides of a comparison are folded first, so case and accents do not count.
 */
#include "dev_server.h"

#include "dev_server_answers.h"

#include <QUrl>

// The routes of searches: schools by name or acronym, a school's pupils by name.

using namespace DevServerAnswers;

namespace {

// A value of a form-encoded query: "+" is a blank, then percent escapes.
QString formValue(const LocalTestServer::Request& request, const QString& key)
{
    // The first pair with the key wins, and only the first "=" splits it: "query=a=b" gives "a=b".
    // The key is compared as sent, without decoding.
    for (const QString& pair : request.query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? pair : pair.left(equals);
        if (name != key)
            continue;
        QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // Blanks come before the percent escapes: in the other order a real plus, sent as "%2B",
        // would end as a blank.
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return {};
}

// Names are found whatever their case and accents: "saint-eloi" finds "Saint-Éloi".
QString folded(const QString& text)
{
    QString bare;
    // Form D splits "É" into "E" and a combining accent, and the accent is then dropped.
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

// Matches anywhere in the member. An empty needle is found in every text, so callers check theirs
// first.
bool memberContains(const Json& row, const char* key, const QString& needle)
{
    return folded(QString::fromStdString(textOf(row, key))).contains(folded(needle));
}

// The join wizard lists a few pupils to choose from; a search never lists a whole school.
constexpr std::size_t kMaxPupilMatches = 30;

// Counted by letterCount(): "é-" holds one letter and is refused, "d'A" holds two and passes.
constexpr qsizetype kMinPupilQuery = 2;

} // namespace

Answer DevServer::searchEcoles(const LocalTestServer::Request& request) const
{
    const QString query = formValue(request, QStringLiteral("query")).trimmed();
    // Trimmed first, so a query of blanks alone is refused rather than matching every school.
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
    // Fetched once for the request, as className() scans it for every enrolment kept.
    const Json classes = referenceData()["dorvel_classe"];
    auto className = [&](const std::string& classe) {
        for (const Json& row : classes)
            if (textOf(row, "uuid") == classe)
                return row.value("nom", Json());
        return Json();
    };
    Json found = Json::array();
    auto consider = [&](const Json& eleve, const Json& classe) {
        // Both sources share this limit: samples come first, stored pupils fill the places left.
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
    // Keyed by pupil, so one enrolled twice is listed once, with the class of the enrolment read
    // last. A negative id marks a deletion and ties nobody to the school.
    if (const auto enrolments = m_tables.find("dorvel_eleve_salle_annee"); enrolments != m_tables.end())
        for (const auto& [uuid, enrolment] : enrolments->second)
            if (textOf(enrolment, "ecole_uuid") == ecole && integerOf(enrolment.value("id", Json())) >= 0)
                enrolled[textOf(enrolment, "eleve_uuid")] = className(textOf(enrolment, "classe_uuid"));
    // An enrolment whose pupil is not stored is passed over.
    if (const auto stored = m_tables.find("dorvel_eleve"); stored != m_tables.end())
        for (const auto& [uuid, classe] : enrolled)
            if (const auto eleve = stored->second.find(uuid); eleve != stored->second.end())
                consider(eleve->second, classe);
    return ok(found);
}
