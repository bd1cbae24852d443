/*
 * Checks fees, their costs, payments, reductions, messages and a parent's view of a child against
 * a store that starts afresh for each test and each data row. Rows are mostly planted with raw
 * SQL, so that a test can set ids and sync values itself, then an AppDatabase call is awaited and
 * its answer or the stored rows are compared. Two rules run through the fee tests: cost and
 * currency are looked up apart, class before section before school, and an update touches the row
 * of the named level alone. The sync column shows what a write did: 0 on new rows and on changed
 * fees and costs, a negated value on changed or deleted reductions.
 */
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}



// Tells "not given" from "given but empty": a null pointer becomes nullopt, while "" would become
// a present, empty string. Updates treat the two differently, an absent currency being kept and an
// empty one cleared.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

// QTest runs each private slot as a test and feeds it the rows of the slot of the same name ending
// in _data, so the two must be renamed together. seedLayeredFee stays outside the slots so that it
// is not run as a test itself.
class TestFees : public QObject {
    Q_OBJECT

private:
    // Built by init() and dropped by cleanup(), which QTest calls around each data row too, so no
    // row sees what the one before it stored.
    std::unique_ptr<TestEnvironment> env;

    // One fee with a school-level cost of 100 USD and a class-level cost of 80 without currency.
    QString seedLayeredFee()
    {
        // The fee starts at sync 5, so a write that sets it to 0 and a refusal that leaves it
        // alone can be told apart.
        execute("INSERT INTO dorvel_frais (uuid, id, sync, ecole_uuid, nom) VALUES ('f1', 1, 5, 'e1', 'Minerval')");
        // NULL in both section and class makes a cost the whole school's. The class row has a cost
        // but no currency, which forces the two values to come from different rows. The ids 1 and
        // 2 matter as well: a row added later is expected to get 3.
        execute("INSERT INTO dorvel_cout_frais (uuid, id, frais_uuid, annee_scolaire_uuid, section_uuid, classe_uuid, "
                "cout, sigle_monnaie) VALUES ('c-ecole', 1, 'f1', 'a1', NULL, NULL, 100, 'USD'), "
                "('c-classe', 2, 'f1', 'a1', 's1', 'k1', 80, NULL)");
        return QStringLiteral("f1");
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    // Without this reset, the assignment in init() would build the next environment while the old
    // one was still alive.
    void cleanup() { env.reset(); }

    // A null QVariant in the last two columns stands for a fee listed without cost or currency.
    void feeCostComesFromTheMostSpecificLevel_data()
    {
        QTest::addColumn<std::optional<QString>>("annee");
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<std::optional<QString>>("classe");
        QTest::addColumn<QVariant>("cout");
        QTest::addColumn<QVariant>("sigle");
        // The class row gives 80 and stops the search for a cost; its currency is NULL, so that
        // search goes on up to the school row and finds USD.
        QTest::newRow("class cost, school currency") << opt("a1") << opt("s1") << opt("k1") << QVariant(80)
                                                     << QVariant("USD");
        // Class k2 has no row of its own. The row of k1 names section s1 too, but its class is
        // set, so it must not pass for a section cost: the school's 100 USD is left.
        QTest::newRow("other class of the section") << opt("a1") << opt("s1") << opt("k2") << QVariant(100)
                                                    << QVariant("USD");
        // Costs belong to a year, so without one, or with a year that has none, the fee is still
        // listed but carries no cost.
        QTest::newRow("no year") << opt(nullptr) << opt("s1") << opt("k1") << QVariant() << QVariant();
        QTest::newRow("other year") << opt("a2") << opt("s1") << opt("k1") << QVariant() << QVariant();
    }

    void feeCostComesFromTheMostSpecificLevel()
    {
        QFETCH(std::optional<QString>, annee);
        QFETCH(std::optional<QString>, section);
        QFETCH(std::optional<QString>, classe);
        QFETCH(QVariant, cout);
        QFETCH(QVariant, sigle);
        seedLayeredFee();
        const SqlRows rows = await(store().getFraisByFiltres(
            {.anneeScolaireUuid = annee, .classeUuid = classe, .ecoleUuid = "e1", .sectionUuid = section}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().columns(), QStringList({"uuid", "nom", "cout", "sigle_monnaie"}));
        // A null QVariant would convert to 0, which is a real cost, so it is turned into nullopt
        // before the comparison.
        QCOMPARE(rows.first().integer("cout"), cout.isNull() ? std::nullopt : std::optional<qint64>(cout.toLongLong()));
        QCOMPARE(rows.first().text("sigle_monnaie"), sigle.isNull() ? std::nullopt : std::optional(sigle.toString()));
    }

    // All three levels hold something here: the class a cost of 80, the section a currency alone,
    // the school 100 USD. The nearest value of each kind wins, which gives 80 CDF, a pair no
    // single row holds.
    void sectionCurrencyIsChosenApartFromTheCost()
    {
        seedLayeredFee();
        execute("INSERT INTO dorvel_cout_frais (uuid, id, frais_uuid, annee_scolaire_uuid, section_uuid, classe_uuid, "
                "cout, sigle_monnaie) VALUES ('c-section', 3, 'f1', 'a1', 's1', NULL, NULL, 'CDF')");
        const SqlRows rows = await(store().getFraisByFiltres(
            {.anneeScolaireUuid = "a1", .classeUuid = "k1", .ecoleUuid = "e1", .sectionUuid = "s1"}));
        QCOMPARE(rows.first().integer("cout"), 80);
        QCOMPARE(rows.first().text("sigle_monnaie"), QStringLiteral("CDF"));
    }

    // The fees of a student: the cost and currency of the class it is enrolled in that year at
    // this school, else those of the whole school.
    void studentFeesFollowItsEnrolment_data()
    {
        QTest::addColumn<QString>("eleve");
        QTest::addColumn<QVariant>("cout");
        QTest::addColumn<QVariant>("sigle");
        // CDF is held by the section row only, so this result also shows that the section was
        // found through the student's class.
        QTest::newRow("enrolled in the class") << "el-classe" << QVariant(80) << QVariant("CDF");
        // The enrolment is of the right year and class but at school e2, while the fees are asked
        // for at e1, so the class cost of 80 must not apply.
        QTest::newRow("enrolled in another school") << "el-ailleurs" << QVariant(100) << QVariant("USD");
        QTest::newRow("enrolled another year") << "el-avant" << QVariant(100) << QVariant("USD");
        QTest::newRow("not enrolled") << "el-aucun" << QVariant(100) << QVariant("USD");
    }

    void studentFeesFollowItsEnrolment()
    {
        QFETCH(QString, eleve);
        QFETCH(QVariant, cout);
        QFETCH(QVariant, sigle);
        seedLayeredFee();
        execute("INSERT INTO dorvel_cout_frais (uuid, id, frais_uuid, annee_scolaire_uuid, section_uuid, classe_uuid, "
                "cout, sigle_monnaie) VALUES ('c-section', 3, 'f1', 'a1', 's1', NULL, NULL, 'CDF')");
        // The call below passes neither class nor section. The enrolment leads to k1, and this row
        // leads from k1 to section s1.
        execute("INSERT INTO dorvel_classe (uuid, id, section_uuid, nom) VALUES ('k1', 1, 's1', '1ère A')");
        // The three enrolments name the same class, so year and school alone decide which student
        // gets the class cost.
        execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, eleve_uuid, annee_scolaire_uuid, ecole_uuid, classe_uuid) "
                "VALUES ('esa1', 1, 'el-classe', 'a1', 'e1', 'k1'), ('esa2', 2, 'el-ailleurs', 'a1', 'e2', 'k1'), "
                "('esa3', 3, 'el-avant', 'a0', 'e1', 'k1')");
        const SqlRows rows = await(store().getFraisByEleveEtAnnee({.anneeScolaireUuid = "a1", .eleveUuid = eleve, .ecoleUuid = "e1"}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().columns(), QStringList({"uuid", "nom", "cout", "sigle_monnaie"}));
        QCOMPARE(rows.first().integer("cout"), cout.toLongLong());
        QCOMPARE(rows.first().text("sigle_monnaie"), sigle.toString());
    }

    // A currency means nothing without a cost at creation: the second fee gives USD but no cost,
    // and no cost row is written for it.
    void insertFraisWritesACostRowOnlyWithACost()
    {
        await(store().insertFrais({.anneeScolaireUuid = "a1", .cout = 50, .ecoleUuid = "e1", .nom = "Avec coût",
                                   .sigleMonnaie = ""}));
        await(store().insertFrais({.anneeScolaireUuid = "a1", .ecoleUuid = "e1", .nom = "Sans coût",
                                   .sigleMonnaie = "USD"}));
        const SqlRows fees = query("SELECT nom, sync FROM dorvel_frais ORDER BY nom");
        QCOMPARE(fees.size(), 2);
        const SqlRows costs = query("SELECT f.nom, cf.cout, cf.sigle_monnaie, cf.section_uuid, cf.classe_uuid, cf.sync "
                                    "FROM dorvel_cout_frais cf JOIN dorvel_frais f ON f.uuid = cf.frais_uuid");
        QCOMPARE(costs.size(), 1);
        QCOMPARE(costs.first().text("nom"), QStringLiteral("Avec coût"));
        QCOMPARE(costs.first().integer("cout"), 50);
        // The empty currency given is stored as NULL, not as an empty text, so that a lookup would
        // treat the level as having none.
        QVERIFY(costs.first().isNull("sigle_monnaie"));
        // No section was given, so the cost is written at the level of the whole school.
        QVERIFY(costs.first().isNull("section_uuid"));
        QCOMPARE(costs.first().integer("sync"), 0);
    }

    // The class row starts as 80 without currency. Each data row expects two cost rows afterwards,
    // since the level already has one and it is changed in place.
    void updateFraisWritesTheCostRowOfItsLevel_data()
    {
        QTest::addColumn<std::optional<qint64>>("cout");
        QTest::addColumn<std::optional<QString>>("sigle");
        QTest::addColumn<QVariant>("coutClasse");
        QTest::addColumn<QVariant>("sigleClasse");
        QTest::addColumn<int>("costRows");
        QTest::newRow("new cost") << std::optional<qint64>(90) << opt(nullptr) << QVariant(90) << QVariant() << 2;
        QTest::newRow("currency only") << std::optional<qint64>() << opt("EUR") << QVariant(80) << QVariant("EUR") << 2;
        // The row of the level is left out of the write when neither cost nor currency is given,
        // though the fee itself is renamed.
        QTest::newRow("nothing but the name") << std::optional<qint64>() << opt(nullptr) << QVariant(80) << QVariant() << 2;
        QTest::newRow("cost and currency") << std::optional<qint64>(70) << opt("CDF") << QVariant(70) << QVariant("CDF")
                                           << 2;
    }

    void updateFraisWritesTheCostRowOfItsLevel()
    {
        QFETCH(std::optional<qint64>, cout);
        QFETCH(std::optional<QString>, sigle);
        QFETCH(QVariant, coutClasse);
        QFETCH(QVariant, sigleClasse);
        QFETCH(int, costRows);
        seedLayeredFee();
        // A value that no write gives makes untouched rows visible: they keep 9, while a changed
        // one goes to 0.
        execute("UPDATE dorvel_cout_frais SET sync = 9");
        QVERIFY(await(store().updateFrais({.anneeScolaireUuid = "a1", .classeUuid = "k1", .cout = cout, .fraisUuid = "f1",
                                           .nom = "Minerval 2", .sectionUuid = "s1", .sigleMonnaie = sigle})));
        const SqlRows fee = query("SELECT nom, sync FROM dorvel_frais");
        QCOMPARE(fee.first().text("nom"), QStringLiteral("Minerval 2"));
        // The fee goes from 5 to 0, unlike a changed reduction, which keeps its number with the
        // sign turned.
        QCOMPARE(fee.first().integer("sync"), 0);
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_cout_frais").first().integer("n"), costRows);
        const SqlRow classCost = query("SELECT cout, sigle_monnaie, sync FROM dorvel_cout_frais WHERE uuid = 'c-classe'")
                                     .first();
        QCOMPARE(classCost.value("cout").toLongLong(), coutClasse.toLongLong());
        QCOMPARE(classCost.value("sigle_monnaie"), sigleClasse.isNull() ? QVariant() : sigleClasse);
        // Mirrors the rule for the data rows above: a cost, or a currency that is not empty,
        // changes the level. An empty currency can be a change too, but that case has its own test
        // below.
        const bool touched = cout || (sigle && !sigle->isEmpty());
        QCOMPARE(classCost.integer("sync"), touched ? 0 : 9);
        // The school row lies above the level named and must not be marked by a change made for
        // the class.
        QCOMPARE(query("SELECT sync FROM dorvel_cout_frais WHERE uuid = 'c-ecole'").first().integer("sync"), 9);
    }

    void updateFraisEmptyCurrencyClearsAnExistingOne_data()
    {
        QTest::addColumn<std::optional<qint64>>("cout");
        QTest::newRow("with the cost") << std::optional<qint64>(100);
        // The currency alone cleared is a change of the level as well.
        QTest::newRow("currency only") << std::optional<qint64>();
    }

    // With neither section nor class the level is the school's, whose row holds USD. An empty
    // currency sets it to NULL there, leaves the cost at 100 and brings sync from 9 to 0, whether
    // or not the cost is sent along.
    void updateFraisEmptyCurrencyClearsAnExistingOne()
    {
        QFETCH(std::optional<qint64>, cout);
        seedLayeredFee();
        execute("UPDATE dorvel_cout_frais SET sync = 9");
        QVERIFY(await(store().updateFrais({.anneeScolaireUuid = "a1", .cout = cout, .fraisUuid = "f1", .nom = "Minerval",
                                           .sigleMonnaie = ""})));
        const SqlRow schoolCost =
            query("SELECT cout, sigle_monnaie, sync FROM dorvel_cout_frais WHERE uuid = 'c-ecole'").first();
        QVERIFY(schoolCost.isNull("sigle_monnaie"));
        QCOMPARE(schoolCost.integer("cout"), 100);
        QCOMPARE(schoolCost.integer("sync"), 0);
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_cout_frais").first().integer("n"), 2);
    }

    // The currency the list shows there is the school's: clearing it below writes nothing at all.
    void updateFraisRefusesClearingACurrencyHeldAbove_data()
    {
        QTest::addColumn<std::optional<QString>>("section");
        QTest::addColumn<std::optional<QString>>("classe");
        QTest::addColumn<std::optional<qint64>>("cout");
        // The class shows USD only because the school holds it; its own currency is already NULL,
        // so there is nothing at this level that clearing could remove.
        QTest::newRow("class row without one") << opt("s1") << opt("k1") << std::optional<qint64>();
        // The cost of 90 would be valid alone, but it is refused together with the currency, so
        // the caller is not left with half a change.
        QTest::newRow("class row without one, a cost typed") << opt("s1") << opt("k1") << std::optional<qint64>(90);
        // Only a school row and a class row are seeded, so the section has none, and the refusal
        // must not leave a new one behind.
        QTest::newRow("section without a row") << opt("s1") << opt(nullptr) << std::optional<qint64>(70);
        QTest::newRow("class without a row") << opt("s1") << opt("k2") << std::optional<qint64>();
    }

    void updateFraisRefusesClearingACurrencyHeldAbove()
    {
        QFETCH(std::optional<QString>, section);
        QFETCH(std::optional<QString>, classe);
        QFETCH(std::optional<qint64>, cout);
        seedLayeredFee();
        // Whole rows are kept for comparison, sorted by uuid so that the order cannot differ
        // between the two readings.
        const SqlRows costs = query("SELECT * FROM dorvel_cout_frais ORDER BY uuid");
        // The refusal is told by the returned false, not by an exception, so a caller has to look
        // at the result.
        QVERIFY(!await(store().updateFrais({.anneeScolaireUuid = "a1", .classeUuid = classe, .cout = cout,
                                            .fraisUuid = "f1", .nom = "Minerval 2", .sectionUuid = section,
                                            .sigleMonnaie = ""})));
        // The new name was sent in the same call and is dropped as well: name and sync are still
        // those of the seed.
        QCOMPARE(query("SELECT nom, sync FROM dorvel_frais"), SqlRows({SqlRow{{"nom", "Minerval"}, {"sync", qint64(5)}}}));
        QCOMPARE(query("SELECT * FROM dorvel_cout_frais ORDER BY uuid"), costs);
    }

    // Held by the level itself, the currency is cleared there, the school's above notwithstanding.
    void updateFraisClearsTheLevelsOwnCurrencyUnderOneAbove()
    {
        seedLayeredFee();
        // Now the class has a currency of its own, which is what separates this accepted call from
        // the refused ones above.
        execute("UPDATE dorvel_cout_frais SET sigle_monnaie = 'EUR' WHERE uuid = 'c-classe'");
        QVERIFY(await(store().updateFrais(
            {.anneeScolaireUuid = "a1", .classeUuid = "k1", .fraisUuid = "f1", .sectionUuid = "s1", .sigleMonnaie = ""})));
        QVERIFY(query("SELECT sigle_monnaie FROM dorvel_cout_frais WHERE uuid = 'c-classe'").first().isNull("sigle_monnaie"));
        QCOMPARE(query("SELECT sigle_monnaie FROM dorvel_cout_frais WHERE uuid = 'c-ecole'").first().text("sigle_monnaie"),
                 std::optional<QString>("USD"));
    }

    // The update names section s2, which has no cost row, so one is added with the cost given
    // instead of the school row being changed.
    void updateFraisAddsACostRowAtAMissingLevel()
    {
        seedLayeredFee();
        await(store().updateFrais(
            {.anneeScolaireUuid = "a1", .cout = 60, .fraisUuid = "f1", .nom = "Minerval", .sectionUuid = "s2"}));
        const SqlRows added = query("SELECT cout, sync, section_uuid, classe_uuid, id FROM dorvel_cout_frais "
                                    "WHERE section_uuid = 's2'");
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().integer("cout"), 60);
        QVERIFY(added.first().isNull("classe_uuid"));
        // The seed used the ids 1 and 2, and the new row takes the next.
        QCOMPARE(added.first().integer("id"), 3);
    }

    void paymentDateIsTurnedIntoIsoOnlyFromThreeParts_data()
    {
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<QVariant>("stored");
        // Split at the slashes, the text gives 07, 04 and 2024, which are put back in reverse as
        // 2024-04-07.
        QTest::newRow("dd/MM/yyyy") << opt("07/04/2024") << QVariant("2024-04-07");
        QTest::newRow("other shape") << opt("2024-04-07") << QVariant("2024-04-07");
        // Two parts hold no year to build an ISO date from, so the text is stored as received and
        // not refused.
        QTest::newRow("two parts") << opt("07/04") << QVariant("07/04");
        QTest::newRow("none") << opt(nullptr) << QVariant();
    }

    void paymentDateIsTurnedIntoIsoOnlyFromThreeParts()
    {
        QFETCH(std::optional<QString>, date);
        QFETCH(QVariant, stored);
        await(store().insertPaiement({.anneeScolaireUuid = "a1", .datePaiement = date, .eleveUuid = "el1",
                                      .fraisUuid = "f1", .montant = 12.5, .observation = ""}));
        const SqlRows rows = await(store().getPaiementsByEleveEtAnnee({.anneeScolaireUuid = "a1", .eleveUuid = "el1"}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().columns(), QStringList({"uuid", "frais_uuid", "montant", "date_paiement", "observation"}));
        QCOMPARE(rows.first().value("date_paiement"), stored);
        QCOMPARE(rows.first().real("montant"), 12.5);
        // An empty observation is stored as NULL, as an empty currency is for a fee.
        QVERIFY(rows.first().isNull("observation"));
    }

    // A row whose sync is 0 or NULL is removed outright. One with another sync stays as a
    // tombstone, with id and sync both negative. The last two columns are read only for rows that
    // stay.
    void deleteReductionRemovesOrTombstones_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QVariant>("sync");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<qint64>("idAfter");
        QTest::addColumn<qint64>("syncAfter");
        QTest::newRow("never sent") << QVariant(4) << QVariant(0) << true << qint64(0) << qint64(0);
        QTest::newRow("sync NULL") << QVariant(4) << QVariant() << true << qint64(0) << qint64(0);
        QTest::newRow("sent") << QVariant(4) << QVariant(12) << false << qint64(-4) << qint64(-12);
        // The sync is already negative here and must stay so: a plain change of sign would turn
        // -12 into 12.
        QTest::newRow("changed since sent") << QVariant(4) << QVariant(-12) << false << qint64(-4) << qint64(-12);
        // There is no id to negate, so the tombstone gets -1, which still marks it as deleted.
        QTest::newRow("sent, id NULL") << QVariant() << QVariant(12) << false << qint64(-1) << qint64(-12);
        // Deleting twice changes nothing more: -4 and -12 stay as they are.
        QTest::newRow("already a tombstone") << QVariant(-4) << QVariant(-12) << false << qint64(-4) << qint64(-12);
    }

    void deleteReductionRemovesOrTombstones()
    {
        QFETCH(QVariant, id);
        QFETCH(QVariant, sync);
        QFETCH(bool, removed);
        QFETCH(qint64, idAfter);
        QFETCH(qint64, syncAfter);
        execute("INSERT INTO dorvel_reduction (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, montant) "
                "VALUES ('r1', ?, ?, 'el1', 'a1', 5)",
                {id, sync});
        await(store().deleteReduction("r1"));
        const SqlRows rows = query("SELECT id, sync FROM dorvel_reduction");
        QCOMPARE(rows.isEmpty(), removed);
        if (!removed) {
            QCOMPARE(rows.first().integer("id"), idAfter);
            QCOMPARE(rows.first().integer("sync"), syncAfter);
        }
        // Holds for both outcomes: a tombstone is still in the table but is not listed.
        QVERIFY(await(store().getReductionsByEleveEtAnnee({.anneeScolaireUuid = "a1", .eleveUuid = "el1"})).isEmpty());
    }

    void reductionsComeWithTheirReasonAndUpdatesAreMarked()
    {
        const QString raison = await(store().insertRaisonReduction("e1", "Orphelin"));
        await(store().insertReduction({.anneeScolaireUuid = "a1", .eleveUuid = "el1", .fraisUuid = "f1",
                                       .montant = 10, .raisonReductionUuid = raison}));
        SqlRows rows = await(store().getReductionsByEleveEtAnnee({.anneeScolaireUuid = "a1", .eleveUuid = "el1"}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text("raison_nom"), QStringLiteral("Orphelin"));
        const QString uuid = rows.first().textOr("uuid");
        // Gives the row a sync as if it had been sent, since a new one has 0, which has no sign to
        // turn. The update is then seen as 7 becoming -7.
        execute("UPDATE dorvel_reduction SET sync = 7");
        await(store().updateReduction({.montant = 15, .raisonReductionUuid = raison, .reductionUuid = uuid}));
        const SqlRow stored = query("SELECT montant, sync FROM dorvel_reduction").first();
        QCOMPARE(stored.real("montant"), 15.0);
        QCOMPARE(stored.integer("sync"), -7);
        // A negative id marks a deleted reason, so the list must still hold only the one inserted
        // above.
        execute("INSERT INTO dorvel_raison_reduction (uuid, id, ecole_uuid, nom) VALUES ('old', -3, 'e1', 'Ancienne')");
        QCOMPARE(await(store().getRaisonsReductionByEcole("e1")).size(), 1);
    }

    // A change writes only the fields given: the other keeps what the store holds (another
    // installation's value, pulled meanwhile), nothing given leaves the row sent, and a reduction
    // that is gone answers so without a write.
    void reductionUpdateWritesOnlyWhatIsGiven_data()
    {
        // Names the state of the stored row: live, tombstone, or gone for no row at all. The
        // column "there" is the answer expected from the update.
        QTest::addColumn<QString>("row");
        QTest::addColumn<std::optional<double>>("montant");
        QTest::addColumn<std::optional<QString>>("raison");
        QTest::addColumn<bool>("there");
        QTest::addColumn<double>("montantAfter");
        QTest::addColumn<QString>("raisonAfter");
        QTest::addColumn<qint64>("syncAfter");
        const std::optional<double> aucun;
        QTest::newRow("amount alone") << "live" << std::optional<double>(20) << opt(nullptr) << true << 20.0 << "r-a"
                                      << qint64(-7);
        QTest::newRow("reason alone") << "live" << aucun << opt("r-b") << true << 10.0 << "r-b" << qint64(-7);
        QTest::newRow("both") << "live" << std::optional<double>(20) << opt("r-b") << true << 20.0 << "r-b" << qint64(-7);
        // The reduction exists, so the answer is true, but without a field to write its sync stays
        // at 7 and is not turned to -7.
        QTest::newRow("nothing") << "live" << aucun << opt(nullptr) << true << 10.0 << "r-a" << qint64(7);
        // A tombstone counts as gone: the answer is false, and neither the 20 nor the other reason
        // reaches the row.
        QTest::newRow("tombstone") << "tombstone" << std::optional<double>(20) << opt("r-b") << false << 10.0 << "r-a"
                                   << qint64(-7);
        QTest::newRow("gone") << "gone" << std::optional<double>(20) << opt("r-b") << false << 0.0 << "" << qint64(0);
    }

    void reductionUpdateWritesOnlyWhatIsGiven()
    {
        QFETCH(QString, row);
        QFETCH(std::optional<double>, montant);
        QFETCH(std::optional<QString>, raison);
        QFETCH(bool, there);
        QFETCH(double, montantAfter);
        QFETCH(QString, raisonAfter);
        QFETCH(qint64, syncAfter);
        // The live row has id 4 and sync 7, the tombstone -4 and -7; amount and reason are the
        // same in both, so a wrong write would show in either.
        if (row != QLatin1String("gone"))
            execute("INSERT INTO dorvel_reduction (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, raison_reduction_uuid, "
                    "montant) VALUES ('r1', ?, ?, 'el1', 'a1', 'r-a', 10)",
                    {row == QLatin1String("tombstone") ? -4 : 4, row == QLatin1String("tombstone") ? -7 : 7});
        QCOMPARE(await(store().updateReduction({.montant = montant, .raisonReductionUuid = raison, .reductionUuid = "r1"})),
                 there);
        const SqlRows rows = query("SELECT montant, raison_reduction_uuid, sync FROM dorvel_reduction");
        QCOMPARE(rows.size(), row == QLatin1String("gone") ? 0 : 1);
        if (rows.isEmpty())
            return;
        QCOMPARE(rows.first().real("montant"), montantAfter);
        QCOMPARE(rows.first().textOr("raison_reduction_uuid"), raisonAfter);
        QCOMPARE(rows.first().integer("sync"), syncAfter);
    }

    void messagesComeNewestFirst()
    {
        // The store dates messages by the environment's clock, so it is fixed to make the expected
        // 2025-03-07 independent of the day the test runs.
        env->fixClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        await(store().insertMessage({.message = "Absent", .niveauUuid = "el1", .objet = "Absence"}));
        await(store().insertMessage(
            {.anneeScolaireUuid = "a1", .message = "Bavard", .niveauUuid = "el1", .objet = "Conduite", .pointRetrancher = 3}));
        // Inserted last but dated 2024, this message must be listed last: the date ranks before
        // the order of insertion. The two others share one day, and there the later one comes
        // first.
        execute("INSERT INTO dorvel_message (uuid, id, sync, objet, date_message, niveau_uuid) "
                "VALUES ('old', 9, 4, 'Ancien', '2024-01-02', 'el1')");
        const SqlRows rows = await(store().getMessagesByNiveau("el1"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).text("objet"), QStringLiteral("Conduite"));
        QCOMPARE(rows.at(0).integer("point_retrancher"), 3);
        QCOMPARE(rows.at(1).text("objet"), QStringLiteral("Absence"));
        // Points not given are read as 0, whereas a year not given stays NULL.
        QCOMPARE(rows.at(1).integer("point_retrancher"), 0);
        QCOMPARE(rows.at(1).text("date_message"), QStringLiteral("2025-03-07"));
        QVERIFY(rows.at(1).isNull("annee_scolaire_uuid"));
        QCOMPARE(rows.at(2).text("objet"), QStringLiteral("Ancien"));
    }

    void parentChildrenFollowTheAssignmentAndTheYear_data()
    {
        QTest::addColumn<std::optional<QString>>("annee");
        QTest::addColumn<QString>("droit");
        QTest::addColumn<QString>("revocation");
        QTest::addColumn<int>("children");
        QTest::addColumn<QString>("classe");
        QTest::newRow("enrolled that year") << opt("a1") << "Parent" << "" << 1 << "6e A";
        // The child stays in the list, because the assignment makes it the parent's; only the
        // class is missing, there being no enrolment in a2.
        QTest::newRow("another year") << opt("a2") << "Parent" << "" << 1 << "";
        // Without a year the class is taken from the enrolment there is. The row also shows that
        // the right TUTEUR opens the list as Parent does.
        QTest::newRow("no year") << opt(nullptr) << "TUTEUR" << "" << 1 << "6e A";
        QTest::newRow("revoked") << opt("a1") << "Parent" << "2024-01-01" << 0 << "";
        QTest::newRow("teacher") << opt("a1") << "Enseignant" << "" << 0 << "";
    }

    void parentChildrenFollowTheAssignmentAndTheYear()
    {
        QFETCH(std::optional<QString>, annee);
        QFETCH(QString, droit);
        QFETCH(QString, revocation);
        QFETCH(int, children);
        QFETCH(QString, classe);
        execute("INSERT INTO dorvel_utilisateur (uuid, id, type_utilisateur) VALUES ('u1', 1, 1)");
        execute("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d1', 1, ?)", {droit});
        execute("INSERT INTO dorvel_eleve (uuid, id, nom, postnom, prenom, sexe) VALUES ('el1', 1, 'Kabongo', 'Mwamba', "
                "'Jo', 'M')");
        execute("INSERT INTO dorvel_classe (uuid, id, nom) VALUES ('k1', 1, '6e A')");
        execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, eleve_uuid, annee_scolaire_uuid, ecole_uuid, "
                "classe_uuid, salle_uuid) VALUES ('esa1', 1, 'el1', 'a1', 'e1', 'k1', 'r1')");
        // The code column holds the child's uuid and is what ties the assignment to el1. An empty
        // revocation is bound as NULL, since an assignment still in force has no date there.
        execute("INSERT INTO dorvel_affectation (uuid, id, utilisateur_uuid, ecole_uuid, droit_uuid, date_revocation, "
                "code) VALUES ('af1', 1, 'u1', 'e1', 'd1', ?, 'el1')",
                {revocation.isEmpty() ? QVariant() : QVariant(revocation)});
        const SqlRows rows = await(store().getEnfantsParentByEcole("e1", annee));
        QCOMPARE(rows.size(), children);
        if (children == 0)
            return;
        QCOMPARE(rows.first().text("eleve_uuid"), QStringLiteral("el1"));
        QCOMPARE(rows.first().text("classe_nom"), classe);
        // Class and room both come from the enrolment, so they are present or absent together.
        QCOMPARE(rows.first().isNull("salle_uuid"), classe.isEmpty());
    }

    // The child has two enrolments in the class and the course is linked to that class twice, so a
    // plain join would give each evaluation 2 x 2 = 4 times. Each must be listed once.
    void childResultsComeOncePerEvaluation()
    {
        execute("INSERT INTO dorvel_eleve_salle_annee (uuid, id, eleve_uuid, annee_scolaire_uuid, ecole_uuid, "
                "classe_uuid) VALUES ('esa1', 1, 'el1', 'a1', 'e1', 'k1'), ('esa2', 2, 'el1', 'a1', 'e1', 'k1')");
        execute("INSERT INTO dorvel_cours_classe (uuid, id, cours_uuid, classe_uuid, annee_scolaire_uuid) "
                "VALUES ('cc1', 1, 'math', 'k1', 'a1'), ('cc2', 2, 'math', 'k1', 'a1')");
        execute("INSERT INTO dorvel_type_evaluation (uuid, id, ecole_uuid, nom) VALUES ('t1', 1, 'e1', 'Interrogation')");
        // The first two evaluations belong to the year asked for; ev3 has the same course but year
        // a2 and must be left out.
        execute("INSERT INTO dorvel_evaluation (uuid, id, type_evaluation_uuid, cours_uuid, annee_scolaire_uuid, "
                "date_evaluation, maximum, matiere) VALUES ('ev1', 1, 't1', 'math', 'a1', '2024-10-01', 20, 'Fractions'), "
                "('ev2', 2, NULL, 'math', 'a1', '2024-11-01', 10, 'Angles'), "
                "('ev3', 3, NULL, 'math', 'a2', '2024-11-02', 10, 'Autre année')");
        const SqlRows rows = await(store().getResultatsEleveByAnnee({.anneeScolaireUuid = "a1", .eleveUuid = "el1"}));
        QCOMPARE(rows.size(), 2);
        // The later date comes first, 2024-11-01 before 2024-10-01. This evaluation has no type,
        // which must leave the type's name NULL and not drop the row.
        QCOMPARE(rows.at(0).text("evaluation_uuid"), QStringLiteral("ev2"));
        QVERIFY(rows.at(0).isNull("type_nom"));
        QCOMPARE(rows.at(1).text("type_nom"), QStringLiteral("Interrogation"));
    }
};

// Runs the tests under a QCoreApplication, without a display. The class with Q_OBJECT is declared
// in a .cpp file, so the moc output has to be included after it or the program would not link.
QTEST_GUILESS_MAIN(TestFees)
#include "test_fees.moc"
