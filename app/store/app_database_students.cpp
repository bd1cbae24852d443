/*
 * Lists, adds, edits and bulk-imports students, together with their enrolments and the photo rows
 * that wait for the push. The coroutines copy what they need into a job that the database runs on
 * its worker; the helpers build rows and SQL, and those ending in Now write through the connection
 * the job was given. School, class, year and room live on the enrolment and not on the student, so
 * lists join the two tables and a room change leaves the student's row alone. Long lists and
 * imports go piece by piece, each piece waiting for the one before.
 */
#include "store/app_database.h"

#include "platform/core/clock.h"
#include "platform/core/error_text.h"
#include "received/received_row_edit.h"
#include "received/unsent_change.h"
#include "sqlite/sqlite_row_reader.h"
#include "store/display_date_text.h"
#include "store/import_eleves_interrompu.h"
#include "store/student_import.h"

namespace {

const QString kStudents = QStringLiteral("dorvel_eleve");
const QString kEnrolments = QStringLiteral("dorvel_eleve_salle_annee");
const QString kStudentPhotos = QStringLiteral("dorvel_photo_eleve");

// Rows per worker job of an import: other statements get the connection between two batches.
constexpr int kImportBatch = 250;
// Students per piece of a long list: a few milliseconds of reading, and as much to take in.
constexpr qsizetype kStudentsPiece = 2048;

// An unset value becomes a null QVariant, so that the same code can clear a column or bind NULL in
// a comparison.
QVariant orNull(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Unset and empty are treated alike: the column is left out of the new row instead of storing an
// empty string. A text of spaces counts as filled.
void insertWhenFilled(SqlRow& row, const QString& column, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        row.insert(column, *value);
}

// Keeps the date as the moment's own time zone sees it and drops the time: 5 March 2010 at 14:30
// gives "2010-03-05".
QString calendarDate(const QDateTime& moment)
{
    return moment.date().toString(Qt::ISODate);
}

// Covers the student's own row only; enrolmentValues takes the school, class, year and room from
// the same request. The three names and the sex are written even when empty, the optional columns
// only when given.
SqlRow newStudentValues(const AppDatabase::NouvelEleve& eleve, const QString& registeredAt)
{
    SqlRow row{{QStringLiteral("nom"), eleve.nom},
               {QStringLiteral("postnom"), eleve.postnom},
               {QStringLiteral("prenom"), eleve.prenom},
               {QStringLiteral("sexe"), eleve.sexe}};
    if (eleve.dateNaissance)
        row.insert(QStringLiteral("date_naissance"), calendarDate(*eleve.dateNaissance));
    insertWhenFilled(row, QStringLiteral("lieux_naissance"), eleve.lieuxNaissance);
    insertWhenFilled(row, QStringLiteral("nom_pere"), eleve.nomPere);
    insertWhenFilled(row, QStringLiteral("nom_mere"), eleve.nomMere);
    insertWhenFilled(row, QStringLiteral("nom_tuteur"), eleve.nomTuteur);
    insertWhenFilled(row, QStringLiteral("adresse"), eleve.adresse);
    insertWhenFilled(row, QStringLiteral("telephone_1"), eleve.telephone1);
    insertWhenFilled(row, QStringLiteral("telephone_2"), eleve.telephone2);
    insertWhenFilled(row, QStringLiteral("email_tuteur"), eleve.emailTuteur);
    insertWhenFilled(row, QStringLiteral("matricule_epst"), eleve.matriculeEpst);
    if (eleve.photo)
        row.insert(QStringLiteral("photo"), *eleve.photo);
    if (eleve.provinceOrigineId)
        row.insert(QStringLiteral("province_origine_id"), *eleve.provinceOrigineId);
    if (eleve.territoireOrigineId)
        row.insert(QStringLiteral("territoire_origine_id"), *eleve.territoireOrigineId);
    if (eleve.dateInscription)
        row.insert(QStringLiteral("date_inscription"), calendarDate(*eleve.dateInscription));
    row.insert(QStringLiteral("date_enregistrement"), registeredAt);
    return row;
}

// studentUuid is the one insertNewRowNow has just returned, which ties the two rows together.
// Without a room the column is left out: the student belongs to the class but has no room yet.
SqlRow enrolmentValues(const QString& studentUuid, const AppDatabase::NouvelEleve& eleve)
{
    SqlRow row{{QStringLiteral("eleve_uuid"), studentUuid},
               {QStringLiteral("annee_scolaire_uuid"), eleve.anneeScolaireUuid},
               {QStringLiteral("ecole_uuid"), eleve.ecoleUuid},
               {QStringLiteral("classe_uuid"), eleve.classeUuid}};
    insertWhenFilled(row, QStringLiteral("salle_uuid"), eleve.salleUuid);
    return row;
}

// Here an empty text counts as set and is written, unlike in insertWhenFilled; an edit may blank a
// column that way.
void insertWhenSet(SqlRow& row, const QString& column, const std::optional<QString>& value)
{
    if (value)
        row.insert(column, *value);
}

// The two levels tell three cases apart: an unset outer value leaves the column out, a set outer
// value with nothing inside writes NULL, and a text inside is written. Flattening them would lose
// the difference between "not edited" and "cleared".
void insertWhenSet(SqlRow& row, const QString& column, const std::optional<std::optional<QString>>& value)
{
    if (value)
        row.insert(column, orNull(*value));
}

// Only what the edit sets: a column it leaves alone keeps what a pull brought meanwhile.
SqlRow editedStudentValues(const AppDatabase::ModificationEleve& eleve)
{
    SqlRow row;
    insertWhenSet(row, QStringLiteral("nom"), eleve.nom);
    insertWhenSet(row, QStringLiteral("postnom"), eleve.postnom);
    insertWhenSet(row, QStringLiteral("prenom"), eleve.prenom);
    insertWhenSet(row, QStringLiteral("sexe"), eleve.sexe);
    // The outer test asks whether the date was edited, the inner one whether it still has a value.
    // A cleared date becomes NULL, another one goes through toStored first.
    if (eleve.dateNaissance)
        row.insert(QStringLiteral("date_naissance"),
                   orNull(*eleve.dateNaissance ? DisplayDateText::toStored(**eleve.dateNaissance) : std::nullopt));
    insertWhenSet(row, QStringLiteral("lieux_naissance"), eleve.lieuxNaissance);
    insertWhenSet(row, QStringLiteral("adresse"), eleve.adresse);
    insertWhenSet(row, QStringLiteral("nom_pere"), eleve.nomPere);
    insertWhenSet(row, QStringLiteral("nom_mere"), eleve.nomMere);
    insertWhenSet(row, QStringLiteral("nom_tuteur"), eleve.nomTuteur);
    insertWhenSet(row, QStringLiteral("telephone_1"), eleve.telephone1);
    insertWhenSet(row, QStringLiteral("telephone_2"), eleve.telephone2);
    insertWhenSet(row, QStringLiteral("email_tuteur"), eleve.emailTuteur);
    insertWhenSet(row, QStringLiteral("matricule_epst"), eleve.matriculeEpst);
    if (eleve.photo)
        row.insert(QStringLiteral("photo"), *eleve.photo);
    return row;
}

// Reuses the student's photo row when there is one, so that a photo changed three times still
// waits as a single row, and creates it otherwise. It opens no transaction itself: insertEleve and
// updateEleve call it inside theirs.
void markPhotoPendingNow(SqliteDatabase& db, const QString& studentUuid)
{
    const SqlRows rows =
        db.query(QStringLiteral("SELECT uuid FROM dorvel_photo_eleve WHERE eleve_uuid = ? LIMIT 1"), {studentUuid});
    if (!rows.isEmpty() && !rows.first().isNull(QStringLiteral("uuid"))) {
        UnsentChange::markNow(db, kStudentPhotos, rows.first().textOr(QStringLiteral("uuid")));
        return;
    }
    AppDatabase::insertNewRowNow(db, kStudentPhotos, {{QStringLiteral("eleve_uuid"), studentUuid}});
}

// Moves only the enrolments whose room really changes, one by one, each marked for the push;
// the others are left untouched.
void moveEnrolmentsNow(SqliteDatabase& db, const AppDatabase::AffectationSalle& affectation)
{
    const QVariant room = orNull(affectation.salleUuid);
    const QString match = QStringLiteral("eleve_uuid = ? AND ecole_uuid = ? AND annee_scolaire_uuid = ? AND "
                                         "classe_uuid = ?");
    const QVariantList matchArgs{affectation.eleveUuid, affectation.ecoleUuid, affectation.anneeScolaireUuid,
                                 affectation.classeUuid};
    // IS NOT treats NULL as a value, where <> would yield NULL and skip the row. Moving to room A
    // finds an enrolment without a room but not one already in A; clearing the room of an
    // enrolment that has none finds nothing.
    const SqlRows changed = db.query(QStringLiteral("SELECT uuid FROM dorvel_eleve_salle_annee WHERE ") + match
                                         + QStringLiteral(" AND salle_uuid IS NOT ?"),
                                     matchArgs + QVariantList{room});
    // The uuids have all been read before the first write, so the updates cannot disturb the
    // search that found them.
    for (const SqlRow& row : changed)
        if (const auto uuid = row.text(QStringLiteral("uuid")))
            ReceivedRowEdit::writeNow(db, kEnrolments, *uuid, {{QStringLiteral("salle_uuid"), room}});
}

// Each ? in sql takes the value at the same position in args, so the two must grow together.
struct StudentsQuery {
    QString sql;
    QVariantList args;
};

// Both the whole-list and the piecewise reading use this, so they agree on columns and order.
// There is one row per matching enrolment. The points are summed over the messages of the
// enrolment's own year: deductions of 2 and 3 give 5, and COALESCE turns the NULL sum of a student
// without messages into 0. The room comes by LEFT JOIN, or students without one would vanish.
StudentsQuery studentsQuery(const AppDatabase::FiltresEleves& filtres)
{
    StudentsQuery query{QStringLiteral(
        "SELECT e.uuid, e.nom, e.postnom, e.prenom, e.sexe, e.date_naissance, e.photo, e.lieux_naissance, "
        "e.adresse, e.nom_pere, e.nom_mere, e.nom_tuteur, e.telephone_1, e.telephone_2, e.email_tuteur, "
        "e.matricule_epst, c.nom AS classe_nom, esa.salle_uuid, s.num_salle AS salle_nom, "
        "COALESCE((SELECT SUM(m.point_retrancher) FROM dorvel_message m "
        "WHERE m.niveau_uuid = e.uuid AND m.annee_scolaire_uuid = esa.annee_scolaire_uuid), 0) "
        "AS total_points_retranches "
        "FROM dorvel_eleve e "
        "INNER JOIN dorvel_eleve_salle_annee esa ON esa.eleve_uuid = e.uuid "
        "INNER JOIN dorvel_classe c ON c.uuid = esa.classe_uuid "
        "LEFT JOIN dorvel_salle s ON s.uuid = esa.salle_uuid "
        "WHERE esa.ecole_uuid = ? AND esa.annee_scolaire_uuid = ? AND c.section_uuid = ? AND esa.classe_uuid = ?"),
                        {filtres.ecoleUuid, filtres.anneeScolaireUuid, filtres.sectionUuid, filtres.classeUuid}};
    // Without this filter every room of the class is listed, and the students in none. The
    // condition must come before ORDER BY, and its value last in args.
    if (filtres.salleUuid) {
        query.sql += QStringLiteral(" AND esa.salle_uuid = ?");
        query.args.append(*filtres.salleUuid);
    }
    query.sql += QStringLiteral(" ORDER BY e.nom, e.postnom, e.prenom");
    return query;
}

} // namespace

// Holds the whole list in memory at once; getElevesByFiltresParMorceaux reads the same rows in
// pieces.
QCoro::Task<SqlRows> AppDatabase::getElevesByFiltres(FiltresEleves filtres)
{
    auto db = co_await database();
    const StudentsQuery students = studentsQuery(filtres);
    SqlRows rows = co_await db->query(students.sql, students.args);
    co_return rows;
}

// preparer runs on the worker and shapes the rows, so it must not touch what belongs to the
// caller's thread; recevoir gets its output between two jobs and stops the reading by returning
// false. A list of 5000 students comes as 2048, 2048 and 904 rows.
QCoro::Task<void> AppDatabase::getElevesByFiltresParMorceaux(FiltresEleves filtres, PreparerEleves preparer,
                                                              RecevoirEleves recevoir)
{
    auto db = co_await database();
    // Only the worker touches the reader: made by the first job, dropped by the last one.
    auto reading = std::make_shared<std::unique_ptr<SqliteRowReader>>();
    const StudentsQuery students = studentsQuery(filtres);
    // C++ forbids co_await inside a catch block, so the error is kept here until the reader has
    // been closed on the worker, then thrown again.
    std::exception_ptr failure;
    try {
        for (bool more = true; more;) {
            auto job = [reading, students, preparer](SqliteDatabase& d) {
                if (!*reading)
                    *reading = std::make_unique<SqliteRowReader>(d, students.sql, students.args);
                const PackedRows rows = (*reading)->next(kStudentsPiece);
                // The columns are asked for before the reader may be dropped just below.
                std::pair<bool, std::any> piece{!rows.isEmpty(), preparer((*reading)->columns(), rows)};
                if ((*reading)->atEnd())
                    reading->reset();
                return piece;
            };
            std::pair<bool, std::any> piece = co_await db->run(std::move(job));
            // The job is over, so looking at the pointer does not race with the worker. Null means
            // that the last row has been read.
            more = *reading != nullptr;
            // An empty piece is passed on only when it ends the list, so an empty list still gives
            // recevoir one call. The call stands before && because the last piece must be
            // delivered although more is already false.
            if (piece.first || !more)
                more = recevoir(std::move(piece.second)) && more;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The reader is still open here when recevoir stopped early or a step threw before the end.
    if (*reading)
        co_await db->run([reading](SqliteDatabase&) { reading->reset(); });
    if (failure)
        std::rethrow_exception(failure);
}

// A lighter list with names and sex only. It filters by class and year, not by school, and the
// room is optional as in studentsQuery.
QCoro::Task<SqlRows> AppDatabase::getElevesByClasseEtAnnee(ClasseAnnee filtres)
{
    auto db = co_await database();
    QString sql = QStringLiteral("SELECT e.uuid, e.nom, e.postnom, e.prenom, e.sexe FROM dorvel_eleve e "
                                 "INNER JOIN dorvel_eleve_salle_annee esa ON esa.eleve_uuid = e.uuid "
                                 "WHERE esa.classe_uuid = ? AND esa.annee_scolaire_uuid = ?");
    QVariantList args{filtres.classeUuid, filtres.anneeScolaireUuid};
    if (filtres.salleUuid) {
        sql += QStringLiteral(" AND esa.salle_uuid = ?");
        args.append(*filtres.salleUuid);
    }
    sql += QStringLiteral(" ORDER BY e.nom, e.postnom, e.prenom");
    SqlRows rows = co_await db->query(sql, args);
    co_return rows;
}

QCoro::Task<QString> AppDatabase::insertEleve(NouvelEleve eleve)
{
    auto db = co_await database();
    const QString registeredAt = Clock::localIsoTimestamp();
    auto job = [eleve, registeredAt](SqliteDatabase& d) {
        QString uuid;
        // The student goes first because the enrolment and the photo row need its uuid. Together
        // in one transaction, they cannot leave a student without an enrolment, whom the joined
        // lists would not show.
        d.transaction([&] {
            uuid = insertNewRowNow(d, kStudents, newStudentValues(eleve, registeredAt)).uuid;
            insertNewRowNow(d, kEnrolments, enrolmentValues(uuid, eleve));
            if (eleve.photo)
                markPhotoPendingNow(d, uuid);
        });
        return uuid;
    };
    const QString uuid = co_await db->run(std::move(job));
    co_return uuid;
}

// Touches the photo row alone; the student's row is neither written nor marked.
QCoro::Task<void> AppDatabase::_markElevePhotoPending(QString eleveUuid)
{
    auto db = co_await database();
    auto job = [eleveUuid](SqliteDatabase& d) { markPhotoPendingNow(d, eleveUuid); };
    co_await db->run(std::move(job));
}

QCoro::Task<void> AppDatabase::updateEleve(ModificationEleve eleve)
{
    const SqlRow values = editedStudentValues(eleve);
    // An edit that sets nothing ends before the database is opened, so no row is marked for a push
    // without a change.
    if (values.isEmpty())
        co_return;
    auto db = co_await database();
    // The edit, its mark for the push and the photo's land together: a crash between them
    // would leave an edit that is never sent.
    auto job = [eleve, values](SqliteDatabase& d) {
        d.transaction([&] {
            ReceivedRowEdit::writeNow(d, kStudents, eleve.uuid, values);
            if (eleve.photo)
                markPhotoPendingNow(d, eleve.uuid);
        });
    };
    co_await db->run(std::move(job));
}

// An unset salleUuid takes the student out of the room. When several enrolments match, the
// transaction moves them together or not at all.
QCoro::Task<void> AppDatabase::updateEleveSalleAnnee(AffectationSalle affectation)
{
    auto db = co_await database();
    auto job = [affectation](SqliteDatabase& d) { d.transaction([&] { moveEnrolmentsNow(d, affectation); }); };
    co_await db->run(std::move(job));
}

// With 600 lines the batches start at 0, 250 and 500; with none, no batch runs and the result
// stays as constructed. A standard exception ends the import as ImportElevesInterrompu, and later
// batches are not started.
QCoro::Task<ImportElevesResult> AppDatabase::importEleves(ImportElevesDemande demande)
{
    auto db = co_await database();
    const QString registeredAt = Clock::localIsoTimestamp();
    // One import object and one registration stamp serve all batches, so the rows carry the same
    // stamp however long the import takes.
    auto import = std::make_shared<StudentImport>(
        StudentImport::Target{demande.anneeScolaireUuid, demande.classeUuid, demande.ecoleUuid, demande.salleUuid},
        registeredAt, Clock::localNow().date());
    ImportElevesResult result;
    const ImportLignes lignes = demande.lignes;
    const qsizetype total = lignes.size();
    for (qsizetype start = 0; start < total; start += kImportBatch) {
        // The rows become maps on the worker, and only of the columns the import reads. The
        // result moves from batch to batch: a copy would be copied whole at its first append.
        auto job = [import, lignes, start, result = std::move(result), total](SqliteDatabase& d) mutable {
            try {
                import->run(d, lignes.mid(start, kImportBatch, StudentImportRules::columns()), result);
            } catch (const std::exception& error) {
                // The counts so far go with the error: the rows before it stay written.
                throw ImportElevesInterrompu(errorText(error), result, total);
            }
            // A captured variable is not moved by a plain return, so the move is written out; it
            // also needs the lambda to be mutable.
            return std::move(result);
        };
        // The move into the job emptied result; it is filled again here before the next batch
        // takes it, which is why batches cannot overlap.
        result = co_await db->run(std::move(job));
    }
    // Its picture of every student goes on the worker, not on the event loop.
    co_await db->run([import = std::move(import)](SqliteDatabase&) mutable { import.reset(); });
    co_return result;
}
