/*
 * Exercises the store's statistics sheets (info_ecole) and the pupil and staff rows that hang from
 * them, both when edited locally and when a server's list of JSON actions is applied. The sign of
 * two columns carries the state: a negative id is a row deleted here, while sync is 0 for a row
 * never sent, positive for one as the server stamped it and negative once it is changed here. The
 * apply functions return the number of rows they acted on and can report separately those they
 * kept. Tests seed and inspect the tables with raw SQL, and call the store in between.
 */
#include "sqlite/sqlite_error.h"
#include "store/app_database.h"
#include "store/state_error.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

#include <nlohmann/json.hpp>

using nlohmann::json;

// Lets QtTest hold json values in its data columns, as the addColumn<json> and QFETCH(json, ...)
// uses below need. The macro has to stand at global scope.
Q_DECLARE_METATYPE(json)

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}



// The SQL must name its result n. A missing value gives -1, which no COUNT can return, so it can't
// pass for an empty table.
qint64 count(const QString& sql, const QVariantList& args = {})
{
    return query(sql, args).first().integer("n").value_or(-1);
}

// Until this row exists, insertInfoEcole and supprimerInfoEcole are expected to throw StateError.
// Sheets written locally get moi as their owner.
void addLocalUser()
{
    execute("INSERT INTO dorvel_utilisateur (uuid, id, type_utilisateur) VALUES ('moi', 1, 1)");
}

// A pupil row of the sheet, as the server last sent it (sync 1) unless told otherwise.
void addPupilRow(const QString& uuid, qint64 id, const QString& trimestre, const QString& sheet = "s1", qint64 sync = 1)
{
    // School year and level are fixed, so rows differ only in what a test passes. The pupil count
    // is derived from the id: id 9 gives 90.
    execute("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, niveau_option, "
            "nbre_eleve) VALUES (?, ?, ?, ?, '2024-2025', ?, 'Enseignement primaire', ?)",
            {uuid, id, sync, sheet, trimestre, id * 10});
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each data row as well, since QtTest runs init and cleanup around every one of
    // them; rows seeded for one case never reach the next.
    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    // An invalid QVariant stands for no row found. The labels differ in case between trimesters,
    // and they are passed just as the rows store them.
    void previousTrimesterCarriesOver_data()
    {
        QTest::addColumn<QString>("trimestre");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("first has none") << "1 er Trimestre" << QVariant();
        QTest::newRow("second looks at the first") << "2 ème trimestre" << QVariant("t1-new");
        QTest::newRow("third looks at the second") << "3 ème Trimestre" << QVariant("t2");
        QTest::newRow("unknown label") << "Annuel" << QVariant();
    }

    void previousTrimesterCarriesOver()
    {
        QFETCH(QString, trimestre);
        QFETCH(QVariant, expected);
        // For the second trimester four rows compete: t1-new wins over t1-old with id 9 against 3,
        // t1-tomb is deleted although 12 is larger, and t1-other has id 20 but belongs to sheet
        // s2.
        addPupilRow("t1-old", 3, "1 er Trimestre");
        addPupilRow("t1-new", 9, "1 er Trimestre");
        addPupilRow("t1-tomb", -12, "1 er Trimestre");
        addPupilRow("t2", 4, "2 ème trimestre");
        addPupilRow("t1-other", 20, "1 er Trimestre", "s2");
        // Named fields keep four strings of the same type from being swapped unnoticed; C++
        // requires them in the order the struct declares them.
        const std::optional<SqlRow> row = await(store().getStatistiquesPrecedentes(
            {.anneeScolaire = "2024-2025", .infoEcoleUuid = "s1", .niveauOption = "Enseignement primaire",
             .trimestre = trimestre}));
        // Turns an absent row into an invalid QVariant, so found and not found go through the same
        // comparison.
        QCOMPARE(row ? QVariant(row->value("uuid")) : QVariant(), expected);
    }

    void sheetsBelongToTheLocalUser()
    {
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().insertInfoEcole({{"nom_etablissement", "EP Lumière"}})));
        addLocalUser();
        // The owner passed in is overruled: the sheet must end up with moi, not quelqu'un.
        const QString uuid =
            await(store().insertInfoEcole({{"nom_etablissement", "EP Lumière"}, {"utilisateur_uuid", "quelqu'un"}}));
        SqlRow sheet = query("SELECT * FROM info_ecole WHERE uuid = ?", {uuid}).first();
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("moi"));
        QCOMPARE(sheet.integer("sync"), 0);
        // The refused insert above used up no number, so the first stored sheet gets id 1.
        QCOMPARE(sheet.integer("id"), 1);

        execute("INSERT INTO info_ecole (uuid, id, sync, nom_etablissement, utilisateur_uuid) "
                "VALUES ('autre', 2, 30, 'ep autre', 'lui')");
        // Changing someone else's sheet takes it over: the owner goes from lui to moi. The stamp
        // goes from 30 to -30, which marks the change and still keeps the server's number.
        await(store().updateInfoEcole("autre", {{"telephone", "0812"}}));
        sheet = query("SELECT * FROM info_ecole WHERE uuid = 'autre'").first();
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("moi"));
        QCOMPARE(sheet.integer("sync"), -30);
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().updateInfoEcole("absente", {{"telephone", "1"}})));

        const SqlRows listed = await(store().getInfosEcole());
        QCOMPARE(listed.size(), 2);
        // Order by name must ignore case: ep autre comes before EP Lumière because a precedes l,
        // whereas a byte comparison would put the capital E first.
        QCOMPARE(listed.first().text("nom_etablissement"), QStringLiteral("ep autre"));
    }

    void statisticsRowsAreWrittenAndMarked()
    {
        const QString pupils = await(store().insertStatistiquesEcole(
            "s1", {{"annee_scoalire", "2024-2025"}, {"trimestre", "1 er Trimestre"}, {"terminee", false}}));
        const QString staff = await(store().insertStatistiquesEcolePersonnel("s1", {{"nbre_enseignant", 12}}));
        QCOMPARE(await(store().getStatistiquesEcole("s1")).first().integer("terminee"), 0);
        QCOMPARE(await(store().getStatistiquesEcolePersonnel("s1")).first().integer("nbre_enseignant"), 12);
        // Makes both rows look as if the server had stamped them. A new row has sync 0, whose sign
        // can't flip, so the updates would otherwise leave no visible mark; 4 and 5 differ so that
        // the tables can't be confused.
        execute("UPDATE statistiques_ecole SET sync = 4");
        execute("UPDATE statistiques_ecole_personnel SET sync = 5");
        await(store().updateStatistiquesEcole(pupils, {{"nbre_eleve", 40}}));
        await(store().updateStatistiquesEcolePersonnel(staff, {{"nbre_enseignant", 13}}));
        // An unknown uuid is passed over without an exception here, unlike in updateInfoEcole.
        await(store().updateStatistiquesEcole("absente", {{"nbre_eleve", 1}}));
        QCOMPARE(query("SELECT sync, nbre_eleve FROM statistiques_ecole").first().integer("sync"), -4);
        QCOMPARE(query("SELECT sync FROM statistiques_ecole_personnel").first().integer("sync"), -5);
    }

    // The owner decides only the fate of the sheet itself. Its pupil and staff rows are expected
    // to disappear from the lists in both cases.
    void deletingASheetDependsOnItsOwner_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("sheetListed");
        QTest::newRow("own sheet") << "moi" << false;
        QTest::newRow("another user's sheet") << "lui" << true;
    }

    void deletingASheetDependsOnItsOwner()
    {
        QFETCH(QString, owner);
        QFETCH(bool, sheetListed);
        // At this point there is neither a local user nor a sheet s1.
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().supprimerInfoEcole("s1")));
        addLocalUser();
        execute("INSERT INTO info_ecole (uuid, id, sync, nom_etablissement, utilisateur_uuid) VALUES ('s1', 5, 7, 'EP', ?)",
                {owner});
        addPupilRow("p1", 3, "1 er Trimestre");
        execute("INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid) VALUES ('st1', 2, 6, 's1')");
        await(store().supprimerInfoEcole("s1"));
        QCOMPARE(await(store().getInfosEcole()).size(), sheetListed ? 1 : 0);
        QVERIFY(await(store().getStatistiquesEcole("s1")).isEmpty());
        QVERIFY(await(store().getStatistiquesEcolePersonnel("s1")).isEmpty());
        // Deleting one's own sheet turns id 5 into -5 and keeps the row; another user's sheet
        // stays at 5. The stamp remains 7 either way, so the deletion shows in the id alone.
        QCOMPARE(query("SELECT id, sync FROM info_ecole").first().integer("id"), sheetListed ? 5 : -5);
        QCOMPARE(query("SELECT sync FROM info_ecole").first().integer("sync"), 7);
        QCOMPARE(query("SELECT id FROM statistiques_ecole_personnel").first().integer("id"), -2);
        // The cursors still count the tombstones.
        QCOMPARE(await(store().getStatistiquesEcolePersonnelMaxSync("s1")), 6);
    }

    // One text filters, the most specific that isn't empty. The last row proves that they aren't
    // combined: sheet c lies in Kongo, so asking for Kinshasa and Sous-C together would find
    // nothing.
    void zoneFilterTakesTheMostSpecificText_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("educationnelle");
        QTest::addColumn<QString>("sousProvince");
        QTest::addColumn<qint64>("maxSync");
        QTest::addColumn<QStringList>("sheets");
        QTest::newRow("everything") << "" << "" << "" << qint64(40) << QStringList({"a", "b", "c"});
        QTest::newRow("province") << "Kinshasa" << "" << "" << qint64(20) << QStringList({"a", "b"});
        QTest::newRow("educational province wins") << "Kinshasa" << "Kin-Est" << "" << qint64(10) << QStringList({"a"});
        QTest::newRow("sub-province wins") << "Kinshasa" << "Kin-Est" << "Sous-C" << qint64(40) << QStringList({"c"});
    }

    void zoneFilterTakesTheMostSpecificText()
    {
        QFETCH(QString, province);
        QFETCH(QString, educationnelle);
        QFETCH(QString, sousProvince);
        QFETCH(qint64, maxSync);
        QFETCH(QStringList, sheets);
        // The stamp of b is negative, yet it counts by its size: Kinshasa has 10, -20 and 5, which
        // gives 20. tomb must not be listed. The lower-case name of b would put it after C in a
        // case-sensitive order.
        execute("INSERT INTO info_ecole (uuid, id, sync, province, province_educationnelle, sous_province_educ, "
                "nom_etablissement) VALUES "
                "('a', 1, 10, 'Kinshasa', 'Kin-Est', 'Sous-A', 'A'), ('b', 2, -20, 'Kinshasa', 'Kin-Ouest', NULL, 'b'), "
                "('c', 3, 40, 'Kongo', 'Matadi', 'Sous-C', 'C'), ('tomb', -4, 5, 'Kinshasa', 'Kin-Est', 'Sous-A', 'T')");
        // Filled by position, from the widest zone to the narrowest; both calls below get the same
        // filter, so cursor and list cover the same zone.
        const AppDatabase::ZoneStatistiques zone{province, educationnelle, sousProvince};
        QCOMPARE(await(store().getInfoEcoleMaxSync(zone)), maxSync);
        QStringList listed;
        for (const SqlRow& row : await(store().getInfosEcolePourSynchronisation(zone)))
            listed.append(row.textOr("uuid"));
        QCOMPARE(listed, sheets);
    }

    void pupilActionsAreReadFromTheirCode()
    {
        addPupilRow("gone", 1, "1 er Trimestre");
        addPupilRow("kept", 2, "1 er Trimestre", "s2");
        // Three rows count. The first deletes gone, as blanks and case are ignored; DEL isn't D,
        // so that row is written; mine is written too. A blank action, an empty uuid, a row naming
        // sheet s2, a delete of a row stored under s2 and an element that isn't an object are
        // passed over.
        const json rows = json::parse(R"([
            {"action": " d ", "uuid": "gone"},
            {"action": "DEL|3", "uuid": "del", "id": 3, "sync": 30, "trimestre": "1 er Trimestre"},
            {"action": "   ", "uuid": "blank", "id": 4},
            {"action": "I", "uuid": "", "id": 5},
            {"action": "I", "uuid": "foreign", "id": 6, "info_ecole_uuid": "s2"},
            {"action": "U|7", "uuid": "mine", "id": 7, "sync": 70, "info_ecole_uuid": "s1", "niveau_option": null,
             "nbre_eleve": 25, "nbre_salle": "2;3", "terminee": null},
            {"action": "D", "uuid": "kept"},
            "not a row"
        ])");
        QCOMPARE(await(store().applyStatistiquesEcoleActions("s1", rows)), 3);
        const SqlRows stored = query("SELECT * FROM statistiques_ecole ORDER BY uuid");
        QStringList uuids;
        for (const SqlRow& row : stored)
            uuids.append(row.textOr("uuid"));
        // Sorting by uuid also fixes the positions used below: del at 0, kept at 1, mine at 2.
        QCOMPARE(uuids, QStringList({"del", "kept", "mine"}));
        const SqlRow del = stored.at(0);
        // The action named no sheet, so the one passed to the call is filled in.
        QCOMPARE(del.text("info_ecole_uuid"), QStringLiteral("s1"));
        QCOMPARE(del.integer("sync"), 30);
        // Fields missing from the action get defaults: 0 for etape_saisie and 1 for terminee.
        QCOMPARE(del.integer("etape_saisie"), 0);
        QCOMPARE(del.integer("terminee"), 1);
        const SqlRow mine = stored.at(2);
        // An explicit null takes the default level as well. By contrast, a count that was never
        // sent, such as nbre_eleve_fille below, stays NULL and doesn't become 0.
        QCOMPARE(mine.text("niveau_option"), QStringLiteral("Enseignement primaire"));
        QCOMPARE(mine.integer("nbre_eleve"), 25);
        QCOMPARE(mine.text("nbre_salle"), QStringLiteral("2;3"));
        QVERIFY(mine.isNull("nbre_eleve_fille"));
    }

    // The row names s2 but must be stored under s1, where a pupil row naming another sheet is left
    // out. Deleting an absent uuid changes nothing and isn't counted, hence 1.
    void staffRowsAlwaysGoToTheGivenSheet()
    {
        const json rows = json::parse(R"([
            {"action": "I", "uuid": "st1", "id": 1, "sync": 3, "info_ecole_uuid": "s2", "nbre_ouvrier": 4},
            {"action": "d|1|3", "uuid": "absent"}
        ])");
        QCOMPARE(await(store().applyStatistiquesEcolePersonnelActions("s1", rows)), 1);
        const SqlRow row = query("SELECT * FROM statistiques_ecole_personnel").first();
        QCOMPARE(row.text("info_ecole_uuid"), QStringLiteral("s1"));
        QCOMPARE(row.integer("nbre_ouvrier"), 4);
        QCOMPARE(await(store().getStatistiquesEcolePersonnelMaxSync("s1")), 3);
    }

    void sheetActionsDecodePhotosAndDeleteWholeSheets()
    {
        // Already a tombstone: the server's delete must remove even this one, so the unfiltered
        // counts below have to reach 0. A local delete only turns the ids negative.
        addPupilRow("p-tomb", -1, "1 er Trimestre", "old");
        execute("INSERT INTO info_ecole (uuid, id, sync) VALUES ('old', 1, 1)");
        execute("INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid) VALUES ('st', 1, 1, 'old')");
        // The three photos take three paths: a data address loses its prefix and is decoded, text
        // that isn't base64 becomes NULL without costing the sheet its other fields, and a list of
        // numbers is taken byte by byte.
        const json rows = json::parse(R"([
            {"action": "D", "uuid": "old"},
            {"action": "I", "uuid": "new", "id": 8, "sync": 80, "nom_etablissement": "EP Neuve", "latitude": -4.3,
             "photo_1": "data:image/png;base64,AAEC/w==", "photo_2": "pas du base64!", "photo_3": [1, 2, 255],
             "utilisateur_uuid": "lui"}
        ])");
        QCOMPARE(await(store().applyInfoEcoleActions(rows)), 2);
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole"), 0);
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole_personnel"), 0);
        const SqlRows sheets = query("SELECT * FROM info_ecole");
        QCOMPARE(sheets.size(), 1);
        const SqlRow sheet = sheets.first();
        // AAEC/w== decodes to 00 01 02 FF. The length 4 is given because the first byte is a NUL,
        // at which a plain literal would end.
        QCOMPARE(sheet.value("photo_1").toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
        QVERIFY(sheet.isNull("photo_2"));
        QCOMPARE(sheet.value("photo_3").toByteArray(), QByteArray("\x01\x02\xff", 3));
        QCOMPARE(sheet.text("niveau_option"), QStringLiteral("Enseignement primaire"));
        QCOMPARE(sheet.real("latitude"), -4.3);
        // A downloaded sheet keeps the owner the server names; only local writes put the local
        // user there.
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("lui"));
        QVERIFY(sheet.isNull("telephone"));
    }

    // A download never replaces or removes a row whose local copy holds a change not yet sent
    // (never sent, made here without a stamp, changed, deleted locally); the rows it keeps are
    // counted apart.
    void rowsWithUnsentChangesAreKept_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QVariant>("sync");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kept");
        // Runs the same six cases on each table, 18 rows in all. The last case is the counterpart:
        // positive id and positive stamp, so nothing is waiting to be sent and the server's row
        // must win.
        for (const char* table : {"info_ecole", "statistiques_ecole", "statistiques_ecole_personnel"}) {
            const QString t = QLatin1String(table);
            QTest::newRow(qPrintable(t + " changed")) << t << qint64(4) << QVariant(qint64(-9)) << "I" << true;
            QTest::newRow(qPrintable(t + " never sent")) << t << qint64(4) << QVariant(qint64(0)) << "U|9" << true;
            QTest::newRow(qPrintable(t + " without a stamp")) << t << qint64(4) << QVariant() << "I" << true;
            // The stamp 9 looks like a row already sent; only the negative id tells that a
            // deletion is waiting.
            QTest::newRow(qPrintable(t + " deleted here")) << t << qint64(-4) << QVariant(qint64(9)) << "I" << true;
            QTest::newRow(qPrintable(t + " changed, server deletes")) << t << qint64(4) << QVariant(qint64(-9)) << "D"
                                                                      << true;
            QTest::newRow(qPrintable(t + " sent")) << t << qint64(4) << QVariant(qint64(9)) << "I" << false;
        }
    }

    void rowsWithUnsentChangesAreKept()
    {
        QFETCH(QString, table);
        QFETCH(qint64, id);
        QFETCH(QVariant, sync);
        QFETCH(QString, action);
        QFETCH(bool, kept);
        // Sheets have no parent sheet column and keep their marker text in another column, so the
        // insert, the column compared and the function called all depend on this flag.
        const bool sheet = table == QLatin1String("info_ecole");
        execute("INSERT INTO " + table + (sheet ? " (uuid, id, sync, nom_etablissement) VALUES ('r', ?, ?, 'local')"
                                                : " (uuid, id, sync, info_ecole_uuid, annee_scoalire) VALUES ('r', ?, ?, 's1', 'local')"),
                {id, sync});
        const char* column = sheet ? "nom_etablissement" : "annee_scoalire";
        // Same uuid as the stored row, with stamp 12 and the text serveur, so one look at the row
        // tells which side won.
        const json rows = json::array({json{{"action", action.toStdString()}, {"uuid", "r"}, {"id", 4}, {"sync", 12},
                                            {column, "serveur"}}});
        int conserves = 0;
        const int applied = sheet ? await(store().applyInfoEcoleActions(rows, &conserves))
            : table == QLatin1String("statistiques_ecole")
            ? await(store().applyStatistiquesEcoleActions("s1", rows, &conserves))
            : await(store().applyStatistiquesEcolePersonnelActions("s1", rows, &conserves));
        // One action goes in, so exactly one of the two counters must be 1: a kept row is not
        // counted as applied.
        QCOMPARE(conserves, kept ? 1 : 0);
        QCOMPARE(applied, kept ? 0 : 1);
        const SqlRows stored = query("SELECT * FROM " + table);
        // Still one row in all cases: a refused delete leaves it, and an accepted write replaces
        // it and adds no second.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().text(QLatin1String(column)), kept ? QStringLiteral("local") : QStringLiteral("serveur"));
        // A NULL stamp must remain NULL, not turn into 0, so it is expected as an empty optional.
        const std::optional<qint64> keptSync = sync.isValid() ? std::optional<qint64>(sync.toLongLong()) : std::nullopt;
        QCOMPARE(stored.first().integer("sync"), kept ? keptSync : std::optional<qint64>(12));
    }

    void failedApplyRollsBackTheWholeList()
    {
        // RAISE(ABORT) by itself undoes only the statement that failed. That good, written before
        // bad, is gone as well shows that the whole list runs in one transaction.
        execute("CREATE TRIGGER refuse BEFORE INSERT ON statistiques_ecole WHEN NEW.uuid = 'bad' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const json rows = json::parse(R"([{"action": "I", "uuid": "good", "id": 1}, {"action": "I", "uuid": "bad"}])");
        QVERIFY_THROWS_EXCEPTION(SqliteError, await(store().applyStatistiquesEcoleActions("s1", rows)));
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole"), 0);
    }

    // Strings are built in code: a parser would refuse the broken bytes a server may still send.
    void serverValuesLandAsTextReadsThem_data()
    {
        QTest::addColumn<json>("value");
        QTest::addColumn<QVariant>("stored");
        // The expected text passes through QString, which puts a replacement character where the
        // bytes aren't valid UTF-8; the store must write that same repaired text.
        const auto text = [](const std::string& raw) { return QVariant(QString::fromStdString(raw)); };
        QTest::newRow("accents") << json("2 ème trimestre") << text("2 ème trimestre");
        // A mark at the very start is dropped, one further on is kept. The literal is split
        // because \xBF would otherwise swallow the following 1 as another hex digit.
        QTest::newRow("byte order mark first") << json("\xEF\xBB\xBF" "1 er") << QVariant(QStringLiteral("1 er"));
        QTest::newRow("byte order mark inside") << json("1 \xEF\xBB\xBF") << text("1 \xEF\xBB\xBF");
        QTest::newRow("overlong bytes") << json("\xC0\x80x") << text("\xC0\x80x");
        QTest::newRow("surrogate bytes") << json("a\xED\xA0\x80") << text("a\xED\xA0\x80");
        // C3 opens a two-byte character that never ends. It reads as U+FFFD, so the stored text
        // ends in EF BF BD.
        QTest::newRow("cut sequence") << json("trimestre \xC3") << text("trimestre \xC3");
        // The lengths are spelled out, as without them both strings would stop at the NUL after a.
        QTest::newRow("nul inside") << json(std::string("a\0b", 3)) << QVariant(QString::fromUtf8("a\0b", 3));
        QTest::newRow("empty") << json("") << QVariant(QString());
        QTest::newRow("true") << json(true) << QVariant(QStringLiteral("1"));
        // This is 2^64 - 1, beyond a signed 64-bit integer, so it has to be kept as its digits and
        // must not turn into -1.
        QTest::newRow("largest unsigned") << json(18446744073709551615ULL) << QVariant(QStringLiteral("18446744073709551615"));
        QTest::newRow("real") << json(2.5) << QVariant(QStringLiteral("2.5"));
        QTest::newRow("object") << json::parse(R"({"a": [1, "é"]})") << QVariant(QStringLiteral("{\"a\":[1,\"é\"]}"));
        QTest::newRow("null") << json(nullptr) << QVariant();
    }

    void serverValuesLandAsTextReadsThem()
    {
        QFETCH(json, value);
        QFETCH(QVariant, stored);
        // The value goes into two columns of the pupil row, then into the staff table through the
        // same object with a new uuid, so the conversion is checked on both write paths.
        json row = {{"action", "I"}, {"uuid", "p"}, {"id", 1}, {"trimestre", value}, {"nbre_eleve_par_classe", value}};
        QCOMPARE(await(store().applyStatistiquesEcoleActions("s1", json::array({row}))), 1);
        row["uuid"] = "st";
        QCOMPARE(await(store().applyStatistiquesEcolePersonnelActions("s1", json::array({row}))), 1);
        // Compared as stored bytes: reading a text back would mend broken bytes again.
        const QVariant bytes = stored.isNull() ? QVariant() : QVariant(stored.toString().toUtf8());
        const SqlRow pupils = query("SELECT CAST(trimestre AS BLOB) AS t, CAST(nbre_eleve_par_classe AS BLOB) AS c "
                                    "FROM statistiques_ecole")
                                  .first();
        QCOMPARE(pupils.value("t"), bytes);
        QCOMPARE(pupils.value("c"), bytes);
        const SqlRow staff = query("SELECT CAST(trimestre AS BLOB) AS t FROM statistiques_ecole_personnel").first();
        QCOMPARE(staff.value("t"), bytes);
    }

    void actionCodesReadAsText_data()
    {
        QTest::addColumn<json>("action");
        QTest::addColumn<json>("uuid");
        QTest::addColumn<QString>("outcome");
        // Typed as json up front, because the cells of a row must have exactly the type their
        // column was declared with.
        const json p = "p";
        QTest::newRow("D") << json("D") << p << "deleted";
        QTest::newRow("d with blanks") << json(" \t d \r\n") << p << "deleted";
        QTest::newRow("D with a version") << json("D|12|x") << p << "deleted";
        // No-break space and em space are trimmed like ordinary blanks. The full-width letter in
        // the next row isn't taken for a d, so that row is written.
        QTest::newRow("D within wide blanks") << json("\u00a0D\u2003") << p << "deleted";
        QTest::newRow("full-width d") << json("\uff44") << p << "written";
        // Only the ends of the whole text are trimmed. Before the bar there remains D with two
        // blanks, which isn't D, so the row is written and not deleted.
        QTest::newRow("blank before the bar") << json("D  |1") << p << "written";
        QTest::newRow("bar first") << json("|D") << p << "written";
        QTest::newRow("DD") << json("DD") << p << "written";
        QTest::newRow("number") << json(1) << p << "written";
        QTest::newRow("true") << json(true) << p << "written";
        QTest::newRow("empty") << json("") << p << "skipped";
        QTest::newRow("wide blanks only") << json(" \u00a0\u3000 ") << p << "skipped";
        QTest::newRow("null") << json(nullptr) << p << "skipped";
        // Without the mark nothing is left of the uuid, so it counts as empty. In the next row the
        // same mark is dropped and p remains.
        QTest::newRow("uuid of a byte order mark only") << json("I") << json("\xEF\xBB\xBF") << "skipped";
        QTest::newRow("uuid after a byte order mark") << json("I") << json("\xEF\xBB\xBF" "p") << "written";
        // The number becomes the text 7, which matches no stored row, so a second row appears
        // beside p.
        QTest::newRow("numeric uuid") << json("I") << json(7) << "new";
        QTest::newRow("uuid null") << json("I") << json(nullptr) << "skipped";
    }

    void actionCodesReadAsText()
    {
        QFETCH(json, action);
        QFETCH(json, uuid);
        QFETCH(QString, outcome);
        // Stamp 1 and a positive id make p a row with nothing left to send; otherwise it would be
        // kept, and neither written nor deleted.
        addPupilRow("p", 1, "1 er Trimestre");
        const json rows = json::array({{{"action", action}, {"uuid", uuid}, {"id", 9}, {"info_ecole_uuid", "s1"}}});
        QCOMPARE(await(store().applyStatistiquesEcoleActions("s1", rows)), outcome == "skipped" ? 0 : 1);
        const SqlRows p = query("SELECT id FROM statistiques_ecole WHERE uuid = 'p'");
        QCOMPARE(p.isEmpty(), outcome == "deleted");
        // p starts with id 1 and the action carries 9: 9 means that p was overwritten, 1 that it
        // was left alone, as for skipped and new.
        if (!p.isEmpty())
            QCOMPARE(p.first().integer("id"), outcome == "written" ? 9 : 1);
        if (outcome == "new")
            QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole WHERE uuid = '7' AND id = 9"), 1);
    }

    // Sheets are compared as whole texts: an accent or a missing digit makes another sheet, while
    // the number 12 equals the text 12 and a leading byte order mark is ignored. A null names no
    // sheet, so the row goes to the given one.
    void rowsOfAnotherSheetAreLeftOut_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<json>("named");
        QTest::addColumn<int>("applied");
        QTest::newRow("same") << "é1" << json("é1") << 1;
        QTest::newRow("other") << "é1" << json("e1") << 0;
        QTest::newRow("same after a byte order mark") << "é1" << json("\xEF\xBB\xBF" "é1") << 1;
        QTest::newRow("ascii same") << "s1" << json("s1") << 1;
        QTest::newRow("ascii prefix") << "s1" << json("s") << 0;
        QTest::newRow("number") << "12" << json(12) << 1;
        QTest::newRow("null") << "s1" << json(nullptr) << 1;
    }

    void rowsOfAnotherSheetAreLeftOut()
    {
        QFETCH(QString, sheet);
        QFETCH(json, named);
        QFETCH(int, applied);
        const json rows = json::array({{{"action", "I"}, {"uuid", "p"}, {"info_ecole_uuid", named}}});
        QCOMPARE(await(store().applyStatistiquesEcoleActions(sheet, rows)), applied);
        // Looks under the given sheet, so a row counted as applied but stored under another name
        // would fail here.
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole WHERE info_ecole_uuid = ?", {sheet}), applied);
    }

    // The value column holds JSON source, quotes included, and is parsed in the test. An invalid
    // QVariant means that nothing could be decoded; no part of a faulty value is kept.
    void base64BlobDecoding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain") << R"("aGVsbG8=")" << QVariant(QByteArray("hello"));
        QTest::newRow("data address") << R"("data:image/jpeg;base64,aGVsbG8=")" << QVariant(QByteArray("hello"));
        QTest::newRow("missing padding") << R"("aGVsbG8")" << QVariant();
        QTest::newRow("foreign character") << R"("aGVs*G8=")" << QVariant();
        QTest::newRow("padding inside") << R"("aG==bG8=")" << QVariant();
        QTest::newRow("blanks") << R"("   ")" << QVariant();
        QTest::newRow("null") << "null" << QVariant();
        QTest::newRow("number") << "42" << QVariant();
        QTest::newRow("byte list") << "[104, 105]" << QVariant(QByteArray("hi"));
        // Read as every received number is, an element beyond a byte is never wrapped into one.
        QTest::newRow("byte list, written as numbers") << R"(["104", 105.0])" << QVariant(QByteArray("hi"));
        // 361 is 256 + 105, so cutting it to a byte would yield hi, just as the valid list does.
        // The whole list must be refused.
        QTest::newRow("list beyond a byte") << "[104, 361]" << QVariant();
        QTest::newRow("list past 64 bits") << "[104, 18446744073709551615]" << QVariant();
        QTest::newRow("list of words") << R"([104, "i"])" << QVariant();
    }

    void base64BlobDecoding()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        // A static function with no await: it is the one case here that reads and writes no table.
        QCOMPARE(AppDatabase::_decodeBase64Blob(json::parse(value.toStdString())), expected);
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
