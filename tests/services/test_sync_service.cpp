/*
 * Runs the synchronisation service against a local HTTP server and a SQLite database, then checks
 * the rows left in the tables, the requests the server received and the lines printed on standard
 * output. Pulled rows take one path: JSON actions are gathered in a batch, and the tables are read
 * back once the batch is committed. Downloads and cycles go through the service's public calls,
 * with the server's answers registered beforehand. The service, the HTTP client and the database
 * are reached through shared instances, so every test resets the service and builds its own
 * environment before it starts.
 */
#include "main/ui_wait.h"
#include "platform/core/credential_protector.h"
#include "services/api_client.h"
#include "services/sync_logger.h"
#include "services/sync_service.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_error.h"
#include "store/app_database.h"
#include "store/format_error.h"
#include "support/qt_messages_aside.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"

#include <QLocale>
#include <QTest>

#include <algorithm>
#include <iterator>

using namespace std::chrono_literals;

namespace {

// Table used by most of the action tests. periodes() reads it under its literal name, so the two
// must change together.
const QString kPeriode = QStringLiteral("dorvel_periode");

// Takes a null-terminated text, so a QByteArray put together on the spot can be passed as well:
// the temporary lives until the parse has returned.
Json parse(const char* text)
{
    return Json::parse(text);
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. A slot ending in _data fills the rows of the test that has the same name without
// the suffix. Helpers therefore stay above the slots section, where they are not taken for tests.
class TestSyncService : public QObject {
    Q_OBJECT

private:
    // Rebuilt for each test, so the list of requests that a test counts starts empty.
    std::unique_ptr<ServerTestEnvironment> env;
    // The test's own share of the connection, given up in cleanup() before the environment goes.
    std::shared_ptr<SqlConnection> db;
    // The one instance of the process, not owned here: whatever a test changes in it lasts until
    // resetForTests().
    SyncService& sync = SyncService::instance();

    // What the three callbacks of a start-up download were given. The lost connection is counted
    // rather than flagged, so that a test can tell one call from two.
    struct Reported {
        QStringList errors;
        QStringList progress;
        int noInternet = 0;
    };

    // The callbacks write into a local variable through references. That holds because await()
    // does not return before the download has ended, so no callback can run after the frame is
    // gone.
    Reported runStartupDownload()
    {
        Reported reported;
        await(sync.syncIfNeeded([&](const QString& text) { reported.errors << text; },
                                [&] { ++reported.noInternet; },
                                [&](const QString& text) { reported.progress << text; }));
        return reported;
    }

    // Inserts through the connection and not through an action, so that a test's starting rows do
    // not depend on the code it checks.
    void fill(const QString& table, const SqlRow& row)
    {
        await(db->insert(table, row));
    }

    // One row per table is enough for the start-up download to ask for nothing. A test then
    // empties a single table to cause just the download it wants: deleting dorvel_periode brings
    // the reference request, deleting dorvel_province the geographic one.
    void fillAllLists()
    {
        for (const QString& table : SyncService::kReferenceTables)
            fill(table, {{"uuid", table + "-1"}, {"id", 1}, {"sync", 1}});
        for (const QString& table : SyncService::kEtdTables)
            fill(table, {{"uuid", table + "-1"}, {"id", 1}, {"sync", 1}, {"nom", "x"}});
    }

    // Gives the whole table as one text, "uuid:id:sync:nom" per row, in uuid order so that the
    // order of insertion does not matter. A null name leaves the last part empty, as in "p1:5:9:".
    QString periodes()
    {
        QStringList rows;
        for (const SqlRow& row : await(db->query("SELECT uuid, id, sync, nom FROM dorvel_periode ORDER BY uuid")))
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(row.textOr("uuid"), row.value("id").toString(), row.value("sync").toString(),
                             row.textOr("nom"));
        return rows.join(QLatin1Char(' '));
    }

    // The code is a QVariant so that a test can give a null as well as an empty text. Type 1 is
    // what makes the row the local user: with type 0, as in
    // tokenCheckWithoutLocalUserAnswersFalse, the token check finds nobody.
    void insertLocalUser(const QVariant& code)
    {
        // The code is captured by value, so the function holds its own copy wherever and whenever
        // the connection runs it.
        await(db->run([code](SqliteDatabase& d) {
            AppDatabase::insertNewRowNow(d, QStringLiteral("dorvel_utilisateur"),
                                         {{"telephone", "0812345678"}, {"code_validation", code},
                                          {"type_utilisateur", 1}});
        }));
    }

    // A background cycle goes on after the call that started it has returned, so a test must wait
    // here before it reads the tables or the output. On a timeout QVERIFY marks the test as failed
    // and returns from this helper only; the caller continues.
    void waitUntilIdle()
    {
        QVERIFY(waitUntil([&] { return !sync.isSyncRunning(); }));
    }

    // A local user already sent, with nothing to pull nor push: a cycle is its token check,
    // complete when the server answers it.
    void prepareCompleteCycles()
    {
        insertLocalUser("C0DE7");
        await(db->execute("UPDATE dorvel_utilisateur SET id = 1, sync = 4"));
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", 200,
                                 R"({"status":"ok","data":{"verified":true,"token":"tok-1"}})");
    }

private Q_SLOTS:
    void init()
    {
        // The environment comes first, so that the service's reset and the opening of the database
        // take place under it.
        env = std::make_unique<ServerTestEnvironment>();
        sync.resetForTests();
        // The first duration bounds the wait for a connection, the second is the pause between
        // background cycles. At 1200 s no second cycle starts by itself during a test;
        // backgroundCycleRepeatsUntilStopped shortens it to see several.
        sync.setDurations(1000ms, 1200s);
        db = await(AppDatabase::instance().database());
    }

    void cleanup()
    {
        // The order matters. Stopping first keeps the timer from starting a new cycle during the
        // wait, and the wait lets a running cycle finish with the database before the service is
        // reset, the connection released and the environment destroyed.
        sync.stopAffectationBackgroundSync();
        waitUntilIdle();
        sync.resetForTests();
        db.reset();
        env.reset();
    }

    // ---- Action rows ----

    void actionRowsApplyByTheirCode_data()
    {
        // The forms tried are "I", "U|stamp" and "D|id|stamp". An insert goes by the uuid of its
        // row, an update finds its row by the stamp alone, and a delete needs both id and stamp.
        // Every case starts again from the two rows written in the test.
        QTest::addColumn<QByteArray>("actions");
        QTest::addColumn<QString>("expected");
        // The table before the actions; a case that expects just this text is one whose action is
        // skipped. The negative stamp of p2 is there for the cases that compare absolute values.
        const QString before = "p1:5:9:A p2:6:-7:B";
        QTest::newRow("lower-case i inserts") << QByteArray(R"([{"action":"i","uuid":"p3","id":7,"sync":10,"nom":"C"}])")
                                              << before + " p3:7:10:C";
        QTest::newRow("DI inserts, I tested first")
            << QByteArray(R"([{"action":"DI","uuid":"p3","id":7,"sync":10,"nom":"C"}])") << before + " p3:7:10:C";
        // The spaces around the letter do not count. The uuid p1 is already held, so its stamp
        // goes from 9 to 12 and no third row appears.
        QTest::newRow("I replaces the row of the same key")
            << QByteArray(R"([{"action":" I ","uuid":"p1","id":5,"sync":12,"nom":"Z"}])") << "p1:5:12:Z p2:6:-7:B";
        QTest::newRow("U without its stamp is skipped") << QByteArray(R"([{"action":"U","nom":"Z"}])") << before;
        // The number in the code only selects the row and is not written: p2 gets its new name and
        // keeps the stamp -7.
        QTest::newRow("U|-7 updates the row of sync 7 or -7")
            << QByteArray(R"([{"action":"U|-7","nom":"Z"}])") << "p1:5:9:A p2:6:-7:Z";
        // A null member empties its column, while members that are not given leave theirs alone:
        // p1 loses its name but keeps id 5 and stamp 9.
        QTest::newRow("U with a null member") << QByteArray(R"([{"action":"u|9","nom":null}])") << "p1:5:9: p2:6:-7:B";
        QTest::newRow("D|5 is skipped, two parts") << QByteArray(R"([{"action":"D|5"}])") << before;
        QTest::newRow("D|5|x is skipped, not numeric") << QByteArray(R"([{"action":"D|5|x"}])") << before;
        // The sign of the id is dropped, so -5 finds p1, whose id is 5 and whose stamp is 9.
        QTest::newRow("D|-5|9 deletes by absolute id and stamp") << QByteArray(R"([{"action":"D|-5|9"}])")
                                                                 << "p2:6:-7:B";
        // Here the sign is on the stored side: id 6 is p2, and its stamp -7 equals 7 in absolute
        // value.
        QTest::newRow("D|6|7 matches the negative stamp") << QByteArray(R"([{"action":"D|6|7"}])") << "p1:5:9:A";
        QTest::newRow("X|1|2 is skipped") << QByteArray(R"([{"action":"X|1|2","uuid":"p9"}])") << before;
        QTest::newRow("no action, null action, blank action")
            << QByteArray(R"([{"uuid":"p7"},{"action":null,"uuid":"p8"},{"action":"  ","uuid":"p9"}])") << before;
        QTest::newRow("not objects are skipped") << QByteArray(R"([1,"I",null])") << before;
        // A column name cannot be bound as an SQL parameter, so a member that names no column of
        // the table must be gone before a statement is built from the row. The four known members
        // still make a complete p3.
        QTest::newRow("unknown column is dropped, row kept")
            << QByteArray(R"([{"action":"I","uuid":"p3","id":7,"sync":10,"nom":"C","couleur; DROP TABLE x":"r"}])")
            << before + " p3:7:10:C";
        // An object in place of the list is passed over without an exception, unlike the rows of
        // malformedActionRowsRaise.
        QTest::newRow("not a list") << QByteArray(R"({"action":"I","uuid":"p3"})") << before;
    }

    void actionRowsApplyByTheirCode()
    {
        QFETCH(QByteArray, actions);
        QFETCH(QString, expected);
        fill(kPeriode, {{"uuid", "p1"}, {"id", 5}, {"sync", 9}, {"nom", "A"}});
        fill(kPeriode, {{"uuid", "p2"}, {"id", 6}, {"sync", -7}, {"nom", "B"}});

        // _applyActions is given no connection: it only gathers the writes, and commit() carries
        // them out. Reading the table before the commit would show p1 and p2 unchanged in every
        // case.
        SyncBatch batch;
        SyncService::_applyActions(batch, Json::parse(actions.toStdString()), kPeriode);
        await(batch.commit(db));

        QCOMPARE(periodes(), expected);
    }

    // A start-up list stores a row's numbers as a pull stores them, each read by the one reader:
    // a text or an object as it came, a decimal as a real, a number refused alike.
    void startUpListsStoreNumbersAsPullsDo_data()
    {
        // Each case is a piece of JSON, the id and stamp members alone, which the test sets in the
        // middle of a row.
        QTest::addColumn<QByteArray>("numbers");
        QTest::newRow("text id") << QByteArray(R"("id":"abc","sync":3)");
        QTest::newRow("object id") << QByteArray(R"("id":{"a":1},"sync":3)");
        QTest::newRow("text stamp") << QByteArray(R"("id":1,"sync":"abc")");
        QTest::newRow("object stamp") << QByteArray(R"("id":1,"sync":{"a":1})");
        QTest::newRow("decimal id and stamp") << QByteArray(R"("id":12.5,"sync":3.5)");
        QTest::newRow("numeric texts") << QByteArray(R"("id":" 7 ","sync":"250")");
        // This is the largest signed 64-bit integer, so adding one to it would overflow.
        QTest::newRow("stamp without successor") << QByteArray(R"("id":1,"sync":9223372036854775807)");
        // This is 2 to the power 64 minus 1: it fits an unsigned 64-bit integer but not the signed
        // one that SQLite stores.
        QTest::newRow("stamp past 64 bits") << QByteArray(R"("id":1,"sync":18446744073709551615)");
    }

    // There is no fixed expected value: the same row goes through the start-up download into
    // dorvel_droit and through an "I" action into dorvel_periode, and the two results must be
    // alike. A change in how numbers are read has to reach both paths.
    void startUpListsStoreNumbersAsPullsDo()
    {
        QFETCH(QByteArray, numbers);
        const Json row = parse(R"({"uuid":"x",)" + numbers + R"(,"nom":"N"})");
        // With every list filled and dorvel_droit emptied again, only the reference data is
        // requested.
        fillAllLists();
        await(db->execute("DELETE FROM dorvel_droit"));
        env->server().answerJson("GET", "/demo/dorvel/get_reference_data", 200,
                                 QByteArray::fromStdString(Json{{"status", "ok"}, {"data", {{"dorvel_droit", Json::array({row})}}}}.dump()));
        runStartupDownload();
        // The action is the downloaded row plus its code, so the path taken is the only difference
        // between the two copies.
        Json action = row;
        action["action"] = "I";
        SyncBatch batch;
        SyncService::_applyActions(batch, Json::array({action}), kPeriode);
        await(batch.commit(db));
        // The SQLite type is part of the text because the integer 7 and the text '7' would
        // otherwise look the same. A row that was not stored gives "refusé", so two refusals
        // compare as equal and a refusal on one side only fails.
        const auto stored = [&](const QString& table) {
            const SqlRows rows = await(db->query(QStringLiteral("SELECT typeof(id) || ':' || id || ' ' || typeof(sync) || ':' "
                                                                "|| sync AS numbers FROM ")
                                                 + table + QStringLiteral(" WHERE uuid = 'x'")));
            return rows.isEmpty() ? QStringLiteral("refusé") : rows.first().textOr(QStringLiteral("numbers"));
        };
        QCOMPARE(stored(QStringLiteral("dorvel_droit")), stored(kPeriode));
    }

    // Geographic rows are keyed by id: a row for an id already held replaces only what it carries.
    void geographicRowsReplaceOnlyTheirColumnsById()
    {
        const QString table = QStringLiteral("dorvel_territoire_ville");
        // Province and type are set here and missing from the action below, which shows that the
        // "I" does not blank them.
        fill(table, {{"uuid", "t-1"}, {"id", 4}, {"sync", 2}, {"nom", "Lukunga"}, {"province_id", 1}, {"type", "ville"}});
        SyncBatch batch;
        // The first row has no uuid, so t-1 can be found only by its id 4, and its stamp goes from
        // 2 to 6. Id 5 is not held yet, so the second row is inserted.
        SyncService::_applyActions(batch, parse(R"([{"action":"I","id":4,"sync":6,"nom":"Lukunga bis"},{"action":"I","id":5,"uuid":"t-2","nom":"Funa"}])"),
                                   table);
        await(batch.commit(db));

        const SqlRows rows = await(db->query("SELECT uuid, id, sync, nom, province_id, type FROM dorvel_territoire_ville ORDER BY id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).textOr("uuid"), QStringLiteral("t-1"));
        QCOMPARE(rows.at(0).integer("sync"), 6);
        QCOMPARE(rows.at(0).textOr("nom"), QStringLiteral("Lukunga bis"));
        QCOMPARE(rows.at(0).integer("province_id"), 1);
        QCOMPARE(rows.at(0).textOr("type"), QStringLiteral("ville"));
        QCOMPARE(rows.at(1).textOr("nom"), QStringLiteral("Funa"));
        // A member missing from a new row is stored as null, since there is no earlier value to
        // keep.
        QVERIFY(rows.at(1).isNull("type"));
    }

    // The first action is valid by itself, so p3 would remain if each row were committed
    // separately. The commit must be all or nothing: after the failure the table reads exactly as
    // before, p1 included.
    void failingRowRollsBackTheWholeAnswer()
    {
        fill(kPeriode, {{"uuid", "p1"}, {"id", 5}, {"sync", 9}, {"nom", "A"}});
        fill(kPeriode, {{"uuid", "p2"}, {"id", 6}, {"sync", 3}, {"nom", "B"}});
        SyncBatch batch;
        // The second row gives p1 the key of p2: the primary key refuses it.
        SyncService::_applyActions(batch, parse(R"([{"action":"I","uuid":"p3","id":7,"sync":10,"nom":"C"},{"action":"U|9","uuid":"p2"}])"),
                                   kPeriode);
        QVERIFY_THROWS_EXCEPTION(SqliteError, await(batch.commit(db)));
        QCOMPARE(periodes(), QStringLiteral("p1:5:9:A p2:6:3:B"));
    }

    // These rows raise, where a missing, null or blank action is merely skipped. In the last two
    // the code is well formed but no other member comes with it, so there is no column to write.
    void malformedActionRowsRaise_data()
    {
        QTest::addColumn<QByteArray>("actions");
        QTest::newRow("action not a text") << QByteArray(R"([{"action":5,"uuid":"p3"}])");
        QTest::newRow("I without any column") << QByteArray(R"([{"action":"I"}])");
        QTest::newRow("U without any column") << QByteArray(R"([{"action":"U|3"}])");
    }

    void malformedActionRowsRaise()
    {
        QFETCH(QByteArray, actions);
        SyncBatch batch;
        // The exception comes from _applyActions itself, before any commit, so nothing of the
        // answer has reached the database.
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 SyncService::_applyActions(batch, Json::parse(actions.toStdString()), kPeriode));
    }

    // Covers the credential values a pull may bring: plain text, a number, null, a boolean and a
    // code that is already protected. The stored columns are checked first, then the same rows
    // with the protection taken off.
    void pulledUserCredentialsAreStoredProtected()
    {
        // Sent for u7 as if it had been protected beforehand. It must be stored as it stands:
        // protected a second time, it would no longer come back as "P1" after one unprotect.
        const QString protectedCode = CredentialProtector::protect(QStringLiteral("P1"));
        SyncBatch batch;
        const Json actions = Json::array(
            {Json{{"action", "I"}, {"uuid", "u9"}, {"id", 9}, {"sync", 90}, {"code_validation", "ZZZ9999"}, {"mot_de_passe", "s"}},
             Json{{"action", "I"}, {"uuid", "u8"}, {"id", 8}, {"sync", 80}, {"code_validation", 4321}, {"mot_de_passe", nullptr}},
             Json{{"action", "I"}, {"uuid", "u7"}, {"id", 7}, {"sync", 70}, {"code_validation", protectedCode.toStdString()},
                  {"mot_de_passe", true}, {"nom", "Sept"}}});
        SyncService::_applyActions(batch, actions, QStringLiteral("dorvel_utilisateur"));
        await(batch.commit(db));
        // An update of a code is protected as an insert is.
        SyncService::_applyActions(batch, Json::array({Json{{"action", "U|90"}, {"code_validation", "NEW1234"}}}),
                                   QStringLiteral("dorvel_utilisateur"));
        await(batch.commit(db));
        // The descending order gives u9, u8, u7, the order of the expected texts below, so index 1
        // is u8 and index 2 is u7.
        const SqlRows rows = await(db->query("SELECT uuid, code_validation, mot_de_passe, nom FROM dorvel_utilisateur "
                                             "WHERE uuid IN ('u9', 'u8', 'u7') ORDER BY uuid DESC"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(!rows.first().textOr("code_validation").contains(QStringLiteral("NEW1234")));
        QCOMPARE(rows.at(2).textOr("code_validation"), protectedCode);
        QVERIFY(rows.at(1).isNull("mot_de_passe"));
        // Each text is uuid, code and password in plain form, with "-" for a null password. u9 has
        // the code of the later update and no longer ZZZ9999, the number 4321 comes back with the
        // same digits, and the boolean true reads as 1.
        const QStringList expected = {QStringLiteral("u9 NEW1234 s"), QStringLiteral("u8 4321 -"),
                                      QStringLiteral("u7 P1 1")};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SqlRow plain = AppDatabase::unprotectCredentials("dorvel_utilisateur", rows.at(i));
            QCOMPARE(plain.textOr("uuid") + QLatin1Char(' ') + plain.value("code_validation").toString() + QLatin1Char(' ')
                         + (plain.isNull("mot_de_passe") ? QStringLiteral("-") : plain.value("mot_de_passe").toString()),
                     expected.at(i));
        }
    }

    // ---- Start-up download ----

    void nothingIsRequestedWhenAllListsHoldRows()
    {
        // With a row in every list there is not even a progress message: those come only with a
        // download.
        fillAllLists();
        const Reported reported = runStartupDownload();
        QVERIFY(env->server().requests().isEmpty());
        QVERIFY(reported.errors.isEmpty());
        QVERIFY(reported.progress.isEmpty());
        QCOMPARE(reported.noInternet, 0);
    }

    // Rows of the reference download do not overwrite those already held, even when they carry an
    // "I" action. Geographic rows do follow their actions; see geographicRowsAreAppliedAsActions.
    void referenceRowsAlreadyPresentStayUnchanged()
    {
        fillAllLists();
        // One empty table is enough to ask for the reference data, and the answer then serves the
        // other reference tables too, dorvel_droit here.
        await(db->execute("DELETE FROM dorvel_periode"));
        fill("dorvel_droit", {{"uuid", "d-admin"}, {"id", 2}, {"sync", 4}, {"nom", "Administrateur"}});
        // The answer mixes four cases: a row already held, a new one, a column the table lacks,
        // and a text where a list is due. That last one counts as zero rows and does not stop the
        // other tables from being stored.
        env->server().answerJson("GET", "/demo/dorvel/get_reference_data", 200, R"({"status":"ok","data":{"dorvel_droit":[{"action":"I","uuid":"d-admin","id":2,"sync":8,"nom":"Changé"},{"uuid":"d-ens","id":3,"sync":8,"nom":"Enseignant"}],"dorvel_periode":[{"uuid":"per-1","id":1,"sync":5,"nom":"1re période","colonne_future":"x"}],"dorvel_section":"pas une liste"}})");

        StdoutCapture output;
        const Reported reported = runStartupDownload();

        QCOMPARE(env->server().requests().size(), 1);
        QCOMPARE(env->server().requests().first().path, QStringLiteral("/demo/dorvel/get_reference_data"));
        QVERIFY(reported.errors.isEmpty());
        QCOMPARE(reported.progress, QStringList{"Chargement des données de référence…"});
        QCOMPARE(periodes(), QStringLiteral("per-1:1:5:1re période"));
        const SqlRows droits = await(db->query("SELECT uuid, nom FROM dorvel_droit ORDER BY uuid"));
        // The three rows are d-admin, d-ens and the one from fillAllLists(), in uuid order.
        // "Changé" must not have replaced the name of d-admin.
        QCOMPARE(droits.size(), 3);
        QCOMPARE(droits.at(0).textOr("nom"), QStringLiteral("Administrateur"));
        QCOMPARE(droits.at(1).textOr("nom"), QStringLiteral("Enseignant"));

        const QStringList lines = output.lines();
        const QString url = env->server().baseUrl() + "/demo/dorvel/get_reference_data";
        // contains() on a list looks for a whole line and not for a part of one, so any change of
        // wording, spacing or member order in these log lines fails the test.
        QVERIFY(lines.contains("[sync] Vérification des données initiales."));
        QVERIFY(lines.contains(R"([sync] État des tables initiales: {"needsReference":true,"needsEtd":false,)"
                               R"("referenceTables":["dorvel_droit","dorvel_section","dorvel_classe","dorvel_cours",)"
                               R"("dorvel_annee_scolaire","dorvel_cours_classe","dorvel_periode"],)"
                               R"("etdTables":["dorvel_province","dorvel_territoire_ville","dorvel_secteur_chafferie_commune"]})"));
        QVERIFY(lines.contains("[sync] → GET " + url));
        QVERIFY(lines.contains("[sync] ← GET " + url + " HTTP 200"));
        QVERIFY(lines.contains("[sync] Insertion référence dorvel_droit: 2 ligne(s) reçue(s)."));
        // The count is of rows handled, not of rows written: it says 2 although d-admin was left
        // as it was.
        QVERIFY(lines.contains("[sync] Insertion dorvel_droit terminée: 2 ligne(s) traitée(s)."));
        QVERIFY(lines.contains("[sync] Insertion référence dorvel_section: 0 ligne(s) reçue(s)."));
        QVERIFY(lines.contains("[sync] Insertion dorvel_section ignorée : aucune ligne reçue."));
        QVERIFY(lines.contains("[sync] Colonnes inconnues ignorées pour dorvel_periode : colonne_future."));
    }

    // Geographic answers go through the action codes. Of the two inserts for id 1 the later one
    // wins, which leaves two provinces, the first named "Kinshasa ville".
    void geographicRowsAreAppliedAsActions()
    {
        fillAllLists();
        await(db->execute("DELETE FROM dorvel_province"));
        // The delete in the second list aims at the row from fillAllLists(), whose id and stamp
        // are both 1. Only dorvel_province was empty, yet the table of towns is changed by the
        // same answer.
        env->server().answerJson("GET", "/demo/dorvel/get_etd_data", 200, R"({"status":"ok","data":{"dorvel_province":[{"action":"I","id":1,"uuid":"pk","nom":"Kinshasa"},{"action":"I","id":1,"uuid":"pk","nom":"Kinshasa ville"},{"action":"I","id":2,"uuid":"pt","nom":"Tshopo"}],"dorvel_territoire_ville":[{"action":"D|1|1"}]}})");
        const Reported reported = runStartupDownload();
        QCOMPARE(reported.progress, QStringList{"Chargement des données géographiques…"});
        QCOMPARE(env->server().requests().size(), 1);
        const SqlRows provinces = await(db->query("SELECT id, nom FROM dorvel_province ORDER BY id"));
        QCOMPARE(provinces.size(), 2);
        QCOMPARE(provinces.at(0).textOr("nom"), QStringLiteral("Kinshasa ville"));
        const SqlRows territoires = await(db->query("SELECT COUNT(*) AS n FROM dorvel_territoire_ville"));
        QCOMPARE(territoires.first().integer("n"), 0);
    }

    // Each case spoils at most one of the two answers, so the expected error also shows which
    // download it came from: "Référence" or "Géo".
    void refusedDownloadsAreReported_data()
    {
        QTest::addColumn<int>("referenceStatus");
        QTest::addColumn<QByteArray>("referenceType");
        QTest::addColumn<QByteArray>("referenceBody");
        QTest::addColumn<QByteArray>("etdBody");
        QTest::addColumn<QStringList>("errors");
        const QByteArray json("application/json");
        const QByteArray ok(R"({"status":"ok","data":{}})");
        // A 200 status without a body is a failure, because there is no JSON status to read in it.
        QTest::newRow("200 empty body") << 200 << json << QByteArray() << ok << QStringList{"Référence : échec HTTP 200"};
        // A missing status is reported as "null" instead of being taken for a success.
        QTest::newRow("no status") << 200 << json << QByteArray(R"({"data":{}})") << ok
                                   << QStringList{"Référence : statut inattendu « null »"};
        QTest::newRow("500 with its reason") << 500 << QByteArray("text/plain") << QByteArray("boom") << ok
                                             << QStringList{"Référence : échec HTTP 500 — boom"};
        QTest::newRow("geographic status error") << 200 << json << ok << QByteArray(R"({"status":"error"})")
                                                 << QStringList{"Géo : statut inattendu « error »"};
        // The status alone decides: with "ok" and a list where an object is due, nothing is stored
        // and no error is reported.
        QTest::newRow("ok without data object") << 200 << json << QByteArray(R"({"status":"ok","data":[]})") << ok
                                                << QStringList{};
    }

    void refusedDownloadsAreReported()
    {
        QFETCH(int, referenceStatus);
        QFETCH(QByteArray, referenceType);
        QFETCH(QByteArray, referenceBody);
        QFETCH(QByteArray, etdBody);
        QFETCH(QStringList, errors);
        // The full form of the answer is used because the content type changes from case to case.
        env->server().answer("GET", "/demo/dorvel/get_reference_data",
                             LocalTestServer::Answer{referenceStatus, referenceBody, referenceType, {}, {}});
        env->server().answerJson("GET", "/demo/dorvel/get_etd_data", 200, etdBody);

        const Reported reported = runStartupDownload();

        QCOMPARE(reported.errors, errors);
        QCOMPARE(reported.progress,
                 QStringList({"Chargement des données de référence…", "Chargement des données géographiques…"}));
        // No list is filled here, so both downloads are due, and a refused first one does not
        // prevent the second.
        QCOMPARE(env->server().requests().size(), 2);
    }

    void noConnectionCallsOnNoInternetOnce()
    {
        // The .invalid domain is reserved and never resolves, so the server cannot be reached
        // whatever network the machine has. The shorter wait set below keeps the test from lasting
        // the usual second.
        qputenv("DORVEL_SERVER_URL", "https://dorvel-test.invalid");
        sync.setDurations(500ms, 1200s);
        const Reported reported = runStartupDownload();
        // Both groups of tables are empty, yet the callback is called once in all and not once for
        // each download.
        QCOMPARE(reported.noInternet, 1);
        QVERIFY(reported.errors.isEmpty());
        QVERIFY(reported.progress.isEmpty());
        QVERIFY(env->server().requests().isEmpty());
    }

    // ---- Cycles ----

    void manualTriggerDuringABackgroundCycleAnswersFalse()
    {
        // A user with a code, whose token check is the one request of a cycle with nothing else.
        insertLocalUser("C0DE7");
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", 200,
                                 R"({"status":"ok","data":{"verified":true,"token":"tok-1"}})");
        // The call returns with the cycle under way, so the running flag is already set on the
        // next line.
        sync.startAffectationBackgroundSync();
        QVERIFY(sync.isSyncRunning());
        // A trigger given during a cycle answers false at once: it neither queues nor waits. The
        // server has seen no request by then, which shows that the running cycle was not carried
        // through in the meantime.
        QCOMPARE(await(sync.triggerAffectationSyncNow()), false);
        QVERIFY(env->server().requests().isEmpty());
        waitUntilIdle();
        // Once the service is idle, the same call runs a cycle of its own and answers true.
        QCOMPARE(await(sync.triggerAffectationSyncNow()), true);
    }

    // A local user without a validation code, with nothing to push: the cycle has nothing it
    // may send, and says so rather than that it is done.
    void cycleOfAUserWithoutCodeIsNotDone()
    {
        // A default QVariant stores a null code; the update that follows makes the user one
        // already sent, so nothing is left to push either.
        insertLocalUser(QVariant());
        await(db->execute("UPDATE dorvel_utilisateur SET id = 1, sync = 4"));
        const CycleOutcome outcome = await(sync.triggerAffectationSyncWithOutcome());
        QCOMPARE(outcome.kind(), CycleOutcome::Kind::noCode);
        QCOMPARE(outcome.message(),
                 QStringLiteral("Synchronisation impossible : cet utilisateur n'a pas de code de validation."));
        QVERIFY(env->server().requests().isEmpty());
        // The short form answers true or false only, so a cycle that was not allowed to send gives
        // false, like one that failed.
        QCOMPARE(await(sync.triggerAffectationSyncNow()), false);
    }

    // A screen's request answered while every request of the cycle goes unanswered says nothing
    // of the cycle: the server was not reached.
    void requestsOfTheScreensDoNotCountInTheCycle()
    {
        insertLocalUser("C0DE7");
        await(db->execute("UPDATE dorvel_utilisateur SET id = 1, sync = 4"));
        // The three delays work together: the client gives up after 600 ms, the token check is
        // answered after 2000 ms, so it times out, and the screen's request is answered after 150
        // ms, well within the limit.
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", 200,
                                 R"({"status":"ok","data":{"verified":true,"token":"tok-1"}})", 2000ms);
        env->server().answerJson("GET", "/demo/dorvel/ecran", 200, R"({"status":"ok"})", 150ms);
        ApiClient::instance().setTimeout(600ms);
        // The cycle is started and kept without being awaited, so that the screen's request below
        // runs alongside it. The task can only be moved, hence the std::move when it is awaited at
        // last.
        QCoro::Task<CycleOutcome> cycle = sync.triggerAffectationSyncWithOutcome();
        QCOMPARE(await(ApiClient::instance().get(QStringLiteral("/ecran"))).statusCode, 200);
        const CycleOutcome outcome = await(std::move(cycle));
        // Were the screen's 200 counted in the cycle, the server would seem to have been reached
        // and the outcome would no longer be this one.
        QCOMPARE(outcome.kind(), CycleOutcome::Kind::unreached);
        QCOMPARE(outcome.message(), QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours)."));
    }

    void manualTriggerWithoutConnectionAnswersFalse()
    {
        qputenv("DORVEL_SERVER_URL", "https://dorvel-test.invalid");
        sync.setDurations(300ms, 1200s);
        QCOMPARE(await(sync.triggerAffectationSyncNow()), false);
        // The running flag must be cleared on this way out too, or every later trigger would be
        // refused as already in progress.
        QVERIFY(!sync.isSyncRunning());
    }

    // A second start while the first is in force adds nothing. The started state outlasts the
    // cycle itself: it still holds when the service is idle and ends only with the stop.
    void backgroundStartTwiceRunsOneCycleAndOneTimer()
    {
        prepareCompleteCycles();
        StdoutCapture output;
        sync.startAffectationBackgroundSync();
        sync.startAffectationBackgroundSync();
        waitUntilIdle();
        // Leaves time for a second cycle, if one had been started, to print its lines before they
        // are counted.
        QTest::qWait(100);
        QCOMPARE(output.lines().count("[sync] Cycle de synchronisation arrière-plan démarré."), 1);
        QCOMPARE(output.lines().count("[sync] Cycle de synchronisation arrière-plan terminé."), 1);
        QVERIFY(sync.isBackgroundSyncStarted());
        sync.stopAffectationBackgroundSync();
        QVERIFY(!sync.isBackgroundSyncStarted());
    }

    void backgroundCycleRepeatsUntilStopped()
    {
        prepareCompleteCycles();
        // A pause of 150 ms lets three cycles end within the time of the test; the wait for a
        // connection stays at one second.
        sync.setDurations(1000ms, 150ms);
        StdoutCapture output;
        sync.startAffectationBackgroundSync();
        QVERIFY(waitUntil(
            [&] { return output.lines().count("[sync] Cycle de synchronisation arrière-plan terminé.") >= 3; }));
        sync.stopAffectationBackgroundSync();
        // A cycle under way at the stop still prints its last line, so the count is taken only
        // when the service is idle.
        waitUntilIdle();
        const auto ended = output.lines().count("[sync] Cycle de synchronisation arrière-plan terminé.");
        // The 400 ms cover more than two pauses of 150 ms: a timer still alive would have added a
        // line by then.
        QTest::qWait(400);
        QCOMPARE(output.lines().count("[sync] Cycle de synchronisation arrière-plan terminé."), ended);
    }

    // The background cycle's last line says what the cycle got done, as "Synchroniser" says it.
    void backgroundCycleLogsItsOutcome_data()
    {
        // The line column is only the end of the log line, what follows "arrière-plan ". A
        // complete cycle gives "terminé.", any other a colon and the message of its outcome.
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("verifyStatus");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("line");
        QTest::newRow("complete") << "sent" << 200 << false << "terminé.";
        QTest::newRow("refused") << "sent" << 500 << false
                                 << ": Synchronisation incomplète : 1 requête(s) refusée(s) par le serveur.";
        QTest::newRow("server down") << "sent" << 200 << true
                                     << ": Synchronisation impossible (pas de connexion ou déjà en cours).";
        QTest::newRow("no validation code") << "none" << 200 << false
                                            << ": Synchronisation impossible : cet utilisateur n'a pas de code de validation.";
    }

    void backgroundCycleLogsItsOutcome()
    {
        QFETCH(QString, user);
        QFETCH(int, verifyStatus);
        QFETCH(bool, serverDown);
        QFETCH(QString, line);
        // With "none" no user is inserted here, and the cycle must then end as it does for a user
        // without a code.
        if (user == QLatin1String("sent"))
            prepareCompleteCycles();
        // Registered after the answer of prepareCompleteCycles() for the same path, this one takes
        // its place; the refused case relies on that to get its 500.
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", verifyStatus,
                                 R"({"status":"ok","data":{"verified":true,"token":"tok-1"}})");
        // The address changes only after the local server has been set up. A closed port on the
        // machine itself refuses the connection, so no request of the cycle gets an answer.
        if (serverDown)
            qputenv("DORVEL_SERVER_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(LocalTestServer::closedPort()));

        StdoutCapture output;
        sync.startAffectationBackgroundSync();
        waitUntilIdle();
        sync.stopAffectationBackgroundSync();

        // filter() keeps every line holding this text, so the comparison also fails on an extra
        // line, a missing one or a wrong order.
        const QStringList ends = output.lines().filter(QStringLiteral("[sync] Cycle de synchronisation arrière-plan "));
        QCOMPARE(ends, QStringList({QStringLiteral("[sync] Cycle de synchronisation arrière-plan démarré."),
                                    QStringLiteral("[sync] Cycle de synchronisation arrière-plan ") + line}));
    }

    // What a cycle that ran to its end says, from what its requests and rows came to.
    void outcomeSaysWhatWasLeft_data()
    {
        // The counts are given to a tally in the test, so the wording is checked without a server
        // or a database.
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("leftBehind");
        QTest::addColumn<QString>("message");
        const QString rows = QStringLiteral("ligne(s) laissée(s) de côté, hors des limites que ce poste accepte (id, tampon ou cotes)");
        QTest::newRow("all done") << 0 << 0 << 0 << "Synchronisation terminée.";
        QTest::newRow("unanswered") << 2 << 0 << 0
                                    << "Synchronisation incomplète : 2 requête(s) restée(s) sans réponse du serveur.";
        // When both counts are set they share one sentence and the word "requête(s)" is not
        // repeated. Rows left behind follow after a semicolon, or stand alone when no request
        // failed.
        QTest::newRow("both") << 1 << 3 << 0
                              << "Synchronisation incomplète : 1 requête(s) restée(s) sans réponse du serveur et 3 "
                                 "refusée(s) par le serveur.";
        QTest::newRow("rows left behind") << 0 << 0 << 2 << "Synchronisation incomplète : 2 " + rows + ".";
        QTest::newRow("refused and rows left behind")
            << 0 << 1 << 1 << "Synchronisation incomplète : 1 requête(s) refusée(s) par le serveur ; 1 " + rows + ".";
    }

    void outcomeSaysWhatWasLeft()
    {
        QFETCH(int, unanswered);
        QFETCH(int, refused);
        QFETCH(int, leftBehind);
        QFETCH(QString, message);
        CycleTally tally;
        // One accepted request is noted first, so that the server counts as reached. With only
        // unanswered requests the outcome would be that of an unreached server and not an
        // incomplete cycle.
        tally.note(200, true, true);
        // The arguments are the HTTP status, whether an answer came and whether it was a success:
        // 0, false, false is a request without an answer, and 500, true, false below is an answer
        // that refuses.
        for (int i = 0; i < unanswered; ++i)
            tally.note(0, false, false);
        for (int i = 0; i < refused; ++i)
            tally.note(500, true, false);
        tally.leaveBehind(leftBehind);
        const CycleOutcome outcome = CycleOutcome::ofTally(tally);
        QCOMPARE(outcome.message(), message);
        // Complete and the plain "done" text must go together: a single row left behind is enough
        // to lose both.
        QCOMPARE(outcome.isComplete(), message == CycleOutcome::kDoneText);
        QCOMPARE(outcome.leftBehind(), leftBehind);
    }

    // ---- Token check ----

    void tokenCheck_data()
    {
        // The last two columns are what the check must answer and how many requests it may send;
        // without a code it must send none.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("requests");
        QTest::newRow("verified with a token") << QVariant("ABC1234") << 200
                                               << QByteArray(R"({"status":"ok","data":{"verified":true,"token":"tok-77"}})")
                                               << true << 1;
        QTest::newRow("empty code, no request") << QVariant("") << 200 << QByteArray() << false << 0;
        QTest::newRow("null code, no request") << QVariant() << 200 << QByteArray() << false << 0;
        // The answer carries a token although the user is not verified. The test requires that the
        // client keeps none in that case.
        QTest::newRow("not verified") << QVariant("ABC1234") << 200
                                      << QByteArray(R"({"status":"ok","data":{"verified":false,"token":"tok-77"}})")
                                      << false << 1;
        // Only the JSON boolean true counts; the text "true" does not.
        QTest::newRow("verified as a text") << QVariant("ABC1234") << 200
                                            << QByteArray(R"({"status":"ok","data":{"verified":"true","token":"tok-77"}})")
                                            << false << 1;
        // Being verified is not enough: without a token the check answers false and the client's
        // token stays unset.
        QTest::newRow("empty token") << QVariant("ABC1234") << 200
                                     << QByteArray(R"({"status":"ok","data":{"verified":true,"token":""}})") << false
                                     << 1;
        QTest::newRow("refused") << QVariant("ABC1234") << 401 << QByteArray(R"({"message":"Code invalide"})")
                                 << false << 1;
    }

    void tokenCheck()
    {
        QFETCH(QVariant, code);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, verified);
        QFETCH(int, requests);
        insertLocalUser(code);
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", status, answer);

        QCOMPARE(await(sync._ensureAuthToken(db)), verified);
        QCOMPARE(env->server().requests().size(), requests);
        // Holds for every case: the client has a token exactly when the check answered true.
        QCOMPARE(ApiClient::instance().token.has_value(), verified);
        if (requests) {
            const Json body = Json::parse(env->server().requests().first().body.toStdString());
            // All the keys are collected and compared, so a member added to the body fails the
            // test as much as a missing one.
            QStringList keys;
            for (auto it = body.begin(); it != body.end(); ++it)
                keys << QString::fromStdString(it.key());
            QCOMPARE(keys, QStringList({"code_validation", "telephone", "uuid"}));
            QCOMPARE(QString::fromStdString(body["code_validation"].get<std::string>()), QStringLiteral("ABC1234"));
        }
        if (verified) {
            // A successful check leaves its token in the client, and the second call below must
            // answer true from what is already known.
            QCOMPARE(*ApiClient::instance().token, QStringLiteral("tok-77"));
            // Once verified in the phase, no second request.
            QVERIFY(await(sync._ensureAuthToken(db)));
            QCOMPARE(env->server().requests().size(), 1);
        }
    }

    // The user has a code but type 0, so the refusal comes from there being no local user and not
    // from a missing code. Plain SQL is used because insertLocalUser() writes type 1.
    void tokenCheckWithoutLocalUserAnswersFalse()
    {
        await(db->execute("INSERT INTO dorvel_utilisateur (uuid, telephone, code_validation, type_utilisateur) "
                          "VALUES ('other', '0800000000', 'X', 0)"));
        QVERIFY(!await(sync._ensureAuthToken(db)));
        QVERIFY(env->server().requests().isEmpty());
    }

    // ---- Log lines ----

    // Read with grep '^\[sync\]', a session's log keeps every line: each payload stands on the
    // line of its label, line breaks written as \n, cut after a few lines of terminal with its
    // whole size, and a failed cycle's trace has the prefix too.
    void everyLineOfASessionBeginsWithThePrefix()
    {
        prepareCompleteCycles();
        // With 400 rows the answer is far longer than what a log line shows, so its line has to be
        // cut.
        Json droits = Json::array();
        for (int i = 0; i < 400; ++i)
            droits.push_back(Json{{"uuid", "d" + std::to_string(i)}, {"id", i + 1}, {"sync", 1}, {"nom", "Rôle"}});
        const QByteArray reference = QByteArray::fromStdString(Json{{"status", "ok"}, {"data", {{"dorvel_droit", droits}}}}.dump());
        env->server().answerJson("GET", "/demo/dorvel/get_reference_data", 200, reference);
        // Line feeds, a carriage return and an escape character: printed raw, they would start
        // lines without the prefix or act on the terminal.
        env->server().answer("GET", "/demo/dorvel/get_etd_data",
                             LocalTestServer::Answer{500, "Erreur interne\nligne 2\r\n\x1b[2Jfin", "text/plain"});
        // Rows with stamp 0 are still to be sent, so the next cycle pushes them, and 200 of them
        // make the sent body long enough to be cut as well.
        for (int i = 0; i < 200; ++i)
            fill("dorvel_salle", {{"uuid", QStringLiteral("salle-%1").arg(i)}, {"id", i + 1}, {"sync", 0}, {"num_salle", "1A"}});
        env->server().answerJson("POST", "/demo/api/salle/bulk", 200, "[]");

        const QtMessagesAside aside;
        StdoutCapture output;
        runStartupDownload();
        QVERIFY(await(sync.triggerAffectationSyncNow()));
        // The cycle needs this table, so the next one fails with an SQL error and prints its
        // trace. The manual cycle has to come before, as it must succeed.
        await(db->execute("DROP TABLE dorvel_affectation"));
        sync.startAffectationBackgroundSync();
        waitUntilIdle();
        sync.stopAffectationBackgroundSync();

        const QStringList lines = output.lines();
        for (const QString& line : lines)
            QVERIFY2(line.startsWith("[sync] "), qPrintable(line.left(200)));
        // Gives the line only if exactly one begins this way. None or several give an empty text,
        // which then fails the checks that follow.
        const auto lineStarting = [&](const QString& head) {
            QStringList found;
            std::copy_if(lines.cbegin(), lines.cend(), std::back_inserter(found),
                         [&](const QString& line) { return line.startsWith(head); });
            return found.size() == 1 ? found.first() : QString();
        };
        // Cut after kShownCharacters, then the whole size, its digits grouped by three.
        const auto checkCut = [](const QString& line, const QString& head, qsizetype wholeBytes) {
            // French locale data may group digits with a narrow no-break space, while the log uses
            // the ordinary no-break space, so the expected text is brought to the latter.
            const QString size = QLocale(QLocale::French).toString(wholeBytes).replace(QChar(0x202F), QChar(0x00A0));
            const QString tail = QStringLiteral(" … (") + size + QStringLiteral(" octets en tout)");
            QVERIFY2(line.endsWith(tail), qPrintable(line.right(100)));
            // The cut counts characters while the size in the tail counts bytes: "Rôle" is 4
            // characters but 5 bytes in UTF-8. The two must not be swapped when this check
            // changes.
            QCOMPARE(line.size(), head.size() + SyncLogger::kShownCharacters + tail.size());
        };

        const QString received = "[sync] ← GET " + env->server().baseUrl() + "/demo/dorvel/get_reference_data données reçues: ";
        const QString answer = lineStarting(received);
        QVERIFY(answer.startsWith(received + R"({"status":"ok","data":{"dorvel_droit":[{"uuid":"d0","id":1,)"));
        checkCut(answer, received, reference.size());

        const QString sent = "[sync] → données envoyées: ";
        // The opening bracket picks out the pushed list of rows; the body of the token check is an
        // object and begins with a brace.
        const QString bulk = lineStarting(sent + R"([{)");
        QVERIFY(bulk.contains(R"("uuid":"salle-0")"));
        // The size is taken from the body the server received, so the log must tell the size
        // really sent and not that of the shortened text.
        checkCut(bulk, sent, env->server().requestsTo("/demo/api/salle/bulk").first().body.size());

        // This answer is short, so it is shown whole, with its line breaks and its escape
        // character written out as visible text.
        QVERIFY(lines.contains("[sync] ← GET " + env->server().baseUrl()
                               + "/demo/dorvel/get_etd_data données reçues: Erreur interne\\nligne 2\\r\\n\\u001b[2Jfin"));
        const auto failed = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.startsWith("[sync] Cycle de synchronisation arrière-plan échoué: ");
        });
        QVERIFY(failed != lines.cend());
        // The trace begins on the very next line, with the prefix and the name of the exception
        // type.
        QCOMPARE(*std::next(failed), QStringLiteral("[sync] SqliteError"));
    }

    // ---- Log safety ----

    void neitherCodeNorTokenReachesStandardOutput()
    {
        // The secrets are placed wherever the log could pick them up: the user's row, the token
        // answer, the top and the depths of a downloaded answer, and the body of a failed one.
        insertLocalUser("SECR3T7");
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", 200,
                                 R"({"status":"ok","data":{"verified":true,"token":"tok-very-secret"}})");
        env->server().answerJson("GET", "/demo/dorvel/get_reference_data", 200, R"({"status":"ok","token":"tok-very-secret","data":{"dorvel_droit":[{"uuid":"d1","id":1,"sync":1,"nom":"Parent","code_validation":"SECR3T7","extra":{"mot_de_passe":"pass-word-9","token":"tok-very-secret"}}]}})");
        // The body of a failed answer is used twice, in the log and in the error text given to the
        // caller, so both must be free of the secrets.
        env->server().answerJson("GET", "/demo/dorvel/get_etd_data", 500,
                                 R"({"detail":{"token":"tok-very-secret","code_validation":"SECR3T7"}})");

        StdoutCapture output;
        QStringList errors;
        await(sync.syncIfNeeded([&](const QString& text) { errors << text; }, [] {}, [](const QString&) {}));
        QVERIFY(await(sync._ensureAuthToken(db)));
        QVERIFY(await(sync.triggerAffectationSyncNow()));
        // Logged directly to cover a sent payload whose secrets lie inside the rows of a list; the
        // code and the password disappear with their member names.
        SyncLogger::logRequest("POST", "/utilisateur",
                               parse(R"({"utilisateurs":[{"uuid":"u","code_validation":"SECR3T7","mot_de_passe":"pass-word-9"}]})"));

        const QString text = output.text();
        const QString verify = env->server().baseUrl() + "/demo/dorvel/utilisateur/verify";
        // The code was sent to the server, yet the logged body goes from the telephone straight to
        // the uuid.
        QVERIFY(text.contains("[sync] → POST " + verify + "\n[sync] → données envoyées: {\"telephone\":\"0812345678\",\"uuid\":\""));
        QVERIFY(text.contains("[sync] ← POST " + verify + " HTTP 200\n[sync] ← POST " + verify
                              + R"( données reçues: {"status":"ok","data":{"verified":true}})"));
        QVERIFY(text.contains(R"([sync] → données envoyées: {"utilisateurs":[{"uuid":"u"}]})"));
        // The search covers the whole captured text and not chosen lines, so a secret printed by
        // any step above is found.
        for (const QString& secret : {"SECR3T7", "tok-very-secret", "pass-word-9"})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        // Only the geographic download failed. Its message keeps the status and the rest of the
        // reason, without the two values.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith("Géo : échec HTTP 500 — "));
        QVERIFY(!errors.first().contains("tok-very-secret"));
        QVERIFY(!errors.first().contains("SECR3T7"));
    }

    // A secret that the cut would split is masked whole first: no beginning of it is shown.
    void aSecretAtTheCutIsMaskedWhole()
    {
        SyncLogger::rememberSecret("C0DE-AU-BORD");
        StdoutCapture output;
        // The secret has 12 characters and begins after 996 others, so a cut at 1000 made first
        // would show "C0DE" and leave nothing that matches the whole secret. The size is that of
        // the masked text: 996 + 3 + 15 = 1014.
        SyncLogger::logStep(QString(SyncLogger::kShownCharacters - 4, 'x') + "C0DE-AU-BORD, puis la suite");
        const QString line = output.lines().value(0);
        QVERIFY2(!line.contains("C0DE"), qPrintable(line.right(60)));
        // 996 letters, the mask and the comma make the 1000 characters shown, of 1014 in all.
        QVERIFY2(line.endsWith(QStringLiteral("xxx***, … (1") + QChar(0x00A0) + QStringLiteral("014 octets en tout)")),
                 qPrintable(line.right(60)));
    }

    // The named members are removed altogether, not masked, both at the top and inside the rows of
    // a list; the others keep their place.
    void secretMembersAreLeftOutAtAnyDepth()
    {
        const Json filtered = SyncLogger::withoutSecrets(
            parse(R"({"a":1,"token":"t","rows":[{"code_validation":"c","mot_de_passe":"m","nom":"n"}]})"));
        QCOMPARE(QString::fromStdString(filtered.dump()), QStringLiteral(R"({"a":1,"rows":[{"nom":"n"}]})"));
    }
};

// Starts the tests with a QCoreApplication and no display, which gives the event loop that the
// asynchronous calls need. The include below is required because a class with Q_OBJECT is defined
// in a source file.
QTEST_GUILESS_MAIN(TestSyncService)
#include "test_sync_service.moc"
