/*
 * Reads and writes courses, their hours and teacher per room, lessons with attached files, and
 * evaluations with their marks. Each public coroutine first awaits the database, builds a query or
 * a map of column values, then awaits its execution. New lessons and evaluations start with sync
 * 0, while edits pass through ReceivedRowEdit so they are sent again. Lesson files are copied
 * before the row is written and undone if that write fails. Writes that touch several rows, or
 * look one up first, run inside one transaction.
 */
#include "store/app_database.h"

#include "platform/core/clock.h"
#include "received/received_row_edit.h"
#include "store/display_date_text.h"
#include "store/evaluation_marks.h"
#include "store/format_error.h"
#include "store/lesson_media_store.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>

namespace {

// These names go to insert, nextId and ReceivedRowEdit, while the SQL texts below spell the same
// tables out, so a rename has to touch both.
const QString kLecon = QStringLiteral("dorvel_lecon");
const QString kEvaluation = QStringLiteral("dorvel_evaluation");
const QString kCoursSalleAnnee = QStringLiteral("dorvel_cours_salle_annee");

// Gives one row per course of the class and year. Grouping folds together the settings of all
// rooms, so the largest value wins: settings of 3 and 5 weekly hours on a link of 4 give 5, and
// the link's 4 appears only when no settings row has hours. Lessons are counted for the class,
// evaluations for the course and year whatever the class. Placeholders bind in the order class,
// year, year, class, year.
const QString kCoursSansSalle = QStringLiteral(
    "SELECT MIN(cc.uuid) AS cc_uuid, c.uuid AS cours_uuid, c.nom AS nom, MAX(cc.coefficient) AS coefficient, "
    "NULL AS nom_professeur, NULL AS salle_uuid, "
    "COALESCE(MAX(csa.nombre_heure_semaine), MAX(cc.nombre_heure_semaine)) AS nombre_heure_semaine, "
    "COALESCE(MAX(csa.nombre_heure_total), MAX(cc.nombre_heure_total)) AS nombre_heure_total, "
    "(SELECT COUNT(*) FROM dorvel_lecon l WHERE l.cours_uuid = c.uuid AND l.classe_uuid = ? "
    "AND l.annee_scolaire_uuid = ?) AS nombre_lecons, "
    "(SELECT COUNT(*) FROM dorvel_evaluation ev WHERE ev.cours_uuid = c.uuid "
    "AND ev.annee_scolaire_uuid = ?) AS nombre_evaluations "
    "FROM dorvel_cours c "
    "INNER JOIN dorvel_cours_classe cc ON cc.cours_uuid = c.uuid "
    "LEFT JOIN dorvel_cours_salle_annee csa ON csa.cours_classe_uuid = cc.uuid "
    "WHERE cc.classe_uuid = ? AND cc.annee_scolaire_uuid = ? "
    "GROUP BY c.uuid ORDER BY c.nom");

// cc is any link of the class and decides which courses appear, cc_s is the link made for this
// very room, and csa holds the room's settings. Both left joins keep a course that has neither.
// Values fall back from csa to cc_s to cc: with no settings, no room link and a class link of 4
// hours, the result is 4. Settings are looked up on the room's link when there is one, and on the
// class link otherwise. Only the lesson count is narrowed to the room.
const QString kCoursAvecSalle = QStringLiteral(
    "SELECT COALESCE(MAX(cc_s.uuid), MAX(csa.cours_classe_uuid), MIN(cc.uuid)) AS cc_uuid, "
    "c.uuid AS cours_uuid, c.nom AS nom, MAX(cc.coefficient) AS coefficient, "
    "COALESCE(MAX(csa.nom_professeur), MAX(cc_s.nom_professeur)) AS nom_professeur, "
    "? AS salle_uuid, "
    "COALESCE(MAX(csa.nombre_heure_semaine), MAX(cc_s.nombre_heure_semaine), MAX(cc.nombre_heure_semaine)) "
    "AS nombre_heure_semaine, "
    "COALESCE(MAX(csa.nombre_heure_total), MAX(cc_s.nombre_heure_total), MAX(cc.nombre_heure_total)) "
    "AS nombre_heure_total, "
    "(SELECT COUNT(*) FROM dorvel_lecon l WHERE l.cours_uuid = c.uuid AND l.classe_uuid = ? "
    "AND l.annee_scolaire_uuid = ? AND l.salle_uuid = ?) AS nombre_lecons, "
    "(SELECT COUNT(*) FROM dorvel_evaluation ev WHERE ev.cours_uuid = c.uuid "
    "AND ev.annee_scolaire_uuid = ?) AS nombre_evaluations "
    "FROM dorvel_cours c "
    "INNER JOIN dorvel_cours_classe cc ON cc.cours_uuid = c.uuid AND cc.classe_uuid = ? "
    "AND cc.annee_scolaire_uuid = ? "
    "LEFT JOIN dorvel_cours_classe cc_s ON cc_s.cours_uuid = c.uuid AND cc_s.classe_uuid = ? "
    "AND cc_s.annee_scolaire_uuid = ? AND cc_s.salle_uuid = ? "
    "LEFT JOIN dorvel_cours_salle_annee csa ON csa.cours_classe_uuid = COALESCE(cc_s.uuid, cc.uuid) "
    "AND csa.salle_uuid = ? "
    "GROUP BY c.uuid ORDER BY c.nom");

// Absent and empty text count alike here, so a new lesson leaves out the column in both cases.
bool isGivenText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// An absent value becomes an invalid QVariant, which this code uses to store NULL in a column
// instead of leaving it unchanged.
QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The copies run off the event loop; their outcome (or failure) comes back whole.
QCoro::Task<LessonMediaStore::Placement> placeMedia(AppDatabase::MediasLecon sources, QString folder)
{
    struct Outcome {
        LessonMediaStore::Placement placement;
        std::exception_ptr failure;
    };
    // The sources and folder are captured by value because the worker thread must not depend on
    // the coroutine's own variables.
    QFuture<Outcome> copying = QtConcurrent::run([sources, folder] {
        Outcome outcome;
        try {
            outcome.placement = LessonMediaStore::placeAll(sources, folder);
        } catch (...) {
            // QtConcurrent wraps exceptions that do not derive from QException. Carrying the
            // original as a pointer lets the awaiting caller catch it under its real type.
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await copying;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.placement;
}

// Runs the lesson's write; when it fails, the copies it was to point at go again.
QCoro::Task<void> writeOrUndo(LessonMediaStore::Placement& placement, QCoro::Task<void> write)
{
    // The placement is held by reference, so the caller has to keep it alive until this task ends.
    // Both callers do so by awaiting it at once with a local placement.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        placement.undo();
        std::rethrow_exception(failure);
    }
    // Reached only once the write has succeeded, when the stored row already names the copied
    // files.
    placement.keep();
}

// Slots count from 0 and columns from 1: slot 0 is path_media_1, slot 4 is path_media_5.
QString mediaColumn(int slot)
{
    return QStringLiteral("path_media_%1").arg(slot + 1);
}

// Refuses NaN and both infinities by throwing. Zero and negative numbers pass.
void requireFiniteMaximum(double maximum)
{
    if (!std::isfinite(maximum))
        throw FormatError(QStringLiteral("Le maximum de l'évaluation n'est pas un nombre fini."));
}

// The room's settings of a course link: updated and marked for the push, or created.
void upsertCoursSalleAnneeNow(SqliteDatabase& d, const QString& coursClasseUuid,
                              const std::optional<QString>& salleUuid, const SqlRow& given)
{
    // Settings without a room form a row of their own, apart from those of each room. They need IS
    // NULL, since comparing with = NULL matches nothing in SQL.
    const SqlRows existing =
        salleUuid ? d.query(QStringLiteral("SELECT uuid FROM dorvel_cours_salle_annee "
                                           "WHERE cours_classe_uuid = ? AND salle_uuid = ? LIMIT 1"),
                            {coursClasseUuid, *salleUuid})
                  : d.query(QStringLiteral("SELECT uuid FROM dorvel_cours_salle_annee "
                                           "WHERE cours_classe_uuid = ? AND salle_uuid IS NULL LIMIT 1"),
                            {coursClasseUuid});
    if (!existing.isEmpty()) {
        // Only the columns in given are handed over, so changing the hours does not touch the
        // teacher's name, and the reverse.
        ReceivedRowEdit::writeNow(d, kCoursSalleAnnee, existing.first().textOr(QStringLiteral("uuid")), given);
        return;
    }
    // Without a room, salle_uuid is left out and not filled with empty text, which the IS NULL
    // lookup above would miss on the next call.
    SqlRow row{{QStringLiteral("cours_classe_uuid"), coursClasseUuid}};
    if (salleUuid)
        row.insert(QStringLiteral("salle_uuid"), *salleUuid);
    for (const auto& [column, value] : given)
        row.insert(column, value);
    AppDatabase::insertNewRowNow(d, kCoursSalleAnnee, row);
}

} // namespace

QCoro::Task<SqlRows> AppDatabase::getCoursByClasseAndAnnee(CoursFiltres filtres)
{
    auto db = co_await database();
    // These references point into filtres, which the coroutine holds by value, so they stay valid
    // across the awaits.
    const QString& classe = filtres.classeUuid;
    const QString& annee = filtres.anneeScolaireUuid;
    if (!filtres.salleUuid)
        co_return co_await db->query(kCoursSansSalle, {classe, annee, annee, classe, annee});
    const QString& salle = *filtres.salleUuid;
    // Eleven positional values, in the order of the question marks: the room returned as a column,
    // three for the lesson count, one for the evaluation count, two for cc, three for cc_s and one
    // for csa. Moving a condition in the SQL means moving its value here.
    co_return co_await db->query(kCoursAvecSalle,
                                 {salle, classe, annee, salle, annee, classe, annee, classe, annee, salle, salle});
}

// The total is doubly optional: the outer level says whether to change it, the inner one holds the
// new value. An absent outer value leaves the column alone, a present outer with an empty inner
// clears it, and a present 120 stores 120. The weekly hours have one level only, so they can be
// changed here but not cleared.
QCoro::Task<void> AppDatabase::updateHeuresCours(QString coursClasseUuid, std::optional<qint64> nombreHeureSemaine,
                                                 std::optional<std::optional<qint64>> nombreHeureTotal,
                                                 std::optional<QString> salleUuid)
{
    auto db = co_await database();
    if (!nombreHeureSemaine && !nombreHeureTotal)
        co_return;
    co_await _upsertCoursSalleAnnee(*db, coursClasseUuid, salleUuid,
                                    {.nombreHeureSemaine = nombreHeureSemaine, .nombreHeureTotal = nombreHeureTotal});
}

// The name always counts as given, so an empty one is written too and does not mean "leave
// unchanged".
QCoro::Task<void> AppDatabase::updateNomProfesseur(QString coursClasseUuid, QString nomProfesseur,
                                                   std::optional<QString> salleUuid)
{
    auto db = co_await database();
    co_await _upsertCoursSalleAnnee(*db, coursClasseUuid, salleUuid, {.nomProfesseur = nomProfesseur});
}

// Turns the given values into columns, then updates or creates the settings row. The executor is
// taken by reference and must outlive the await; the callers above hold their database handle
// until this task finishes.
QCoro::Task<void> AppDatabase::_upsertCoursSalleAnnee(SqlExecutor& executor, QString coursClasseUuid,
                                                      std::optional<QString> salleUuid,
                                                      CoursSalleAnneeValeurs valeurs)
{
    SqlRow given;
    if (valeurs.nomProfesseur)
        given.insert(QStringLiteral("nom_professeur"), *valeurs.nomProfesseur);
    if (valeurs.nombreHeureSemaine)
        given.insert(QStringLiteral("nombre_heure_semaine"), *valeurs.nombreHeureSemaine);
    // The first star opens the "change it" level, the second the number itself; an empty inner
    // value becomes NULL.
    if (valeurs.nombreHeureTotal)
        given.insert(QStringLiteral("nombre_heure_total"),
                     *valeurs.nombreHeureTotal ? QVariant(**valeurs.nombreHeureTotal) : QVariant());
    // Without this exit, a call with no values could still create a settings row holding nothing
    // but its keys.
    if (given.isEmpty())
        co_return;
    co_await executor.run([coursClasseUuid, salleUuid, given](SqliteDatabase& d) {
        // The lookup and the write that depends on it share one transaction, so the choice between
        // update and insert rests on the state being written to.
        d.transaction([&] { upsertCoursSalleAnneeNow(d, coursClasseUuid, salleUuid, given); });
    });
}

QCoro::Task<SqlRows> AppDatabase::getLeconsByCours(LeconFiltres filtres)
{
    auto db = co_await database();
    QString sql = QStringLiteral(
        "SELECT l.uuid, l.titre, l.resume, l.contennu, l.date_lecon, l.periode_uuid, l.path_media_1, "
        "l.path_media_2, l.path_media_3, l.path_media_4, l.path_media_5 FROM dorvel_lecon l "
        "WHERE l.cours_uuid = ? AND l.classe_uuid = ? AND l.annee_scolaire_uuid = ? AND l.ecole_uuid = ?");
    QVariantList args{filtres.coursUuid, filtres.classeUuid, filtres.anneeScolaireUuid, filtres.ecoleUuid};
    // Each optional filter adds its condition and its value together, which keeps the values in
    // step with the question marks. Without a room, lessons of every room of the class are
    // returned.
    if (filtres.salleUuid) {
        sql += QStringLiteral(" AND l.salle_uuid = ?");
        args.append(*filtres.salleUuid);
    }
    if (filtres.periodeUuid) {
        sql += QStringLiteral(" AND l.periode_uuid = ?");
        args.append(*filtres.periodeUuid);
    }
    // Lessons of the same day follow the time they were recorded. SQLite sorts NULL first, so
    // undated lessons lead the list.
    sql += QStringLiteral(" ORDER BY l.date_lecon, l.date_enregistrement");
    co_return co_await db->query(sql, args);
}

QCoro::Task<QString> AppDatabase::insertLecon(NouvelleLecon lecon)
{
    auto db = co_await database();
    // The uuid is drawn before any copying because the lesson's media folder is derived from it.
    const QString uuid = newUuid();
    const QString stamp = Clock::localIsoTimestamp();
    const QString folder = _mediaTargetDir(lecon.ecoleUuid, lecon.anneeScolaireUuid, lecon.salleUuid, uuid);
    // Copying comes before the insert: a failed copy throws here, before any row exists that could
    // name a missing file.
    LessonMediaStore::Placement placement = co_await placeMedia(lecon.medias, folder);
    const LessonMediaStore::Slots& placed = placement.placed;

    SqlRow row{{QStringLiteral("uuid"), uuid},
               {QStringLiteral("sync"), 0},
               {QStringLiteral("cours_uuid"), lecon.coursUuid},
               {QStringLiteral("classe_uuid"), lecon.classeUuid},
               {QStringLiteral("annee_scolaire_uuid"), lecon.anneeScolaireUuid},
               {QStringLiteral("ecole_uuid"), lecon.ecoleUuid}};
    if (lecon.salleUuid)
        row.insert(QStringLiteral("salle_uuid"), *lecon.salleUuid);
    if (lecon.periodeUuid)
        row.insert(QStringLiteral("periode_uuid"), *lecon.periodeUuid);
    row.insert(QStringLiteral("titre"), lecon.titre);
    if (isGivenText(lecon.resume))
        row.insert(QStringLiteral("resume"), *lecon.resume);
    if (isGivenText(lecon.contennu))
        row.insert(QStringLiteral("contennu"), *lecon.contennu);
    // A date that cannot be converted is stored as NULL; the lesson is still saved.
    if (lecon.date)
        row.insert(QStringLiteral("date_lecon"), optionalValue(_displayDateToIso(*lecon.date)));
    row.insert(QStringLiteral("date_enregistrement"), stamp);
    for (int slot = 0; slot < placed.size(); ++slot)
        if (placed.at(slot))
            row.insert(mediaColumn(slot), *placed.at(slot));

    co_await writeOrUndo(placement, db->run([row](SqliteDatabase& d) {
        SqlRow numbered = row;
        // The id is computed in the same callback as the insert, with no suspension between the
        // two.
        numbered.insert(QStringLiteral("id"), nextId(d, kLecon));
        d.insert(kLecon, numbered);
    }));
    co_return uuid;
}

// Absent fields keep their stored value. Unlike in insertLecon, an empty resume or contennu is
// written, which is how a text gets blanked.
QCoro::Task<void> AppDatabase::updateLecon(LeconModifiee lecon)
{
    auto db = co_await database();
    // The folder depends on school, year and room as well as on the lesson, so these must match
    // the values used at creation for new files to land beside the earlier ones.
    const QString folder = _mediaTargetDir(lecon.ecoleUuid, lecon.anneeScolaireUuid, lecon.salleUuid, lecon.leconUuid);
    LessonMediaStore::Placement placement = co_await placeMedia(lecon.medias, folder);
    const LessonMediaStore::Slots& placed = placement.placed;

    SqlRow changes;
    if (lecon.periodeUuid)
        changes.insert(QStringLiteral("periode_uuid"), *lecon.periodeUuid);
    if (lecon.titre)
        changes.insert(QStringLiteral("titre"), *lecon.titre);
    if (lecon.resume)
        changes.insert(QStringLiteral("resume"), *lecon.resume);
    if (lecon.contennu)
        changes.insert(QStringLiteral("contennu"), *lecon.contennu);
    if (lecon.date)
        changes.insert(QStringLiteral("date_lecon"), optionalValue(_displayDateToIso(*lecon.date)));
    // An empty list leaves all media columns alone. Otherwise every slot is rewritten: with a path
    // in slot 0 and none in slot 1, path_media_1 is set and path_media_2 becomes NULL. A caller
    // replacing one file must therefore pass the others too.
    if (!lecon.medias.isEmpty())
        for (int slot = 0; slot < placed.size(); ++slot)
            changes.insert(mediaColumn(slot), optionalValue(placed.at(slot)));
    // With no column to change, the row is not touched or marked for sending; the placement is
    // closed as after a successful write.
    if (changes.isEmpty()) {
        placement.keep();
        co_return;
    }

    const QString uuid = lecon.leconUuid;
    co_await writeOrUndo(placement, db->run([changes, uuid](SqliteDatabase& d) {
        // An edit of a lesson the server already has must travel again.
        ReceivedRowEdit::writeNow(d, kLecon, uuid, changes);
    }));
}

QString AppDatabase::_mediaTargetDir(const QString& ecoleUuid, const QString& anneeScolaireUuid,
                                     const std::optional<QString>& salleUuid, const QString& leconUuid)
{
    return LessonMediaStore::folderFor(ecoleUuid, anneeScolaireUuid, salleUuid, leconUuid);
}

QCoro::Task<std::optional<QString>> AppDatabase::_copyMediaToTarget(std::optional<QString> source, QString folder)
{
    LessonMediaStore::Placement placement = co_await placeMedia({source}, folder);
    // No database write follows here, so the copy is kept at once and storing the returned path is
    // up to the caller.
    placement.keep();
    co_return placement.placed.first();
}

// An empty result means the text could not be converted; the callers in this class then store
// NULL.
std::optional<QString> AppDatabase::_displayDateToIso(const QString& displayed)
{
    return DisplayDateText::toStored(displayed);
}

QCoro::Task<SqlRows> AppDatabase::getEvaluationsByCours(EvaluationFiltres filtres)
{
    auto db = co_await database();
    // The left join keeps evaluations whose type is unset or unknown, and type_nom then shows the
    // matiere. There is no filter on class or room, which agrees with the evaluation counts of the
    // course queries.
    QString sql = QStringLiteral(
        "SELECT e.uuid, e.matiere, e.date_evaluation, e.maximum, e.periode_uuid, "
        "COALESCE(te.nom, e.matiere) AS type_nom FROM dorvel_evaluation e "
        "LEFT JOIN dorvel_type_evaluation te ON te.uuid = e.type_evaluation_uuid "
        "WHERE e.cours_uuid = ? AND e.annee_scolaire_uuid = ?");
    QVariantList args{filtres.coursUuid, filtres.anneeScolaireUuid};
    if (filtres.periodeUuid) {
        sql += QStringLiteral(" AND e.periode_uuid = ?");
        args.append(*filtres.periodeUuid);
    }
    // Undated evaluations, or two of a day, stand in the same order on every installation.
    sql += QStringLiteral(" ORDER BY e.date_evaluation, e.uuid");
    co_return co_await db->query(sql, args);
}

QCoro::Task<SqlRows> AppDatabase::getTypesEvaluationByEcole(std::optional<QString> ecoleUuid)
{
    auto db = co_await database();
    // Without a school the result is an empty list and no query is run.
    if (!ecoleUuid)
        co_return SqlRows{};
    co_return co_await db->query(
        QStringLiteral("SELECT uuid, nom FROM dorvel_type_evaluation WHERE ecole_uuid = ? ORDER BY nom"), {*ecoleUuid});
}

QCoro::Task<void> AppDatabase::insertTypeEvaluation(QString ecoleUuid, QString nom)
{
    auto db = co_await database();
    co_await db->run([uuid = newUuid(), ecoleUuid, nom](SqliteDatabase& d) {
        const QString table = QStringLiteral("dorvel_type_evaluation");
        d.execute(QStringLiteral("INSERT INTO dorvel_type_evaluation (id, uuid, ecole_uuid, nom) VALUES (?, ?, ?, ?)"),
                  {nextId(d, table), uuid, ecoleUuid, nom});
    });
}

QCoro::Task<QString> AppDatabase::insertEvaluation(NouvelleEvaluation evaluation)
{
    auto db = co_await database();
    // Checked before a uuid is drawn or a row is built, so a refused maximum reaches no table.
    requireFiniteMaximum(evaluation.maximum);
    const QString uuid = newUuid();

    SqlRow row{{QStringLiteral("uuid"), uuid}, {QStringLiteral("sync"), 0}};
    if (evaluation.typeEvaluationUuid)
        row.insert(QStringLiteral("type_evaluation_uuid"), *evaluation.typeEvaluationUuid);
    row.insert(QStringLiteral("cours_uuid"), evaluation.coursUuid);
    row.insert(QStringLiteral("annee_scolaire_uuid"), evaluation.anneeScolaireUuid);
    if (evaluation.periodeUuid)
        row.insert(QStringLiteral("periode_uuid"), *evaluation.periodeUuid);
    if (evaluation.date)
        row.insert(QStringLiteral("date_evaluation"), optionalValue(_displayDateToIso(*evaluation.date)));
    row.insert(QStringLiteral("maximum"), evaluation.maximum);
    row.insert(QStringLiteral("matiere"), evaluation.matiere);

    // The marks are checked as they are written: a refused one leaves no row behind.
    co_await db->run([row, uuid, marks = evaluation.cotes](SqliteDatabase& d) {
        d.transaction([&] {
            SqlRow numbered = row;
            numbered.insert(QStringLiteral("id"), nextId(d, kEvaluation));
            // The evaluation goes in first because the marks are then written against its uuid.
            d.insert(kEvaluation, numbered);
            EvaluationMarks::writeNow(d, uuid, marks);
        });
    });
    co_return uuid;
}

QCoro::Task<void> AppDatabase::updateEvaluation(EvaluationModifiee evaluation)
{
    auto db = co_await database();
    if (evaluation.maximum)
        requireFiniteMaximum(*evaluation.maximum);

    SqlRow changes;
    if (evaluation.periodeUuid)
        changes.insert(QStringLiteral("periode_uuid"), optionalValue(*evaluation.periodeUuid));
    if (evaluation.typeEvaluationUuid)
        changes.insert(QStringLiteral("type_evaluation_uuid"), *evaluation.typeEvaluationUuid);
    // An absent date keeps the stored one, while a given date that cannot be converted clears it.
    if (evaluation.date)
        changes.insert(QStringLiteral("date_evaluation"), optionalValue(_displayDateToIso(*evaluation.date)));
    if (evaluation.maximum)
        changes.insert(QStringLiteral("maximum"), *evaluation.maximum);
    if (evaluation.matiere)
        changes.insert(QStringLiteral("matiere"), *evaluation.matiere);

    const QString uuid = evaluation.evaluationUuid;
    const Cotes given = evaluation.cotes;
    co_await db->run([changes, uuid, given](SqliteDatabase& d) {
        d.transaction([&] {
            // Edits of rows the server already has must travel again.
            if (!changes.isEmpty())
                ReceivedRowEdit::writeNow(d, kEvaluation, uuid, changes);
            // Runs even when no column changed, so marks can be edited alone. It follows the
            // column edit, so a new maximum is already in place when the marks are checked, and a
            // refused mark takes that edit back with it.
            EvaluationMarks::writeNow(d, uuid, given);
        });
    });
}

QCoro::Task<Cotes> AppDatabase::getCotesByEvaluation(QString evaluationUuid)
{
    auto db = co_await database();
    co_return co_await db->run([evaluationUuid](SqliteDatabase& d) { return EvaluationMarks::readNow(d, evaluationUuid); });
}
