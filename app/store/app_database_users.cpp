/*
 * Keeps the local user, the row with type_utilisateur = 1, along with their photo, validation code
 * and role requests at schools. Public coroutines open the database and hand jobs to it; the
 * helpers do the steps inside the job's transaction, so a registration or a request is written as
 * a whole. A user must be registered before a role can be requested. A request then waits without
 * an assignment date until it is approved, or turns into a tombstone with a negative id when it is
 * refused, and the lists leave out refused and revoked ones.
 */
#include "store/app_database.h"

#include "platform/core/clock.h"
#include "platform/core/credential_protector.h"
#include "received/received_row_edit.h"
#include "received/received_versions.h"
#include "received/unsent_change.h"
#include "store/photo_file.h"
#include "store/state_error.h"

namespace {

const QString kUsers = QStringLiteral("dorvel_utilisateur");
const QString kUserPhotos = QStringLiteral("dorvel_photo_utilisateur");
const QString kAssignments = QStringLiteral("dorvel_affectation");
const QString kSchools = QStringLiteral("dorvel_ecole");
const QString kUserPhotoFolder = QStringLiteral("photo_utilisateur");

// The table holds other people too, those listed by getUtilisateursByEcole among them, so a lookup
// of the local user has to filter on the type.
const QString kLocalUserUuid =
    QStringLiteral("SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1");

QVariant orNull(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariant orNull(const std::optional<qint64>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// One column of the local user: nothing without a local user, else the stored value.
QCoro::Task<std::optional<QVariant>> localUserColumn(AppDatabase& store, QString column)
{
    auto db = co_await store.database();
    const SqlRows rows = co_await db->query(QStringLiteral("SELECT ") + column
                                            + QStringLiteral(" FROM dorvel_utilisateur WHERE type_utilisateur = 1 "
                                                             "LIMIT 1"));
    if (rows.isEmpty())
        co_return std::nullopt;
    // The row goes through unprotectCredentials first, so that callers get the readable value and
    // not the protected one.
    co_return AppDatabase::unprotectCredentials(kUsers, rows.first()).value(column);
}

// Folds "no local user" and "column is NULL" into one empty result. needsCodeValidation has to
// tell them apart, so it looks at the outer value before calling this.
std::optional<QString> textOf(const std::optional<QVariant>& value)
{
    if (!value || value->isNull())
        return std::nullopt;
    return value->toString();
}

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Serves both a first registration and a repeated one. The photo is named only when given, so
// registering again without one keeps the stored photo; the registration date is replaced each
// time.
SqlRow userValues(const AppDatabase::NouvelUtilisateur& utilisateur, const QString& stamp)
{
    SqlRow values{{QStringLiteral("nom"), utilisateur.nom},
                  {QStringLiteral("adresse"), utilisateur.adresse},
                  {QStringLiteral("telephone"), utilisateur.telephone},
                  {QStringLiteral("email"), utilisateur.email}};
    if (utilisateur.photo)
        values.insert(QStringLiteral("photo"), *utilisateur.photo);
    // This value makes the row the local user that the other queries look for.
    values.insert(QStringLiteral("type_utilisateur"), 1);
    values.insert(QStringLiteral("date_enregistrement"), stamp);
    return values;
}

// The photo row of a user registered again is reused, so that one photo row is sent.
AppDatabase::NewRow saveUserPhotoRow(SqliteDatabase& db, const QString& userUuid, const QString& path,
                                     bool mayExist)
{
    // A user created a moment ago cannot have a photo row yet, so the caller passes false and the
    // search is skipped.
    if (mayExist) {
        const SqlRows rows = db.query(
            QStringLiteral("SELECT uuid, id FROM dorvel_photo_utilisateur WHERE utilisateur_uuid = ? LIMIT 1"),
            {userUuid});
        if (!rows.isEmpty() && !rows.first().isNull(QStringLiteral("uuid"))) {
            const QString uuid = rows.first().textOr(QStringLiteral("uuid"));
            db.execute(QStringLiteral("UPDATE dorvel_photo_utilisateur SET chemin_photo = ? WHERE uuid = ?"),
                       {path, uuid});
            // The UPDATE above is a plain statement, so the row is marked for the push separately.
            UnsentChange::markNow(db, kUserPhotos, uuid);
            return {uuid, rows.first().integer(QStringLiteral("id")).value_or(0)};
        }
    }
    return AppDatabase::insertNewRowNow(
        db, kUserPhotos, {{QStringLiteral("chemin_photo"), path}, {QStringLiteral("utilisateur_uuid"), userUuid}});
}

// Registers the local user once: a second registration writes over the existing row and keeps its
// uuid and id, so that assignments pointing to that uuid stay attached. Must run inside the
// caller's transaction, since user and photo row belong together.
InsertUtilisateurResult registerLocalUser(SqliteDatabase& db, const AppDatabase::NouvelUtilisateur& utilisateur,
                                          const QString& stamp)
{
    const SqlRow values = userValues(utilisateur, stamp);
    const SqlRows existing = db.query(
        QStringLiteral("SELECT uuid, id FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    InsertUtilisateurResult result;
    result.dateEnregistrement = stamp;
    if (existing.isEmpty()) {
        const AppDatabase::NewRow created = AppDatabase::insertNewRowNow(db, kUsers, values);
        result.uuid = created.uuid;
        result.id = created.id;
    } else {
        result.uuid = existing.first().textOr(QStringLiteral("uuid"));
        // An id that is NULL is reported as 0.
        result.id = existing.first().integer(QStringLiteral("id")).value_or(0);
        ReceivedRowEdit::writeNow(db, kUsers, result.uuid, values);
    }
    // Comes after the user's row because the file and the photo row both take the user's uuid,
    // known only now for a new user. Without a photo, photoId and photoUuid keep their initial
    // values.
    if (utilisateur.photo) {
        const QString path =
            PhotoFile::write(PhotoFile::ensureFolder(kUserPhotoFolder), result.uuid, *utilisateur.photo);
        const AppDatabase::NewRow photoRow = saveUserPhotoRow(db, result.uuid, path, !existing.isEmpty());
        result.photoId = photoRow.id;
        result.photoUuid = photoRow.uuid;
    }
    return result;
}

// Records the sync number for a row and runs the matching ReceivedVersions statement in the same
// transaction, so that neither lands without the other. The table name becomes part of the SQL, so
// it must be one of the constants above. A uuid that is not in the table updates nothing and
// raises no error.
QCoro::Task<void> storeStamp(AppDatabase& store, QString table, QString uuid, qint64 sync)
{
    auto db = co_await store.database();
    co_await db->run([table, uuid, sync](SqliteDatabase& d) {
        d.transaction([&] {
            d.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET sync = ? WHERE uuid = ?"), {sync, uuid});
            d.execute(ReceivedVersions::dropWhenSentStatement(table), {table, uuid, uuid});
        });
    });
}

// Finds the role by its label whatever the case: "PARENT" matches "Parent". SQLite's LOWER folds
// ASCII letters only, so accented letters must be written in the same case. An unknown label
// throws, which ends the whole request.
QString findRole(SqliteDatabase& db, const QString& label)
{
    const SqlRows rows =
        db.query(QStringLiteral("SELECT uuid FROM dorvel_droit WHERE LOWER(nom) = LOWER(?) LIMIT 1"), {label});
    if (rows.isEmpty())
        throw StateError(QStringLiteral("Rôle \"") + label + QStringLiteral("\" introuvable dans dorvel_droit."));
    return rows.first().textOr(QStringLiteral("uuid"));
}

// A school that is already stored is left as it is, even when the request carries another name or
// address.
void ensureSchool(SqliteDatabase& db, const AppDatabase::DemandeAffectation& demande)
{
    if (!db.query(QStringLiteral("SELECT uuid FROM dorvel_ecole WHERE uuid = ? LIMIT 1"), {demande.uuid}).isEmpty())
        return;
    // The school is the server's, a received row: numbers that would make it hold a change
    // waiting for the push (no server's stamp, a negative id) are kept as none, so that no
    // cycle sends it as this installation's own.
    SqlRow numbers{{QStringLiteral("id"), orNull(demande.id)}, {QStringLiteral("sync"), orNull(demande.sync)}};
    // Both numbers are dropped together: an id is not kept beside a missing stamp, nor a stamp
    // beside a negative id.
    if (UnsentChange::heldBy(kSchools, numbers))
        numbers = {{QStringLiteral("id"), QVariant()}, {QStringLiteral("sync"), QVariant()}};
    // Uses a plain insert and not insertNewRowNow, because the uuid comes with the request and the
    // row is not a new one to send.
    db.insert(kSchools, {{QStringLiteral("uuid"), demande.uuid},
                         {QStringLiteral("id"), numbers.value(QStringLiteral("id"))},
                         {QStringLiteral("sync"), numbers.value(QStringLiteral("sync"))},
                         {QStringLiteral("nom"), orNull(demande.nom)},
                         {QStringLiteral("sigle"), orNull(demande.sigle)},
                         {QStringLiteral("devise"), orNull(demande.devise)},
                         {QStringLiteral("adresse"), orNull(demande.adresse)}});
}

// A live request of the same user, school, role and child; tombstones count too.
std::optional<SqlRow> findSameAssignment(SqliteDatabase& db, const QString& userUuid, const QString& roleUuid,
                                         const AppDatabase::DemandeAffectation& demande)
{
    // A revocation date that is NULL or empty means not revoked. The id is not tested, so a
    // request refused as -12 is still found and no second one is created beside it.
    QString sql = QStringLiteral(
        "SELECT uuid, id FROM dorvel_affectation WHERE utilisateur_uuid = ? AND ecole_uuid = ? AND droit_uuid = ? "
        "AND (date_revocation IS NULL OR date_revocation = '') AND ");
    QVariantList args{userUuid, demande.uuid, roleUuid};
    // In SQL "code = NULL" is never true, so a request without a child needs IS NULL; otherwise
    // each repeat would add another row.
    if (demande.eleveUuid) {
        sql += QStringLiteral("code = ?");
        args.append(*demande.eleveUuid);
    } else {
        sql += QStringLiteral("code IS NULL");
    }
    const SqlRows rows = db.query(sql + QStringLiteral(" LIMIT 1"), args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Must run in a transaction, as it may write a school and an assignment. The user and the role are
// checked before ensureSchool, so a request that fails on either adds no school.
InsertAffectationResult requestAssignment(SqliteDatabase& db, const AppDatabase::DemandeAffectation& demande)
{
    const SqlRows users = db.query(kLocalUserUuid);
    if (users.isEmpty())
        throw StateError(QStringLiteral("Aucun utilisateur enregistré."));
    const QString userUuid = users.first().textOr(QStringLiteral("uuid"));
    InsertAffectationResult result;
    result.droitUuid = findRole(db, demande.role);
    ensureSchool(db, demande);
    // A repeated request writes no assignment: it returns the existing row's id and uuid with
    // dejaPresente set.
    if (const auto same = findSameAssignment(db, userUuid, result.droitUuid, demande)) {
        result.dejaPresente = true;
        result.id = same->integer(QStringLiteral("id")).value_or(0);
        result.uuid = same->textOr(QStringLiteral("uuid"));
        return result;
    }
    // The assignment date stays NULL until approuverAffectation fills it. code holds the child's
    // uuid, or NULL for a role that concerns no child.
    const AppDatabase::NewRow created =
        AppDatabase::insertNewRowNow(db, kAssignments,
                                     {{QStringLiteral("utilisateur_uuid"), userUuid},
                                      {QStringLiteral("ecole_uuid"), demande.uuid},
                                      {QStringLiteral("droit_uuid"), result.droitUuid},
                                      {QStringLiteral("raison_affection"), QVariant()},
                                      {QStringLiteral("date_affectation"), QVariant()},
                                      {QStringLiteral("date_revocation"), QVariant()},
                                      {QStringLiteral("code"), orNull(demande.eleveUuid)}});
    result.id = created.id;
    result.uuid = created.uuid;
    return result;
}

} // namespace

// The stamp is read before the job is queued, and the same text goes into the row and into the
// result.
QCoro::Task<InsertUtilisateurResult> AppDatabase::insertUtilisateur(NouvelUtilisateur utilisateur)
{
    auto db = co_await database();
    const QString stamp = Clock::localIsoTimestamp();
    auto job = [utilisateur, stamp](SqliteDatabase& d) {
        InsertUtilisateurResult result;
        d.transaction([&] { result = registerLocalUser(d, utilisateur, stamp); });
        return result;
    };
    InsertUtilisateurResult result = co_await db->run(std::move(job));
    co_return result;
}

QCoro::Task<void> AppDatabase::updateUtilisateurSync(QString uuid, qint64 sync)
{
    co_await storeStamp(*this, kUsers, uuid, sync);
}

QCoro::Task<void> AppDatabase::updatePhotoUtilisateurSync(QString uuid, qint64 sync)
{
    co_await storeStamp(*this, kUserPhotos, uuid, sync);
}

QCoro::Task<void> AppDatabase::updateAffectationSync(QString uuid, qint64 sync)
{
    co_await storeStamp(*this, kAssignments, uuid, sync);
}

// Counts users of every type, whereas the other checks look at the local user only.
QCoro::Task<bool> AppDatabase::hasUtilisateur()
{
    auto db = co_await database();
    const SqlRows rows = co_await db->query(QStringLiteral("SELECT COUNT(*) AS total FROM dorvel_utilisateur"));
    co_return !rows.isEmpty() && rows.first().integer(QStringLiteral("total")).value_or(0) > 0;
}

// Without a local user there is nothing to validate, so the answer is false. A code that is NULL,
// empty or only spaces gives true.
QCoro::Task<bool> AppDatabase::needsCodeValidation()
{
    const auto code = co_await localUserColumn(*this, QStringLiteral("code_validation"));
    if (!code)
        co_return false;
    co_return isBlank(textOf(code));
}

// Reads the raw column instead of using localUserColumn, because it must see the stored form. True
// only for a value that is marked as protected and cannot be unprotected here; a missing code or
// plain text gives false.
QCoro::Task<bool> AppDatabase::hasUnreadableCodeValidation()
{
    auto db = co_await database();
    const SqlRows rows = co_await db->query(
        QStringLiteral("SELECT code_validation FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1"));
    if (rows.isEmpty() || rows.first().isNull(QStringLiteral("code_validation")))
        co_return false;
    const QString stored = rows.first().textOr(QStringLiteral("code_validation"));
    co_return CredentialProtector::isProtected(stored) && !CredentialProtector::unprotect(stored);
}

QCoro::Task<std::optional<QString>> AppDatabase::getUtilisateurUuid()
{
    co_return textOf(co_await localUserColumn(*this, QStringLiteral("uuid")));
}

QCoro::Task<std::optional<QString>> AppDatabase::getUtilisateurTelephone()
{
    co_return textOf(co_await localUserColumn(*this, QStringLiteral("telephone")));
}

// A blank code counts as none; any other is returned untrimmed, exactly as it was read.
QCoro::Task<std::optional<QString>> AppDatabase::getUtilisateurCodeValidation()
{
    const std::optional<QString> code = textOf(co_await localUserColumn(*this, QStringLiteral("code_validation")));
    if (isBlank(code))
        co_return std::nullopt;
    co_return code;
}

// The code is protected before it reaches the SQL. Both uuid and telephone must match; if either
// differs, no row changes and the caller is not told.
QCoro::Task<void> AppDatabase::updateCodeValidation(QString uuid, QString telephone, QString code)
{
    auto db = co_await database();
    const SqlRow stored = protectCredentials(kUsers, {{QStringLiteral("code_validation"), code}});
    co_await db->execute(
        QStringLiteral("UPDATE dorvel_utilisateur SET code_validation = ? WHERE uuid = ? AND telephone = ?"),
        {stored.value(QStringLiteral("code_validation")), uuid, telephone});
}

// Gives one row per role, so a school where the user holds two roles appears twice. Requests still
// waiting are included, with date_affectation NULL. An id of NULL belongs to a row without a
// number yet and is kept; a negative one is a refused request and is left out.
QCoro::Task<SqlRows> AppDatabase::getEcolesAvecRole()
{
    auto db = co_await database();
    SqlRows rows = co_await db->query(QStringLiteral(
        "SELECT e.uuid, e.id, e.sync, e.nom, e.sigle, e.devise, e.adresse, d.nom AS role_nom, "
        "a.date_affectation, pe.chemin_photo "
        "FROM dorvel_ecole e "
        "INNER JOIN dorvel_affectation a ON a.ecole_uuid = e.uuid "
        "INNER JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
        "INNER JOIN dorvel_utilisateur u ON u.uuid = a.utilisateur_uuid "
        "LEFT JOIN dorvel_photo_ecole pe ON pe.ecole_uuid = e.uuid "
        "WHERE u.type_utilisateur = 1 "
        "AND u.uuid = (SELECT uuid FROM dorvel_utilisateur WHERE type_utilisateur = 1 LIMIT 1) "
        "AND (a.date_revocation IS NULL OR a.date_revocation = '') "
        "AND (a.id IS NULL OR a.id >= 0) "
        "ORDER BY e.nom ASC"));
    co_return rows;
}

QCoro::Task<SqlRows> AppDatabase::getUtilisateursByEcole(QString ecoleUuid)
{
    auto db = co_await database();
    SqlRows rows = co_await db->query(
        QStringLiteral("SELECT u.uuid, u.nom, u.telephone, u.email, u.photo, a.uuid AS affectation_uuid, "
                       "a.id AS affectation_id, a.sync AS affectation_sync, a.date_affectation, d.nom AS role_nom, "
                       "a.code AS eleve_code, e.uuid AS eleve_uuid, e.nom AS eleve_nom, e.postnom AS eleve_postnom, "
                       "e.prenom AS eleve_prenom, "
                       // The class of the child's latest school year here.
                       "(SELECT c.nom FROM dorvel_eleve_salle_annee esa "
                       "INNER JOIN dorvel_classe c ON c.uuid = esa.classe_uuid "
                       "LEFT JOIN dorvel_annee_scolaire an ON an.uuid = esa.annee_scolaire_uuid "
                       "WHERE esa.eleve_uuid = e.uuid AND esa.ecole_uuid = a.ecole_uuid "
                       "ORDER BY an.annee DESC, esa.id DESC LIMIT 1) AS eleve_classe_nom "
                       "FROM dorvel_affectation a "
                       "INNER JOIN dorvel_utilisateur u ON u.uuid = a.utilisateur_uuid "
                       "INNER JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
                       "LEFT JOIN dorvel_eleve e ON e.uuid = a.code "
                       "WHERE a.ecole_uuid = ? "
                       "AND (a.date_revocation IS NULL OR a.date_revocation = '') "
                       "AND (a.id IS NULL OR a.id >= 0) "
                       "ORDER BY d.nom ASC, u.nom ASC"),
        {ecoleUuid});
    co_return rows;
}

QCoro::Task<void> AppDatabase::approuverAffectation(QString uuid)
{
    auto db = co_await database();
    // The first ten characters of an ISO timestamp are its date: "2024-09-15T08:30:00" gives
    // "2024-09-15".
    const QString today = Clock::localIsoTimestamp().left(10);
    auto job = [uuid, today](SqliteDatabase& d) {
        ReceivedRowEdit::writeNow(d, kAssignments, uuid, {{QStringLiteral("date_affectation"), today}});
    };
    co_await db->run(std::move(job));
}

QCoro::Task<void> AppDatabase::refuserAffectation(QString uuid)
{
    auto db = co_await database();
    // Only a live number turns into a tombstone: refusing twice must not bring the row back.
    auto job = [uuid](SqliteDatabase& d) {
        // The new id depends on the current one, so an SQL expression is passed instead of a
        // value. An id of 12 becomes -12, and -12 stays -12. Zero and NULL fail both tests and
        // become -1, so a request that never had a number is hidden from the lists as well.
        ReceivedRowEdit::writeNow(d, kAssignments, uuid,
                                  QStringLiteral("id = CASE WHEN id > 0 THEN -id WHEN id < 0 THEN id ELSE -1 END"));
    };
    co_await db->run(std::move(job));
}

// Everything happens in one transaction: if the assignment cannot be written, the school added for
// it does not stay behind.
QCoro::Task<InsertAffectationResult> AppDatabase::insertAffectation(DemandeAffectation demande)
{
    auto db = co_await database();
    auto job = [demande](SqliteDatabase& d) {
        InsertAffectationResult result;
        d.transaction([&] { result = requestAssignment(d, demande); });
        return result;
    };
    InsertAffectationResult result = co_await db->run(std::move(job));
    co_return result;
}
