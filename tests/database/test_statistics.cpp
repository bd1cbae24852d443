/*
 * Tests how AppDatabase keeps school sheets (info_ecole) and the pupil and staff statistics tied
 * to them by info_ecole_uuid. Starting rows go in by direct SQL or through the store, store calls
 * are awaited, and the tables are then read by SQL wherever the store's own lists would leave a
 * deleted row out. Some tests cover writes made on this installation, others apply JSON lists of
 * actions, whose rows bring their own ids and sync numbers. The decoding of photos is also tested
 * alone, without a table.
 */
#include "database/app_database.h"
#include "database/sqlite_error.h"
#include "database/state_error.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

#include <nlohmann/json.hpp>

using nlohmann::json;

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}



// The query must name its result n. A missing value gives -1, which no expected count can equal,
// so it cannot pass for an empty table.
qint64 count(const QString& sql, const QVariantList& args = {})
{
    return query(sql, args).first().integer("n").value_or(-1);
}

// The store takes this row as the local user, so 'moi' is the owner the tests expect on sheets
// written here. Tests that need the error for a missing user call the store before this.
void addLocalUser()
{
    execute("INSERT INTO dorvel_utilisateur (uuid, id, type_utilisateur) VALUES ('moi', 1, 1)");
}

// A pupil row of the sheet.
void addPupilRow(const QString& uuid, qint64 id, const QString& trimestre, const QString& sheet = "s1")
{
    // The pupil count is ten times the id, so id 3 stores 30. A negative id writes the row as a
    // tombstone. The column really is spelled annee_scoalire, and the JSON keys below use the same
    // spelling.
    execute("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, trimestre, niveau_option, "
            "nbre_eleve) VALUES (?, ?, 0, ?, '2024-2025', ?, 'Enseignement primaire', ?)",
            {uuid, id, sheet, trimestre, id * 10});
}

} // namespace

// Two signs carry meaning in these tables. A negative id marks a deleted row, and a negative sync
// marks a row changed here since it got that number. The absolute value is kept in both cases, so
// 5 becomes -5 and not 0.
class TestStatistics : public QObject {
    Q_OBJECT

private:
    // Qt Test uses one object for all the test functions, so the environment is held by pointer
    // and replaced around each of them.
    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    // Runs before each data row too, not just once per function, so the rows of a table do not see
    // each other's inserts.
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void previousTrimesterCarriesOver_data()
    {
        QTest::addColumn<QString>("trimestre");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("first has none") << "1 er Trimestre" << QVariant();
        QTest::newRow("second looks at the first") << "2 ème trimestre" << QVariant("t1-new");
        // Only one step back is taken: the answer is t2, although first-trimester rows exist as
        // well.
        QTest::newRow("third looks at the second") << "3 ème Trimestre" << QVariant("t2");
        QTest::newRow("unknown label") << "Annuel" << QVariant();
    }

    void previousTrimesterCarriesOver()
    {
        QFETCH(QString, trimestre);
        QFETCH(QVariant, expected);
        // The rows around t1-new each rule out a wrong pick. t1-old has a lower id (3 against 9),
        // t1-tomb is deleted though 12 is larger than 9, and t1-other has the highest id, 20, but
        // belongs to sheet s2.
        addPupilRow("t1-old", 3, "1 er Trimestre");
        addPupilRow("t1-new", 9, "1 er Trimestre");
        addPupilRow("t1-tomb", -12, "1 er Trimestre");
        addPupilRow("t2", 4, "2 ème trimestre");
        addPupilRow("t1-other", 20, "1 er Trimestre", "s2");
        const std::optional<SqlRow> row = await(store().getStatistiquesPrecedentes(
            {.anneeScolaire = "2024-2025", .infoEcoleUuid = "s1", .niveauOption = "Enseignement primaire",
             .trimestre = trimestre}));
        // No row becomes an invalid QVariant, the same value the table uses for "none", so one
        // comparison serves both outcomes.
        QCOMPARE(row ? QVariant(row->value("uuid")) : QVariant(), expected);
    }

    void sheetsBelongToTheLocalUser()
    {
        // Has to come before addLocalUser: without a local user there is no owner to write, and
        // the insert is refused.
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().insertInfoEcole({{"nom_etablissement", "EP Lumière"}})));
        addLocalUser();
        // The owner given by the caller is ignored and replaced by the local user.
        const QString uuid =
            await(store().insertInfoEcole({{"nom_etablissement", "EP Lumière"}, {"utilisateur_uuid", "quelqu'un"}}));
        SqlRow sheet = query("SELECT * FROM info_ecole WHERE uuid = ?", {uuid}).first();
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("moi"));
        QCOMPARE(sheet.integer("sync"), 0);
        QCOMPARE(sheet.integer("id"), 1);

        // A sheet as another user would have left it, with a positive sync. Updating it below
        // hands it to the local user and turns 30 into -30.
        execute("INSERT INTO info_ecole (uuid, id, sync, nom_etablissement, utilisateur_uuid) "
                "VALUES ('autre', 2, 30, 'ep autre', 'lui')");
        await(store().updateInfoEcole("autre", {{"telephone", "0812"}}));
        sheet = query("SELECT * FROM info_ecole WHERE uuid = 'autre'").first();
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("moi"));
        QCOMPARE(sheet.integer("sync"), -30);
        // Updating an unknown sheet is an error, whereas the same call for an unknown statistics
        // row passes quietly.
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().updateInfoEcole("absente", {{"telephone", "1"}})));

        const SqlRows listed = await(store().getInfosEcole());
        QCOMPARE(listed.size(), 2);
        // Byte order would put "EP Lumière" first, as E (0x45) sorts before e (0x65). With case
        // ignored, the a of "autre" comes before the L.
        QCOMPARE(listed.first().text("nom_etablissement"), QStringLiteral("ep autre"));
    }

    void statisticsRowsAreWrittenAndMarked()
    {
        const QString pupils = await(store().insertStatistiquesEcole(
            "s1", {{"annee_scoalire", "2024-2025"}, {"trimestre", "1 er Trimestre"}, {"terminee", false}}));
        const QString staff = await(store().insertStatistiquesEcolePersonnel("s1", {{"nbre_enseignant", 12}}));
        QCOMPARE(await(store().getStatistiquesEcole("s1")).first().integer("terminee"), 0);
        QCOMPARE(await(store().getStatistiquesEcolePersonnel("s1")).first().integer("nbre_enseignant"), 12);
        // The numbers are set by hand because the updates only negate them: from 0 the change of
        // sign would not show.
        execute("UPDATE statistiques_ecole SET sync = 4");
        execute("UPDATE statistiques_ecole_personnel SET sync = 5");
        await(store().updateStatistiquesEcole(pupils, {{"nbre_eleve", 40}}));
        await(store().updateStatistiquesEcolePersonnel(staff, {{"nbre_enseignant", 13}}));
        // An unknown uuid must neither throw nor touch the stored row.
        await(store().updateStatistiquesEcole("absente", {{"nbre_eleve", 1}}));
        QCOMPARE(query("SELECT sync, nbre_eleve FROM statistiques_ecole").first().integer("sync"), -4);
        QCOMPARE(query("SELECT sync FROM statistiques_ecole_personnel").first().integer("sync"), -5);
    }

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
        // With no local user the store cannot tell whose sheet it is, so the deletion is refused
        // before anything is written.
        QVERIFY_THROWS_EXCEPTION(StateError, await(store().supprimerInfoEcole("s1")));
        addLocalUser();
        execute("INSERT INTO info_ecole (uuid, id, sync, nom_etablissement, utilisateur_uuid) VALUES ('s1', 5, 7, 'EP', ?)",
                {owner});
        addPupilRow("p1", 3, "1 er Trimestre");
        execute("INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid) VALUES ('st1', 2, 6, 's1')");
        // The statistics of the sheet disappear from the lists whoever owns it. The sheet itself
        // is deleted only when the local user owns it.
        await(store().supprimerInfoEcole("s1"));
        QCOMPARE(await(store().getInfosEcole()).size(), sheetListed ? 1 : 0);
        QVERIFY(await(store().getStatistiquesEcole("s1")).isEmpty());
        QVERIFY(await(store().getStatistiquesEcolePersonnel("s1")).isEmpty());
        // The table holds one sheet, so the first row is the one meant: id 5 becomes -5 for the
        // owner 'moi' and stays 5 for 'lui'.
        QCOMPARE(query("SELECT id, sync FROM info_ecole").first().integer("id"), sheetListed ? 5 : -5);
        // Deleting leaves sync as it was, unlike an update, which would have made it -7.
        QCOMPARE(query("SELECT sync FROM info_ecole").first().integer("sync"), 7);
        QCOMPARE(query("SELECT id FROM statistiques_ecole_personnel").first().integer("id"), -2);
        // The cursors still count the tombstones.
        QCOMPARE(await(store().getStatistiquesEcolePersonnelMaxSync("s1")), 6);
    }

    void zoneFilterTakesTheMostSpecificText_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("educationnelle");
        QTest::addColumn<QString>("sousProvince");
        QTest::addColumn<qint64>("maxSync");
        QTest::addColumn<QStringList>("sheets");
        // An empty text sets no limit at its level. The names are A, b and C, which byte order
        // would list as a, c, b.
        QTest::newRow("everything") << "" << "" << "" << qint64(40) << QStringList({"a", "b", "c"});
        // Sheet b has sync -20, and the maximum is taken on absolute values: 20 wins over the 10
        // of sheet a.
        QTest::newRow("province") << "Kinshasa" << "" << "" << qint64(20) << QStringList({"a", "b"});
        QTest::newRow("educational province wins") << "Kinshasa" << "Kin-Est" << "" << qint64(10) << QStringList({"a"});
        // Sheet c lies in Kongo, not Kinshasa, so it is found only if the two wider texts are
        // dropped and not combined with the sub-province.
        QTest::newRow("sub-province wins") << "Kinshasa" << "Kin-Est" << "Sous-C" << qint64(40) << QStringList({"c"});
    }

    void zoneFilterTakesTheMostSpecificText()
    {
        QFETCH(QString, province);
        QFETCH(QString, educationnelle);
        QFETCH(QString, sousProvince);
        QFETCH(qint64, maxSync);
        QFETCH(QStringList, sheets);
        // The tombstone matches the zone of sheet a in all three texts, so only its negative id
        // keeps it out of the lists.
        execute("INSERT INTO info_ecole (uuid, id, sync, province, province_educationnelle, sous_province_educ, "
                "nom_etablissement) VALUES "
                "('a', 1, 10, 'Kinshasa', 'Kin-Est', 'Sous-A', 'A'), ('b', 2, -20, 'Kinshasa', 'Kin-Ouest', NULL, 'b'), "
                "('c', 3, 40, 'Kongo', 'Matadi', 'Sous-C', 'C'), ('tomb', -4, 5, 'Kinshasa', 'Kin-Est', 'Sous-A', 'T')");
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
        // The code is the text before the first bar, trimmed and read without regard to case. It
        // must be D as a whole to delete: "DEL|3" stores its row instead. A blank code, an empty
        // uuid, a row naming another sheet and an element that is no object are passed over.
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
        // Counts the rows really changed: gone deleted, del and mine stored. The deletion of kept
        // does nothing, because that row belongs to s2.
        QCOMPARE(await(store().applyStatistiquesEcoleActions("s1", rows)), 3);
        const SqlRows stored = query("SELECT * FROM statistiques_ecole ORDER BY uuid");
        QStringList uuids;
        for (const SqlRow& row : stored)
            uuids.append(row.textOr("uuid"));
        QCOMPARE(uuids, QStringList({"del", "kept", "mine"}));
        const SqlRow del = stored.at(0);
        // The row named no sheet, so it gets the one passed to the call. Its absent etape_saisie
        // and terminee become 0 and 1.
        QCOMPARE(del.text("info_ecole_uuid"), QStringLiteral("s1"));
        QCOMPARE(del.integer("sync"), 30);
        QCOMPARE(del.integer("etape_saisie"), 0);
        QCOMPARE(del.integer("terminee"), 1);
        const SqlRow mine = stored.at(2);
        // An explicit null takes the default as an absent key would, while a count with no value,
        // such as nbre_eleve_fille, stays NULL.
        QCOMPARE(mine.text("niveau_option"), QStringLiteral("Enseignement primaire"));
        QCOMPARE(mine.integer("nbre_eleve"), 25);
        QCOMPARE(mine.text("nbre_salle"), QStringLiteral("2;3"));
        QVERIFY(mine.isNull("nbre_eleve_fille"));
    }

    void staffRowsAlwaysGoToTheGivenSheet()
    {
        // A pupil row naming s2 would be skipped here; a staff row is taken and moved to s1.
        // Deleting a uuid that is not stored adds nothing to the count.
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
        // A tombstone under the sheet to be deleted. Here a deletion removes rows for good, so
        // this one must go as well and leave the table empty.
        addPupilRow("p-tomb", -1, "1 er Trimestre", "old");
        execute("INSERT INTO info_ecole (uuid, id, sync) VALUES ('old', 1, 1)");
        execute("INSERT INTO statistiques_ecole_personnel (uuid, id, sync, info_ecole_uuid) VALUES ('st', 1, 1, 'old')");
        const json rows = json::parse(R"([
            {"action": "D", "uuid": "old"},
            {"action": "I", "uuid": "new", "id": 8, "sync": 80, "nom_etablissement": "EP Neuve", "latitude": -4.3,
             "photo_1": "data:image/png;base64,AAEC/w==", "photo_2": "pas du base64!", "photo_3": [1, 2, 255],
             "utilisateur_uuid": "lui"}
        ])");
        // One for each action: the statistics removed along with the old sheet are not counted.
        QCOMPARE(await(store().applyInfoEcoleActions(rows)), 2);
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole"), 0);
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole_personnel"), 0);
        const SqlRows sheets = query("SELECT * FROM info_ecole");
        QCOMPARE(sheets.size(), 1);
        const SqlRow sheet = sheets.first();
        // AAEC gives the bytes 00 01 02 and /w== gives ff. The length is passed because the data
        // starts with a zero byte, at which a plain C string would end.
        QCOMPARE(sheet.value("photo_1").toByteArray(), QByteArray("\x00\x01\x02\xff", 4));
        // Text that is not base64 costs only the photo: the rest of the sheet is still stored.
        QVERIFY(sheet.isNull("photo_2"));
        QCOMPARE(sheet.value("photo_3").toByteArray(), QByteArray("\x01\x02\xff", 3));
        QCOMPARE(sheet.text("niveau_option"), QStringLiteral("Enseignement primaire"));
        QCOMPARE(sheet.real("latitude"), -4.3);
        // An applied sheet keeps the owner it came with, unlike one inserted or updated here.
        QCOMPARE(sheet.text("utilisateur_uuid"), QStringLiteral("lui"));
        QVERIFY(sheet.isNull("telephone"));
    }

    void failedApplyRollsBackTheWholeList()
    {
        // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open, so
        // the row before it disappears only if the store rolls back itself.
        execute("CREATE TRIGGER refuse BEFORE INSERT ON statistiques_ecole WHEN NEW.uuid = 'bad' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The good row must come first: it is already written when the bad one fails, which is
        // what the count of 0 puts to the test.
        const json rows = json::parse(R"([{"action": "I", "uuid": "good", "id": 1}, {"action": "I", "uuid": "bad"}])");
        QVERIFY_THROWS_EXCEPTION(SqliteError, await(store().applyStatistiquesEcoleActions("s1", rows)));
        QCOMPARE(count("SELECT COUNT(*) AS n FROM statistiques_ecole"), 0);
    }

    void base64BlobDecoding_data()
    {
        // Values are JSON texts, hence the inner quotes around strings and none around null, 42 or
        // the list.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("plain") << R"("aGVsbG8=")" << QVariant(QByteArray("hello"));
        QTest::newRow("data address") << R"("data:image/jpeg;base64,aGVsbG8=")" << QVariant(QByteArray("hello"));
        // Seven characters, not a multiple of four: nothing is decoded, not even the complete
        // group at the start.
        QTest::newRow("missing padding") << R"("aGVsbG8")" << QVariant();
        // Qt's fromBase64 skips foreign characters by default, which would give wrong bytes here
        // instead of no value.
        QTest::newRow("foreign character") << R"("aGVs*G8=")" << QVariant();
        // Eight characters pass a check of the length alone; the padding in the middle is what
        // rules this out.
        QTest::newRow("padding inside") << R"("aG==bG8=")" << QVariant();
        // Blank text counts as no photo and gives no value, not an empty blob.
        QTest::newRow("blanks") << R"("   ")" << QVariant();
        QTest::newRow("null") << "null" << QVariant();
        QTest::newRow("number") << "42" << QVariant();
        QTest::newRow("byte list") << "[104, 105]" << QVariant(QByteArray("hi"));
    }

    void base64BlobDecoding()
    {
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        QCOMPARE(AppDatabase::_decodeBase64Blob(json::parse(value.toStdString())), expected);
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
