/*
 * Reads and writes school fees, payments, reductions, messages and parent-child listings through
 * asynchronous database calls. A fee's cost and currency live in separate rows at three levels
 * (school, section, class), and the fee queries take the most specific value they find, so the
 * helpers at the top match, build and check such rows for exactly one level. Methods that read
 * before they write, or write several rows, hand one synchronous block to the database, mostly
 * inside a transaction, so that check and write stay together. Deleted reductions may remain as
 * rows with a negative id, which the reading queries must filter out.
 */
#include "store/app_database.h"

#include "platform/core/clock.h"
#include "received/received_row_edit.h"
#include "store/display_date_text.h"

namespace {

// An absent value becomes a null QVariant, bound as SQL NULL. In the fee query a comparison such
// as "section_uuid = NULL" is never true, so a missing filter simply makes that join find nothing.
QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Absent and empty both count as not given. Where the two differ, as in updateFrais, where empty
// means "clear", the optional itself must be tested instead.
bool isGivenText(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

// The cost row of a fee at one level: the year, section and class either equal or absent.
struct CostLevelCondition {
    // Holds only fixed column names and placeholders; the values travel in args, which must stay
    // in the order of the question marks.
    QString where;
    QVariantList args;
};

// Builds the WHERE text and its arguments side by side. With a year Y and neither section nor
// class, it gives "frais_uuid = ? AND annee_scolaire_uuid = ? AND section_uuid IS NULL AND
// classe_uuid IS NULL" with the fee and Y as arguments: the school's own row, never a section's or
// a class's.
CostLevelCondition costLevelCondition(const AppDatabase::FraisModifie& frais)
{
    CostLevelCondition condition{QStringLiteral("frais_uuid = ?"), {frais.fraisUuid}};
    // Points into the caller's object, which outlives this loop; the identifiers are copied only
    // when appended to the arguments.
    const std::pair<const char*, const std::optional<QString>*> levels[] = {
        {"annee_scolaire_uuid", &frais.anneeScolaireUuid},
        {"section_uuid", &frais.sectionUuid},
        {"classe_uuid", &frais.classeUuid},
    };
    for (const auto& [column, value] : levels) {
        condition.where += QStringLiteral(" AND ") + QLatin1String(column);
        if (*value) {
            condition.where += QStringLiteral(" = ?");
            condition.args.append(**value);
        } else {
            // "= ?" with a null argument would match no row at all, so an absent level needs IS
            // NULL. Leaving the condition out would match the rows of lower levels as well.
            condition.where += QStringLiteral(" IS NULL");
        }
    }
    return condition;
}

// Cleared where its level holds none, a currency the fee list shows comes from a level above
// (the section's, the school's), and only that level can clear it.
bool clearsACurrencyHeldAbove(SqliteDatabase& d, AppDatabase::FraisModifie level)
{
    // Only a currency that is present but empty asks for clearing. An absent one leaves the stored
    // value alone, and a filled one replaces it.
    if (!level.sigleMonnaie || !level.sigleMonnaie->isEmpty() || !level.anneeScolaireUuid)
        return false;
    // A currency held by the level itself can be cleared there, so the levels above no longer
    // matter.
    const CostLevelCondition own = costLevelCondition(level);
    if (!d.query(QStringLiteral("SELECT 1 FROM dorvel_cout_frais WHERE ") + own.where
                     + QStringLiteral(" AND sigle_monnaie IS NOT NULL"),
                 own.args)
             .isEmpty())
        return false;
    // Climbs one level per turn by emptying the most specific identifier of the local copy, which
    // is why the parameter is taken by value. For a class in a section, the first turn looks at
    // the section's row and the second at the school's; the year stays set throughout. A request
    // already at school level skips the loop and gives false.
    while (level.classeUuid || level.sectionUuid) {
        (level.classeUuid ? level.classeUuid : level.sectionUuid).reset();
        const CostLevelCondition above = costLevelCondition(level);
        if (!d.query(QStringLiteral("SELECT 1 FROM dorvel_cout_frais WHERE ") + above.where
                         + QStringLiteral(" AND COALESCE(sigle_monnaie, '') <> ''"),
                     above.args)
                 .isEmpty())
            return true;
    }
    return false;
}

// Absent parts are left out of the row rather than written as empty text, so that
// costLevelCondition can find the row again through IS NULL.
SqlRow newCostRow(const QString& fraisUuid, const std::optional<QString>& annee,
                  const std::optional<QString>& section, const std::optional<QString>& classe,
                  const std::optional<qint64>& cout, const std::optional<QString>& sigle)
{
    SqlRow row{{QStringLiteral("frais_uuid"), fraisUuid}};
    if (annee)
        row.insert(QStringLiteral("annee_scolaire_uuid"), *annee);
    if (section)
        row.insert(QStringLiteral("section_uuid"), *section);
    if (classe)
        row.insert(QStringLiteral("classe_uuid"), *classe);
    if (cout)
        row.insert(QStringLiteral("cout"), *cout);
    // An empty currency must not be stored: COALESCE in the fee query skips NULL but accepts '',
    // so an empty text here would hide the currency of the level above.
    if (isGivenText(sigle))
        row.insert(QStringLiteral("sigle_monnaie"), *sigle);
    return row;
}

// Joins each fee to up to three cost rows and lets COALESCE choose class, then section, then
// school. Cost and currency are chosen separately: a class row with cost 50 and no currency, under
// a school row with 40 and "USD", gives 50 and "USD". The left joins keep fees without any cost,
// whose two columns are then null. The seven placeholders are, in order: year, section, class;
// year, section; year; school.
const QString kFraisByFiltres = QStringLiteral(
    "SELECT f.uuid, f.nom, "
    "COALESCE(cf_classe.cout, cf_section.cout, cf_ecole.cout) AS cout, "
    "COALESCE(cf_classe.sigle_monnaie, cf_section.sigle_monnaie, cf_ecole.sigle_monnaie) AS sigle_monnaie "
    "FROM dorvel_frais f "
    "LEFT JOIN dorvel_cout_frais cf_classe ON cf_classe.frais_uuid = f.uuid "
    "AND cf_classe.annee_scolaire_uuid = ? AND cf_classe.section_uuid = ? AND cf_classe.classe_uuid = ? "
    "LEFT JOIN dorvel_cout_frais cf_section ON cf_section.frais_uuid = f.uuid "
    "AND cf_section.annee_scolaire_uuid = ? AND cf_section.section_uuid = ? AND cf_section.classe_uuid IS NULL "
    "LEFT JOIN dorvel_cout_frais cf_ecole ON cf_ecole.frais_uuid = f.uuid "
    "AND cf_ecole.annee_scolaire_uuid = ? AND cf_ecole.section_uuid IS NULL AND cf_ecole.classe_uuid IS NULL "
    "WHERE f.ecole_uuid = ? ORDER BY f.nom");

// Stops inside the ON clause of the enrolment join, so that getEnfantsParentByEcole can add a year
// condition there. In the WHERE clause that condition would drop children with no enrolment in
// that year; here they stay, with an empty class name.
const QString kEnfantsParentSelect = QStringLiteral(
    "SELECT e.uuid AS eleve_uuid, e.nom, e.postnom, e.prenom, e.sexe, e.photo, "
    "COALESCE(MAX(c.nom), '') AS classe_nom, MAX(esa.salle_uuid) AS salle_uuid "
    "FROM dorvel_affectation a "
    "INNER JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
    "INNER JOIN dorvel_utilisateur u ON u.uuid = a.utilisateur_uuid "
    "INNER JOIN dorvel_eleve e ON e.uuid = a.code "
    "LEFT JOIN dorvel_eleve_salle_annee esa ON esa.eleve_uuid = e.uuid AND esa.ecole_uuid = a.ecole_uuid");

// Keeps assignments that are not revoked, whether the date is null or empty, and whose id is not
// negative. The grouping lists a child once even when several parents or guardians are assigned to
// it or it has several enrolments.
const QString kEnfantsParentRest = QStringLiteral(
    " LEFT JOIN dorvel_classe c ON c.uuid = esa.classe_uuid "
    "WHERE a.ecole_uuid = ? AND u.type_utilisateur = 1 "
    "AND (a.date_revocation IS NULL OR a.date_revocation = '') "
    "AND (a.id IS NULL OR a.id >= 0) "
    "AND LOWER(d.nom) IN ('parent', 'tuteur') "
    "GROUP BY e.uuid, e.nom, e.postnom, e.prenom, e.sexe, e.photo "
    "ORDER BY e.nom, e.postnom, e.prenom");

// Goes from the pupil's enrolment to the courses of that class in the same year, then to their
// evaluations. The rows describe evaluations and their maximum; no mark is selected. Grouping
// removes the repeats that arise when a course is linked to the class more than once, and the uuid
// settles the order of equal dates and ids.
const QString kResultatsEleve = QStringLiteral(
    "SELECT ev.uuid AS evaluation_uuid, ev.maximum, ev.matiere, ev.date_evaluation, te.nom AS type_nom "
    "FROM dorvel_eleve_salle_annee esa "
    "INNER JOIN dorvel_cours_classe cc ON cc.classe_uuid = esa.classe_uuid "
    "AND cc.annee_scolaire_uuid = esa.annee_scolaire_uuid "
    "INNER JOIN dorvel_evaluation ev ON ev.cours_uuid = cc.cours_uuid "
    "AND ev.annee_scolaire_uuid = cc.annee_scolaire_uuid "
    "LEFT JOIN dorvel_type_evaluation te ON te.uuid = ev.type_evaluation_uuid "
    "WHERE esa.eleve_uuid = ? AND esa.annee_scolaire_uuid = ? "
    "GROUP BY ev.uuid, ev.maximum, ev.matiere, ev.date_evaluation, te.nom "
    "ORDER BY ev.date_evaluation DESC, ev.id DESC, ev.uuid");

} // namespace

QCoro::Task<SqlRows> AppDatabase::getFraisByFiltres(FraisFiltres filtres)
{
    auto db = co_await database();
    const QVariant annee = optionalValue(filtres.anneeScolaireUuid);
    const QVariant section = optionalValue(filtres.sectionUuid);
    // The order must follow the placeholders of kFraisByFiltres, which is why year and section are
    // repeated. Without a year none of the cost joins can match, and the fees come back without
    // cost or currency.
    co_return co_await db->query(kFraisByFiltres, {annee, section, optionalValue(filtres.classeUuid), annee, section,
                                                   annee, filtres.ecoleUuid});
}

QCoro::Task<void> AppDatabase::insertFrais(NouveauFrais frais)
{
    auto db = co_await database();
    // The block captures its own copy of the data and does not depend on the caller's object while
    // it waits to run.
    co_await db->run([frais](SqliteDatabase& d) {
        // Fee and cost row are written together: if the second insert throws, the fee should not
        // remain without the cost it was entered with.
        d.transaction([&] {
            const NewRow fee = insertNewRowNow(
                d, QStringLiteral("dorvel_frais"),
                {{QStringLiteral("ecole_uuid"), frais.ecoleUuid}, {QStringLiteral("nom"), frais.nom}});
            // The cost row exists only for a given cost; a currency given alone is not stored. The
            // uuid of the fee just inserted links the two rows.
            if (frais.cout)
                insertNewRowNow(d, QStringLiteral("dorvel_cout_frais"),
                                newCostRow(fee.uuid, frais.anneeScolaireUuid, frais.sectionUuid, frais.classeUuid,
                                           frais.cout, frais.sigleMonnaie));
        });
    });
}

// Gives false only when the change is refused because the currency belongs to a higher level. True
// means accepted, even when nothing needed writing.
QCoro::Task<bool> AppDatabase::updateFrais(FraisModifie frais)
{
    auto db = co_await database();
    co_return co_await db->run([frais](SqliteDatabase& d) {
        bool written = false;
        d.transaction([&] {
            // Refused before anything is written: the user never sees part of a save as all of it.
            if (clearsACurrencyHeldAbove(d, frais))
                return;
            // Set before the early returns below, which leave only the inner block and still count
            // as success.
            written = true;
            if (frais.nom)
                ReceivedRowEdit::writeNow(d, QStringLiteral("dorvel_frais"), frais.fraisUuid,
                                          {{QStringLiteral("nom"), *frais.nom}}, ReceivedRowEdit::Stamp::unsent);
            // A currency given empty is cleared: with no cost, it is the only change of the level.
            if (!frais.cout && !frais.sigleMonnaie)
                return;
            const CostLevelCondition condition = costLevelCondition(frais);
            const SqlRows existing = d.query(
                QStringLiteral("SELECT uuid, sigle_monnaie FROM dorvel_cout_frais WHERE ") + condition.where,
                condition.args);
            // One of the two values is present at this point, so this is true exactly when the
            // currency was given empty and no cost came with it.
            const bool onlyClearing = !frais.cout && !isGivenText(frais.sigleMonnaie);
            if (existing.isEmpty()) {
                // No cost row of this level holds a currency to clear.
                if (onlyClearing)
                    return;
                // A cost given with an empty currency also arrives here; newCostRow leaves the
                // currency out, so the new row takes it from the level above.
                insertNewRowNow(d, QStringLiteral("dorvel_cout_frais"),
                                newCostRow(frais.fraisUuid, frais.anneeScolaireUuid, frais.sectionUuid,
                                           frais.classeUuid, frais.cout, frais.sigleMonnaie));
                return;
            }
            // The currency is already null, so a write would change nothing.
            if (onlyClearing && existing.first().isNull(QStringLiteral("sigle_monnaie")))
                return;
            SqlRow changes;
            if (frais.cout)
                changes.insert(QStringLiteral("cout"), *frais.cout);
            // Clearing stores NULL and not '', so that the fee query falls through to the currency
            // of the next level.
            if (frais.sigleMonnaie)
                changes.insert(QStringLiteral("sigle_monnaie"),
                               frais.sigleMonnaie->isEmpty() ? QVariant() : QVariant(*frais.sigleMonnaie));
            ReceivedRowEdit::writeNow(d, QStringLiteral("dorvel_cout_frais"), existing.first().textOr(QStringLiteral("uuid")),
                                      changes, ReceivedRowEdit::Stamp::unsent);
        });
        return written;
    });
}

QCoro::Task<SqlRows> AppDatabase::getPaiementsByEleveEtAnnee(EleveEtAnnee cle)
{
    auto db = co_await database();
    co_return co_await db->query(
        QStringLiteral("SELECT uuid, frais_uuid, montant, date_paiement, observation FROM dorvel_paiement "
                       "WHERE eleve_uuid = ? AND annee_scolaire_uuid = ? ORDER BY date_paiement DESC"),
        {cle.eleveUuid, cle.anneeScolaireUuid});
}

// Finds the pupil's class and section for the year, then runs the same fee query as
// getFraisByFiltres, so both show the same cost for the same class.
QCoro::Task<SqlRows> AppDatabase::getFraisByEleveEtAnnee(EleveAnneeEcole cle)
{
    auto db = co_await database();
    co_return co_await db->run([cle](SqliteDatabase& d) {
        // Several enrolments may exist for one year; the one with the highest id decides. The
        // class is left-joined, so an enrolment whose class is not found still gives a row, with a
        // null section.
        const SqlRows enrolment = d.query(
            QStringLiteral("SELECT esa.classe_uuid, c.section_uuid FROM dorvel_eleve_salle_annee esa "
                           "LEFT JOIN dorvel_classe c ON c.uuid = esa.classe_uuid "
                           "WHERE esa.eleve_uuid = ? AND esa.annee_scolaire_uuid = ? AND esa.ecole_uuid = ? "
                           "ORDER BY esa.id DESC LIMIT 1"),
            {cle.eleveUuid, cle.anneeScolaireUuid, cle.ecoleUuid});
        // Without an enrolment an empty row stands in, and the query still lists the school's
        // fees, with the cost of the school level where there is one.
        const SqlRow classe = enrolment.isEmpty() ? SqlRow() : enrolment.first();
        const QVariant section = classe.value(QStringLiteral("section_uuid"));
        return d.query(kFraisByFiltres, {cle.anneeScolaireUuid, section, classe.value(QStringLiteral("classe_uuid")),
                                         cle.anneeScolaireUuid, section, cle.anneeScolaireUuid, cle.ecoleUuid});
    });
}

// Date and observation enter the row only when given; the date passes through DisplayDateText
// first, as it comes in display form.
QCoro::Task<void> AppDatabase::insertPaiement(NouveauPaiement paiement)
{
    auto db = co_await database();
    SqlRow row{{QStringLiteral("eleve_uuid"), paiement.eleveUuid},
               {QStringLiteral("frais_uuid"), paiement.fraisUuid},
               {QStringLiteral("annee_scolaire_uuid"), paiement.anneeScolaireUuid},
               {QStringLiteral("montant"), paiement.montant}};
    if (paiement.datePaiement)
        row.insert(QStringLiteral("date_paiement"), DisplayDateText::toStoredOrUnchanged(*paiement.datePaiement));
    if (isGivenText(paiement.observation))
        row.insert(QStringLiteral("observation"), *paiement.observation);
    co_await insertNewRow(*db, QStringLiteral("dorvel_paiement"), row);
}

// Rows with a null id are kept on purpose: "id >= 0" alone is not true for NULL and would hide
// them.
QCoro::Task<SqlRows> AppDatabase::getRaisonsReductionByEcole(QString ecoleUuid)
{
    auto db = co_await database();
    co_return co_await db->query(QStringLiteral("SELECT uuid, nom FROM dorvel_raison_reduction "
                                                "WHERE ecole_uuid = ? AND (id IS NULL OR id >= 0) ORDER BY nom"),
                                 {ecoleUuid});
}

// Gives back the new row's uuid, which a reduction needs as its raisonReductionUuid.
QCoro::Task<QString> AppDatabase::insertRaisonReduction(QString ecoleUuid, QString nom)
{
    auto db = co_await database();
    const NewRow created = co_await insertNewRow(
        *db, QStringLiteral("dorvel_raison_reduction"),
        {{QStringLiteral("ecole_uuid"), ecoleUuid}, {QStringLiteral("nom"), nom}});
    co_return created.uuid;
}

// The reason is left-joined, so a reduction whose reason row is missing is still listed, with a
// null name; SQLite sorts those first.
QCoro::Task<SqlRows> AppDatabase::getReductionsByEleveEtAnnee(EleveEtAnnee cle)
{
    auto db = co_await database();
    co_return co_await db->query(
        QStringLiteral("SELECT r.uuid, r.frais_uuid, r.annee_scolaire_uuid, r.raison_reduction_uuid, "
                       "rr.nom AS raison_nom, r.montant, r.detail "
                       "FROM dorvel_reduction r "
                       "LEFT JOIN dorvel_raison_reduction rr ON rr.uuid = r.raison_reduction_uuid "
                       "WHERE r.eleve_uuid = ? AND r.annee_scolaire_uuid = ? AND (r.id IS NULL OR r.id >= 0) "
                       "ORDER BY rr.nom"),
        {cle.eleveUuid, cle.anneeScolaireUuid});
}

QCoro::Task<void> AppDatabase::insertReduction(NouvelleReduction reduction)
{
    auto db = co_await database();
    co_await insertNewRow(*db, QStringLiteral("dorvel_reduction"),
                          {{QStringLiteral("eleve_uuid"), reduction.eleveUuid},
                           {QStringLiteral("frais_uuid"), reduction.fraisUuid},
                           {QStringLiteral("annee_scolaire_uuid"), reduction.anneeScolaireUuid},
                           {QStringLiteral("raison_reduction_uuid"), reduction.raisonReductionUuid},
                           {QStringLiteral("montant"), reduction.montant}});
}

// Tells whether a live reduction was found, not whether something changed: an existing row with no
// new values gives true and is not written.
QCoro::Task<bool> AppDatabase::updateReduction(ReductionModifiee reduction)
{
    auto db = co_await database();
    co_return co_await db->run([reduction](SqliteDatabase& d) {
        bool there = false;
        d.transaction([&] {
            // A tombstone is gone as well: writing into it would change nothing anywhere.
            there = !d.query(QStringLiteral("SELECT 1 FROM dorvel_reduction WHERE uuid = ? AND (id IS NULL OR id >= 0) "
                                            "LIMIT 1"),
                             {reduction.reductionUuid})
                         .isEmpty();
            // Only the given values enter the update, so an absent reason or amount keeps what is
            // stored.
            SqlRow changes;
            if (reduction.raisonReductionUuid)
                changes.insert(QStringLiteral("raison_reduction_uuid"), *reduction.raisonReductionUuid);
            if (reduction.montant)
                changes.insert(QStringLiteral("montant"), *reduction.montant);
            if (there && !changes.isEmpty())
                ReceivedRowEdit::writeNow(d, QStringLiteral("dorvel_reduction"), reduction.reductionUuid, changes);
        });
        return there;
    });
}

// Deletes in one of two ways, depending on sync: the row is removed outright, or kept with a
// negative id that the reading queries filter out. An unknown uuid does nothing.
QCoro::Task<void> AppDatabase::deleteReduction(QString reductionUuid)
{
    auto db = co_await database();
    co_await db->run([reductionUuid](SqliteDatabase& d) {
        const SqlRows rows = d.query(QStringLiteral("SELECT id, sync FROM dorvel_reduction WHERE uuid = ? LIMIT 1"),
                                     {reductionUuid});
        if (rows.isEmpty())
            return;
        // A null sync counts as 0, so such a row is removed outright too.
        if (rows.first().integer(QStringLiteral("sync")).value_or(0) == 0) {
            d.execute(QStringLiteral("DELETE FROM dorvel_reduction WHERE uuid = ?"), {reductionUuid});
            return;
        }
        // A tombstone: its stamp, neither 0 nor none here, turns negative as any marked row's.
        ReceivedRowEdit::writeNow(d, QStringLiteral("dorvel_reduction"), reductionUuid,
                                  QStringLiteral("id = CASE WHEN id IS NULL THEN -1 WHEN id > 0 THEN -id ELSE id END"));
    });
}

// The date is the local day in ISO form, so sorting it as text in getMessagesByNiveau is also
// sorting it by time.
QCoro::Task<void> AppDatabase::insertMessage(NouveauMessage message)
{
    auto db = co_await database();
    SqlRow row{{QStringLiteral("objet"), message.objet},
               {QStringLiteral("message"), message.message},
               {QStringLiteral("date_message"), Clock::localNow().date().toString(QStringLiteral("yyyy-MM-dd"))},
               {QStringLiteral("niveau_uuid"), message.niveauUuid},
               {QStringLiteral("point_retrancher"), message.pointRetrancher}};
    if (message.anneeScolaireUuid)
        row.insert(QStringLiteral("annee_scolaire_uuid"), *message.anneeScolaireUuid);
    co_await insertNewRow(*db, QStringLiteral("dorvel_message"), row);
}

QCoro::Task<SqlRows> AppDatabase::getMessagesByNiveau(QString niveauUuid)
{
    auto db = co_await database();
    // Dates written by insertMessage carry no time of day, so the id orders messages of the same
    // day, highest first.
    co_return co_await db->query(QStringLiteral("SELECT * FROM dorvel_message WHERE niveau_uuid = ? "
                                                "ORDER BY date_message DESC, id DESC"),
                                 {niveauUuid});
}

QCoro::Task<SqlRows> AppDatabase::getEnfantsParentByEcole(QString ecoleUuid, std::optional<QString> anneeScolaireUuid)
{
    auto db = co_await database();
    QString sql = kEnfantsParentSelect;
    QVariantList args;
    if (anneeScolaireUuid) {
        // The year's placeholder comes before the school's in the finished text, so its argument
        // must be appended first.
        sql += QStringLiteral(" AND esa.annee_scolaire_uuid = ?");
        args.append(*anneeScolaireUuid);
    }
    sql += kEnfantsParentRest;
    args.append(ecoleUuid);
    co_return co_await db->query(sql, args);
}

QCoro::Task<SqlRows> AppDatabase::getResultatsEleveByAnnee(EleveEtAnnee cle)
{
    auto db = co_await database();
    co_return co_await db->query(kResultatsEleve, {cle.eleveUuid, cle.anneeScolaireUuid});
}
