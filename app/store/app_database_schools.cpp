/*
 * Serves the lists a school form needs (provinces, territories, sections, classes, rooms, years,
 * periods) and stores a new school with everything that hangs on it. The list queries pass through
 * one small helper that awaits the connection and then the rows. Creating a school works the other
 * way round: the photo folder and the timestamp are prepared first, then a single job on the
 * connection does all the inserts in one transaction. The school row comes first there, because
 * its generated uuid is the link that photo, sections, rooms and administrator assignment carry.
 */
#include "store/app_database.h"

#include "platform/core/clock.h"
#include "store/photo_file.h"
#include "store/state_error.h"

namespace {

const QString kSchools = QStringLiteral("dorvel_ecole");
const QString kSchoolPhotos = QStringLiteral("dorvel_photo_ecole");
const QString kSchoolSections = QStringLiteral("dorvel_section_ecole");
const QString kRooms = QStringLiteral("dorvel_salle");
const QString kAssignments = QStringLiteral("dorvel_affectation");
const QString kSchoolPhotoFolder = QStringLiteral("photo_ecole");
const QString kAdministratorRole = QStringLiteral("Administrateur");
const QString kCreatorReason = QStringLiteral("A ajouter l'ecole");

// The SQL and its arguments are taken by value so that they live in the coroutine's own frame
// across both suspensions. The store is only referenced, so it must outlive the task; the callers
// here await the task at once.
QCoro::Task<SqlRows> read(AppDatabase& store, QString sql, QVariantList args = {})
{
    auto db = co_await store.database();
    SqlRows rows = co_await db->query(sql, args);
    co_return rows;
}

// The four text columns are put in the row even when empty. The telephone, date and place ids are
// left out altogether when absent, rather than written as an empty value.
SqlRow schoolValues(const AppDatabase::NouvelleEcole& ecole)
{
    SqlRow values{{QStringLiteral("nom"), ecole.nom},
                  {QStringLiteral("sigle"), ecole.sigle},
                  {QStringLiteral("adresse"), ecole.adresse},
                  {QStringLiteral("devise"), ecole.devise}};
    if (!ecole.telephone.isEmpty())
        values.insert(QStringLiteral("telephone"), ecole.telephone);
    // Only the calendar day is kept: 2 September 2024 at 14:30 is stored as "2024-09-02".
    if (ecole.dateCreation)
        values.insert(QStringLiteral("date_creation"), ecole.dateCreation->date().toString(Qt::ISODate));
    if (ecole.provinceId)
        values.insert(QStringLiteral("province_id"), *ecole.provinceId);
    if (ecole.territoireId)
        values.insert(QStringLiteral("territoire_ville_id"), *ecole.territoireId);
    if (ecole.secteurId)
        values.insert(QStringLiteral("secteur_chefferie_commune_id"), *ecole.secteurId);
    return values;
}

// The class uuid is the second part of "section uuid|class uuid".
QString classOfKey(const QString& key)
{
    // "s1|c7" gives "c7". A key without a bar has one part and throws; in createSchool that
    // exception leaves the transaction callback, so no later insert runs.
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() < 2)
        throw StateError(QStringLiteral("Clé de classe invalide : ") + key);
    return parts.at(1);
}

// An empty optional means that no row matched, which lets the caller decide whether that matters.
// Only the first row is read, so the queries passed in end with LIMIT 1.
std::optional<QString> firstUuid(SqliteDatabase& db, const QString& sql, const QVariantList& args = {})
{
    const SqlRows rows = db.query(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().text(QStringLiteral("uuid"));
}

// Links the local user (type 1) to the new school under the administrator role. Both uuids are
// looked up before anything is written; if either is absent the function returns quietly and the
// school is kept without an assignment.
void insertCreatorAssignment(SqliteDatabase& db, const QString& schoolUuid, const QString& approvedAt)
{
    const auto userUuid =
        firstUuid(db, QStringLiteral("SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    const auto roleUuid =
        firstUuid(db, QStringLiteral("SELECT uuid FROM dorvel_droit WHERE nom = ? LIMIT 1"), {kAdministratorRole});
    if (!userUuid || !roleUuid)
        return;
    AppDatabase::insertNewRowNow(db, kAssignments,
                                 {{QStringLiteral("utilisateur_uuid"), *userUuid},
                                  {QStringLiteral("ecole_uuid"), schoolUuid},
                                  {QStringLiteral("droit_uuid"), *roleUuid},
                                  {QStringLiteral("raison_affection"), kCreatorReason},
                                  {QStringLiteral("date_affectation"), approvedAt}});
}

// Has to run inside a transaction opened by the caller, since it makes several dependent inserts
// and opens none itself.
void createSchool(SqliteDatabase& db, const AppDatabase::NouvelleEcole& ecole, const QString& photoFolder,
                  const QString& approvedAt)
{
    const QString schoolUuid = AppDatabase::insertNewRowNow(db, kSchools, schoolValues(ecole)).uuid;
    // The photo waits for the school's insert because PhotoFile::write takes the new uuid. The
    // table receives the path that call returns, not the picture's bytes.
    if (ecole.photo) {
        const QString path = PhotoFile::write(photoFolder, schoolUuid, *ecole.photo);
        AppDatabase::insertNewRowNow(
            db, kSchoolPhotos, {{QStringLiteral("chemin_photo"), path}, {QStringLiteral("ecole_uuid"), schoolUuid}});
    }
    for (const QString& sectionUuid : ecole.sectionUuids)
        AppDatabase::insertNewRowNow(
            db, kSchoolSections,
            {{QStringLiteral("ecole_uuid"), schoolUuid}, {QStringLiteral("section_uuid"), sectionUuid}});
    // One row is inserted per label: an entry "s1|c7" with labels "A" and "B" gives two rooms of
    // class c7. An entry without labels inserts nothing, but its key is still checked by
    // classOfKey.
    for (const auto& [classKey, labels] : ecole.salles) {
        const QString classUuid = classOfKey(classKey);
        for (const QString& label : labels)
            AppDatabase::insertNewRowNow(db, kRooms,
                                         {{QStringLiteral("ecole_uuid"), schoolUuid},
                                          {QStringLiteral("classe_uuid"), classUuid},
                                          {QStringLiteral("num_salle"), label}});
    }
    insertCreatorAssignment(db, schoolUuid, approvedAt);
}

} // namespace

QCoro::Task<SqlRows> AppDatabase::getProvinces()
{
    co_return co_await read(*this, QStringLiteral("SELECT * FROM dorvel_province ORDER BY nom ASC"));
}

QCoro::Task<SqlRows> AppDatabase::getTerritoiresParProvince(qint64 provinceId)
{
    co_return co_await read(
        *this, QStringLiteral("SELECT * FROM dorvel_territoire_ville WHERE province_id = ? ORDER BY nom ASC"),
        {provinceId});
}

QCoro::Task<SqlRows> AppDatabase::getSecteursByTerritoire(qint64 territoireId)
{
    co_return co_await read(
        *this,
        QStringLiteral(
            "SELECT * FROM dorvel_secteur_chafferie_commune WHERE territoire_ville_id = ? ORDER BY nom ASC"),
        {territoireId});
}

QCoro::Task<SqlRows> AppDatabase::getSections()
{
    co_return co_await read(*this, QStringLiteral("SELECT uuid, nom FROM dorvel_section ORDER BY nom"));
}

// The join gives one row per link between the school and a section, so a section without a link to
// this school is not listed.
QCoro::Task<SqlRows> AppDatabase::getSectionsByEcole(QString ecoleUuid)
{
    co_return co_await read(*this,
                            QStringLiteral("SELECT s.uuid, s.nom FROM dorvel_section s "
                                           "INNER JOIN dorvel_section_ecole se ON se.section_uuid = s.uuid "
                                           "WHERE se.ecole_uuid = ? ORDER BY s.nom"),
                            {ecoleUuid});
}

QCoro::Task<SqlRows> AppDatabase::getClassesBySection(QString sectionUuid)
{
    co_return co_await read(
        *this, QStringLiteral("SELECT uuid, nom, section_uuid FROM dorvel_classe WHERE section_uuid = ? ORDER BY nom"),
        {sectionUuid});
}

QCoro::Task<SqlRows> AppDatabase::getClassesBySections(QStringList sectionUuids)
{
    // No section can have a class here, so the answer is given without waiting for the connection.
    if (sectionUuids.isEmpty())
        co_return SqlRows{};
    QStringList marks;
    QVariantList args;
    // One mark is added with each argument, which keeps the two counts equal: three uuids give "IN
    // (?, ?, ?)". The uuids are bound as values and never become part of the SQL text.
    for (const QString& uuid : sectionUuids) {
        marks.append(QStringLiteral("?"));
        args.append(uuid);
    }
    co_return co_await read(*this,
                            QStringLiteral("SELECT uuid, nom, section_uuid FROM dorvel_classe WHERE section_uuid IN (")
                                + marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY nom"),
                            args);
}

QCoro::Task<SqlRows> AppDatabase::getSallesByClasseAndEcole(QString classeUuid, QString ecoleUuid)
{
    // The arguments follow the order of the marks in the SQL, school before class, which is the
    // reverse of the method's parameters.
    co_return co_await read(*this,
                            QStringLiteral("SELECT uuid, num_salle, classe_uuid, ecole_uuid FROM dorvel_salle "
                                           "WHERE ecole_uuid = ? AND classe_uuid = ? ORDER BY num_salle"),
                            {ecoleUuid, classeUuid});
}

QCoro::Task<SqlRows> AppDatabase::getAnneesScolaires()
{
    co_return co_await read(*this, QStringLiteral("SELECT uuid, annee FROM dorvel_annee_scolaire ORDER BY annee DESC"));
}

// NULL, an empty text and a text of spaces all count as having no school, so such years are listed
// next to the school's own.
QCoro::Task<SqlRows> AppDatabase::getAnneesScolairesByEcole(QString ecoleUuid)
{
    co_return co_await read(
        *this,
        // A year without a school comes from the reference lists and serves every school.
        QStringLiteral("SELECT uuid, annee FROM dorvel_annee_scolaire "
                       "WHERE ecole_uuid = ? OR ecole_uuid IS NULL OR TRIM(ecole_uuid) = '' ORDER BY annee DESC"),
        {ecoleUuid});
}

QCoro::Task<SqlRows> AppDatabase::getPeriodes()
{
    // Ordered by id, not by name, so the periods keep their numbering order instead of an
    // alphabetical one.
    co_return co_await read(*this, QStringLiteral("SELECT uuid, nom FROM dorvel_periode ORDER BY id"));
}

// An unknown uuid gives an empty optional, not an error. The row holds just the five columns
// selected, so a reader needing another one must add it to the query.
QCoro::Task<std::optional<SqlRow>> AppDatabase::getEcoleByUuid(QString uuid)
{
    const SqlRows rows = co_await read(
        *this, QStringLiteral("SELECT uuid, nom, sigle, devise, adresse FROM dorvel_ecole WHERE uuid = ? LIMIT 1"),
        {uuid});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// The room's uuid is made by insertNewRow and handed back, so the caller can refer to the room
// without reading it again.
QCoro::Task<QString> AppDatabase::insertSalle(QString classeUuid, QString ecoleUuid, QString numSalle)
{
    auto db = co_await database();
    const NewRow created = co_await insertNewRow(*db, kRooms,
                                                 {{QStringLiteral("ecole_uuid"), ecoleUuid},
                                                  {QStringLiteral("classe_uuid"), classeUuid},
                                                  {QStringLiteral("num_salle"), numSalle}});
    co_return created.uuid;
}

QCoro::Task<void> AppDatabase::insertEcoleAvecSectionsEtSalles(NouvelleEcole ecole)
{
    auto db = co_await database();
    // The folder stays even when the school is not written.
    const QString photoFolder = ecole.photo ? PhotoFile::ensureFolder(kSchoolPhotoFolder) : QString();
    // Read once before the job starts, so the assignment carries the time of the request and not
    // the time at which the connection got to it.
    const QString approvedAt = Clock::localIsoTimestamp();
    // The job owns copies of all it needs and so does not depend on this coroutine's variables
    // once handed over.
    auto job = [ecole, photoFolder, approvedAt](SqliteDatabase& d) {
        // The transaction spans all the inserts, so a failure halfway, such as an invalid class
        // key, does not leave a school with only some of its rooms.
        d.transaction([&] { createSchool(d, ecole, photoFolder, approvedAt); });
    };
    co_await db->run(std::move(job));
}
