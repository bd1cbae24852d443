/*
 * Runs StatistiquesEcoleService against a local test server and the application's database. A test
 * writes rows with SQL, sets the server's answers, awaits a send or a download, then compares the
 * counts returned, the requests received, the rows left and sometimes the log lines. The
 * environment and the connection are renewed for each test, while the service is one shared
 * instance. Sends cover drafts, photos, commits and bulk lists; downloads cover the sheets of a
 * zone, then the pupils and staff of each sheet.
 */
#include "main/ui_wait.h"
#include "platform/core/error_text.h"
#include "services/json.h"
#include "services/statistiques_ecole_service.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// An answer of the test server with its status, body and content type.
inline LocalTestServer::Answer answerOf(int status, const QByteArray& body,
                                       const QByteArray& contentType = QByteArrayLiteral("application/json"))
{
    LocalTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

// Paths given to answer leave this prefix out, while those given to handle and requestsTo, and
// those read from a request, carry it.
const QString kApi = QStringLiteral("/demo/api");

// The log line of one row of table refused for an id or a stamp without absolute value, or an
// id without successor.
QString refusalLine(const QString& table)
{
    // Must match the logged line to the letter, since the tests look for it among whole lines. The
    // count is fixed at 1, so it serves tests where one row of the table is refused.
    return QStringLiteral("[sync] Table ") + table
        + QStringLiteral(" : 1 ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans valeur "
                         "absolue, ou égal à 9223372036854775807 ou -9223372036854775807 ou au-delà des entiers, sans "
                         "successeur.");
}

// As text, both counts show in one failed QCOMPARE. (4, 2) means four rows put forward and two
// marked as sent or removed.
QString describe(const StatistiquesEcoleEnvoiResult& r)
{
    return QStringLiteral("(%1, %2)").arg(r.total).arg(r.envoyes);
}

// Rows received, then rows applied.
QString describe(const StatistiquesEcoleTelechargementResult& r)
{
    return QStringLiteral("(%1, %2)").arg(r.recus).arg(r.appliques);
}

} // namespace

// The rows follow one convention. A sync of zero, below zero or NULL waits to be sent, and a
// positive one is settled. A negative id marks a deletion still to be sent, even when its sync is
// positive.
class TestStatistiquesService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;
    std::shared_ptr<SqlConnection> db;
    // The same object serves all the tests, so whatever it keeps between calls passes from one
    // test to the next, unlike env and db.
    StatistiquesEcoleService& service = StatistiquesEcoleService::instance();

    void exec(const QString& sql, const QVariantList& args = {}) { await(db->execute(sql, args)); }
    // Gives the first column of the first row, so queries select a single value. No row gives an
    // invalid QVariant, which toLongLong turns into 0.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const SqlRows rows = await(db->query(sql, args));
        return rows.isEmpty() ? QVariant() : rows.first().begin()->second;
    }

    // The default owner is the local user that init writes; another owner keeps the sheet out of
    // the sends. Photos left out are passed as invalid QVariants.
    void addSheet(const QString& uuid, qint64 id, qint64 sync, const QString& owner = QStringLiteral("u-local"),
                  const QVariant& photo1 = {}, const QVariant& photo3 = {})
    {
        // uuid is bound twice, the second time as the name of the school. The province is fixed to
        // P, the zone most downloads below ask for.
        exec(QStringLiteral("INSERT INTO info_ecole (uuid, id, sync, utilisateur_uuid, province, nom_etablissement, "
                            "photo_1, photo_3) VALUES (?, ?, ?, ?, 'P', ?, ?, ?)"),
             {uuid, id, sync, owner, uuid, photo1, photo3});
    }

    // terminee is 1 by default because a row with 0 is unfinished and stays out of the sends, even
    // with a sync of 0.
    void addPupilRow(const QString& uuid, const QString& sheet, qint64 id, qint64 sync, int terminee = 1)
    {
        exec(QStringLiteral("INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, terminee) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {uuid, id, sync, sheet, terminee});
    }

    // A second call for the same path has to take the place of the first: the failure tests set a
    // working answer, then override it.
    void answer(const QString& path, int status, const QByteArray& body)
    {
        env->server().answerJson(QStringLiteral("POST"), kApi + path, status, body);
    }

    // The task's result with what it logged.
    template <typename T>
    std::pair<T, QString> logged(QCoro::Task<T>&& task)
    {
        // The capture has to be open before await, which carries the task to its end, and its text
        // is read before it goes out of scope.
        StdoutCapture capture;
        T result = await(std::move(task));
        return {std::move(result), capture.text()};
    }

    // A task that succeeds gives a marker text instead, so a test expecting a failure shows the
    // difference in its QCOMPARE. An exception not derived from std::exception passes through.
    template <typename T>
    QString failureOf(QCoro::Task<T>&& task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& error) {
            return errorText(error);
        }
        return QStringLiteral("<aucune erreur>");
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // rows never see what an earlier row wrote.
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        db = await(AppDatabase::instance().database());
        // Sends need a local user and fail without one, as withoutLocalUserSendsFail checks.
        exec(QStringLiteral("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) "
                            "VALUES ('u-local', 1, 1, 'Moi', 1)"));
    }

    void cleanup()
    {
        // Releases the connection before the environment, the reverse of the order in init. Qt
        // Test calls cleanup after a failed test too.
        db.reset();
        env.reset();
    }

    void nothingWaitingSendsNothing()
    {
        // Three reasons not to send: the sheet has a positive stamp, the pupil row waits but is
        // unfinished, and the last sheet waits but belongs to another user.
        addSheet(QStringLiteral("sent"), 1, 4);
        addPupilRow(QStringLiteral("unfinished"), QStringLiteral("sent"), 1, 0, 0);
        addSheet(QStringLiteral("someone-else"), 2, 0, QStringLiteral("u-other"));
        QCOMPARE(describe(await(service.envoyerEcole(QStringLiteral("sent")))), QStringLiteral("(0, 0)"));
        QCOMPARE(describe(await(service.envoyerEnAttente())), QStringLiteral("(0, 0)"));
        // Counts of zero are not enough: no request may have gone out, not even with an empty
        // list.
        QVERIFY(env->server().requests().isEmpty());
    }

    void sheetTravelsThroughDraftPhotosAndCommit()
    {
        // photo_2 is left empty, so the photo request must carry two parts and not three.
        addSheet(QStringLiteral("f1"), 1, 0, QStringLiteral("u-local"), QByteArray("PHOTO1"), QByteArray("PHOTO3"));
        // The draft's id comes as a number under data and becomes part of the next two paths. The
        // next test gives it as a text at the top level, so both forms have to be read.
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"status":"ok","data":{"draft_id":77}})");
        answer(QStringLiteral("/info-ecole/brouillons/77/photos"), 200, R"({})");
        answer(QStringLiteral("/info-ecole/brouillons/77/commit"), 200, R"({"data":{"new_sync":12,"id":40}})");

        QCOMPARE(describe(await(service.envoyerEcole(QStringLiteral("f1")))), QStringLiteral("(1, 1)"));

        const auto requests = env->server().requests();
        // Checked before the requests are read by index, because at() needs them to exist.
        QCOMPARE(requests.size(), 3);
        const Json draft = Json::parse(requests.at(0).body.toStdString());
        QVERIFY(draft["uuid"] == "f1");
        // The photos travel in their own multipart request and must stay out of the draft's JSON.
        QVERIFY(!draft.contains("photo_1") && !draft.contains("photo_2") && !draft.contains("photo_3"));
        QCOMPARE(requests.at(1).parts.size(), 2);
        QCOMPARE(requests.at(1).part(QStringLiteral("photo_1"))->content, QByteArray("PHOTO1"));
        QCOMPARE(requests.at(1).part(QStringLiteral("photo_3"))->content, QByteArray("PHOTO3"));
        QCOMPARE(requests.at(2).body, QByteArray("{}"));
        // The commit's answer replaces both local numbers: sync goes from 0 to 12 and id from 1 to
        // 40.
        QCOMPARE(value(QStringLiteral("SELECT sync FROM info_ecole WHERE uuid = 'f1'")).toLongLong(), 12);
        QCOMPARE(value(QStringLiteral("SELECT id FROM info_ecole WHERE uuid = 'f1'")).toLongLong(), 40);
    }

    void commitWithoutStampIsNotCountedAndLeavesTheSheetWaiting()
    {
        // Without photos the photo step is skipped, which leaves two requests: the draft and the
        // commit.
        addSheet(QStringLiteral("f1"), 1, 0);
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"draft_id":"d-1"})");
        answer(QStringLiteral("/info-ecole/brouillons/d-1/commit"), 200, R"({"status":"ok"})");
        // The sheet counts as put forward but not as sent, and its sync stays 0, so the next send
        // takes it again.
        QCOMPARE(describe(await(service.envoyerEnAttente())), QStringLiteral("(1, 0)"));
        QCOMPARE(env->server().requests().size(), 2);
        QCOMPARE(value(QStringLiteral("SELECT sync FROM info_ecole WHERE uuid = 'f1'")).toLongLong(), 0);
    }

    void bulkAnswersAreCheckedAgainstTheLocalRows()
    {
        // The sheet is already settled, so the send consists of the four pupil rows alone.
        addSheet(QStringLiteral("f1"), 1, 3);
        addPupilRow(QStringLiteral("s-new"), QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s-changed"), QStringLiteral("f1"), 2, -6);
        addPupilRow(QStringLiteral("s-del"), QStringLiteral("f1"), -3, 5);
        addPupilRow(QStringLiteral("s-del-kept"), QStringLiteral("f1"), -4, 5);
        // s-changed is waiting when selected; the local row turns positive before the answer lands:
        // the server holds its answer until the edit is in.
        std::atomic<bool> received = false;
        std::promise<void> edited;
        // A shared future can be copied into the handler, which then keeps its own hold on the
        // state it waits for.
        const std::shared_future<void> editDone = edited.get_future().share();
        // If a check below returns early, the guard still frees the handler, which would otherwise
        // wait without end. It is declared after the promise, so it runs before the promise is
        // destroyed.
        auto release = qScopeGuard([&edited] { edited.set_value(); });
        env->server().handle(QStringLiteral("POST"), kApi + QStringLiteral("/statistiques-ecole/bulk"),
                             [&received, editDone](const LocalTestServer::Request&) {
                                 // Set before the wait: it tells the test that the rows were
                                 // already selected and sent.
                                 received = true;
                                 editDone.wait();
                                 return LocalTestServer::Answer{200, QByteArrayLiteral(
                                     R"([{"uuid":"s-new","new_sync":20},{"uuid":"s-changed","new_sync":21},
                               {"uuid":"s-del","id":-3},{"uuid":"s-del-kept","id":4},{"uuid":"ghost","new_sync":1}])")};
                             });
        // Not awaited yet, because the local edit has to happen while the request is still open.
        auto sending = service.envoyerEnAttente();
        // Once the request has arrived, s-changed has been read with its old stamp of -6, so the
        // edit below comes too late for the selection.
        QVERIFY(waitUntil([&] { return bool(received); }));
        exec(QStringLiteral("UPDATE statistiques_ecole SET sync = 30 WHERE uuid = 's-changed'"));
        // The guard is dismissed first because a second set_value on the same promise throws.
        release.dismiss();
        edited.set_value();
        const StatistiquesEcoleEnvoiResult result = await(std::move(sending));

        // Four rows went out and two are settled. s-new takes stamp 20 and s-del is removed, its
        // answered id -3 being its own. s-changed already holds 30, s-del-kept is answered with 4
        // instead of -4, and ghost has no local row.
        QCOMPARE(describe(result), QStringLiteral("(4, 2)"));
        const Json sent = Json::parse(env->server().requestsTo(kApi + QStringLiteral("/statistiques-ecole/bulk")).first().body.toStdString());
        // Live rows come before deletions, and the deletions go by rising id: -4 before -3.
        QVERIFY(sent[0]["uuid"] == "s-new");
        QVERIFY(sent[1]["uuid"] == "s-changed");
        QVERIFY(sent[2]["uuid"] == "s-del-kept");
        QVERIFY(sent[3]["uuid"] == "s-del");
        QCOMPARE(value(QStringLiteral("SELECT sync FROM statistiques_ecole WHERE uuid = 's-new'")).toLongLong(), 20);
        // The edit made during the send wins over the answered stamp 21.
        QCOMPARE(value(QStringLiteral("SELECT sync FROM statistiques_ecole WHERE uuid = 's-changed'")).toLongLong(), 30);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM statistiques_ecole WHERE uuid = 's-del'")).toLongLong(), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM statistiques_ecole WHERE uuid = 's-del-kept'")).toLongLong(), 1);
    }

    void deletedSheetGoesLastWithItsRows()
    {
        // The sheet and its row both have a negative id, so both are deletions despite their
        // positive stamps.
        addSheet(QStringLiteral("f-del"), -2, 7);
        addPupilRow(QStringLiteral("s1"), QStringLiteral("f-del"), -1, 7);
        answer(QStringLiteral("/statistiques-ecole/bulk"), 200, R"([{"uuid":"s1","id":-1}])");
        // This list comes under data while the pupil list above is bare, so both shapes have to be
        // accepted.
        answer(QStringLiteral("/info-ecole/bulk"), 200, R"({"data":[{"uuid":"f-del","id":-2}]})");
        QCOMPARE(describe(await(service.envoyerEnAttente())), QStringLiteral("(2, 2)"));
        const auto requests = env->server().requests();
        QCOMPARE(requests.size(), 2);
        // The pupil rows go first and their sheet after them.
        QCOMPARE(requests.at(1).path, kApi + QStringLiteral("/info-ecole/bulk"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM info_ecole")).toLongLong(), 0);
    }

    // Eight deleted sheets with their photos would pass the server's body limit in one request
    // and block every later send: each goes as its uuid, id and stamp.
    void deletedSheetsTravelWithoutTheirColumns()
    {
        const QByteArray photo(200 * 1024, 'J');
        Json expected = Json::array();
        Json answered = Json::array();
        // Counting down gives the ids -8 to -1 in rising order, the order expected in the request.
        // Both arrays are compared element by element, so the order matters.
        for (int n = 8; n >= 1; --n) {
            const QString uuid = QStringLiteral("f-del-%1").arg(n);
            addSheet(uuid, -n, 10 + n, QStringLiteral("u-local"), photo, photo);
            // The comparison is exact, so one more column in a sent sheet would fail it.
            expected.push_back(Json{{"uuid", uuid.toStdString()}, {"id", -n}, {"sync", 10 + n}});
            answered.push_back(Json{{"uuid", uuid.toStdString()}, {"id", -n}});
        }
        // One photo of 200 KiB already passes this limit of 64 KiB, so a single photo in the
        // request is enough to fail the test.
        env->server().setMaxBodyBytes(64 * 1024);
        answer(QStringLiteral("/info-ecole/bulk"), 200, QByteArray::fromStdString(answered.dump()));

        QCOMPARE(describe(await(service.envoyerEnAttente())), QStringLiteral("(8, 8)"));
        const auto sent = env->server().requestsTo(kApi + QStringLiteral("/info-ecole/bulk"));
        QCOMPARE(sent.size(), 1);
        QVERIFY2(Json::parse(sent.first().body.toStdString()) == expected, sent.first().body.left(300).constData());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM info_ecole")).toLongLong(), 0);
    }

    void failuresCarryTheirTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Qt Test turns a bare literal into a QString, which suits the path and text columns; the
        // body column needs its QByteArray written out.
        QTest::newRow("draft refused with error") << "/info-ecole/brouillons" << 400
                                                  << QByteArray(R"({"error":"Fiche incomplète"})")
                                                  << "Bad state: Fiche incomplète";
        // With no body to take an error from, the text is built from the status.
        QTest::newRow("draft refused by redirect") << "/info-ecole/brouillons" << 304 << QByteArray()
                                                   << "Bad state: Erreur serveur (304) lors de la création du brouillon.";
        // An empty draft_id counts as no id, even under status 200.
        QTest::newRow("draft without id") << "/info-ecole/brouillons" << 200 << QByteArray(R"({"data":{"draft_id":""}})")
                                          << "FormatException: Identifiant de brouillon manquant.";
        // An object where a list is expected must be an error, not an empty list.
        QTest::newRow("pupil bulk not a list") << "/statistiques-ecole/bulk" << 200 << QByteArray(R"({"data":{}})")
                                               << "FormatException: Réponse du serveur invalide.";
    }

    void failuresCarryTheirTexts()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // One waiting sheet and one waiting row, so that the send reaches both the draft route and
        // the pupil route.
        addSheet(QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s1"), QStringLiteral("f1"), 1, 0);
        // These answers let the sheet through, so a pupil case reaches its own route. The row's
        // answer comes last and takes the place of the one it concerns.
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"draft_id":"d"})");
        answer(QStringLiteral("/info-ecole/brouillons/d/commit"), 200, R"({"new_sync":3})");
        answer(path, status, body);
        QCOMPARE(failureOf(service.envoyerEnAttente()), text);
    }

    // An id or a stamp answered without absolute value cannot be stored, and its write would end
    // the whole send: that row stays waiting, logged, and the others are marked sent.
    void answersWithoutAbsoluteValueLeaveTheirRowWaiting_data()
    {
        QTest::addColumn<QByteArray>("commit");
        QTest::addColumn<QByteArray>("bulk");
        QTest::addColumn<QString>("refused");
        // Only s-b is answered here, so in the sheet cases s-a stays waiting for want of an
        // answer.
        const QByteArray pupilSent = R"([{"uuid":"s-b","new_sync":21}])";
        QTest::newRow("sheet's stamp") << QByteArray(R"({"new_sync":-9223372036854775808,"id":40})") << pupilSent
                                       << QStringLiteral("info_ecole");
        QTest::newRow("sheet's id") << QByteArray(R"({"new_sync":12,"id":-9223372036854775808})") << pupilSent
                                    << QStringLiteral("info_ecole");
        QTest::newRow("sheet's id without successor") << QByteArray(R"({"new_sync":12,"id":9223372036854775807})")
                                                      << pupilSent << QStringLiteral("info_ecole");
        QTest::newRow("sheet's stamp without successor") << QByteArray(R"({"new_sync":9223372036854775807,"id":40})")
                                                         << pupilSent << QStringLiteral("info_ecole");
        QTest::newRow("pupil row's stamp without successor")
            << QByteArray(R"({"new_sync":12,"id":40})")
            << QByteArray(R"([{"uuid":"s-a","new_sync":9223372036854775807},{"uuid":"s-b","new_sync":21}])")
            << QStringLiteral("statistiques_ecole");
        QTest::newRow("pupil row's stamp")
            << QByteArray(R"({"new_sync":12,"id":40})")
            << QByteArray(R"([{"uuid":"s-a","new_sync":-9223372036854775808},{"uuid":"s-b","new_sync":21}])")
            << QStringLiteral("statistiques_ecole");
        // Beyond the 64-bit integers a number is never wrapped nor cut into one a row may hold.
        QTest::newRow("sheet's unsigned stamp") << QByteArray(R"({"new_sync":18446744073709551615,"id":40})")
                                                << pupilSent << QStringLiteral("info_ecole");
        // One above the largest signed 64-bit integer; it still fits an unsigned one, so JSON can
        // hold it exactly.
        QTest::newRow("sheet's stamp past 64 bits") << QByteArray(R"({"new_sync":9223372036854775808,"id":40})")
                                                    << pupilSent << QStringLiteral("info_ecole");
        // A JSON reader holds this one as a float, not as an integer.
        QTest::newRow("sheet's stamp as a large decimal") << QByteArray(R"({"new_sync":1e20,"id":40})") << pupilSent
                                                          << QStringLiteral("info_ecole");
        // Here the number comes as a text, which must meet the same limits as a plain number.
        QTest::newRow("sheet's id written past 64 bits") << QByteArray(R"({"new_sync":12,"id":"9223372036854775808"})")
                                                         << pupilSent << QStringLiteral("info_ecole");
        QTest::newRow("pupil row's unsigned stamp")
            << QByteArray(R"({"new_sync":12,"id":40})")
            << QByteArray(R"([{"uuid":"s-a","new_sync":18446744073709551615},{"uuid":"s-b","new_sync":21}])")
            << QStringLiteral("statistiques_ecole");
        QTest::newRow("pupil row's stamp written past 64 bits")
            << QByteArray(R"({"new_sync":12,"id":40})")
            << QByteArray(R"([{"uuid":"s-a","new_sync":"9223372036854775808"},{"uuid":"s-b","new_sync":21}])")
            << QStringLiteral("statistiques_ecole");
    }

    void answersWithoutAbsoluteValueLeaveTheirRowWaiting()
    {
        QFETCH(QByteArray, commit);
        QFETCH(QByteArray, bulk);
        QFETCH(QString, refused);
        addSheet(QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s-a"), QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s-b"), QStringLiteral("f1"), 2, 0);
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"draft_id":"d"})");
        answer(QStringLiteral("/info-ecole/brouillons/d/commit"), 200, commit);
        answer(QStringLiteral("/statistiques-ecole/bulk"), 200, bulk);

        const auto [result, log] = logged(service.envoyerEnAttente());

        const bool sheetRefused = refused == QLatin1String("info_ecole");
        // Three rows go out: the sheet, s-a and s-b. With the sheet refused only s-b is marked,
        // hence 1; with s-a refused the sheet and s-b are marked, hence 2.
        QCOMPARE(describe(result), sheetRefused ? QStringLiteral("(3, 1)") : QStringLiteral("(3, 2)"));
        // A refused answer leaves both columns as they were, even when just one of its two numbers
        // was bad: 1:0 and never 40:0 or 1:12.
        QCOMPARE(value(QStringLiteral("SELECT id || ':' || sync FROM info_ecole WHERE uuid = 'f1'")).toString(),
                 sheetRefused ? QStringLiteral("1:0") : QStringLiteral("40:12"));
        // The inner query sorts by uuid so that the joined text puts s-a before s-b. s-a keeps 0
        // in all the cases, either refused or not answered.
        QCOMPARE(value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || sync, ' ') FROM "
                                      "(SELECT * FROM statistiques_ecole ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("s-a:0 s-b:21"));
        QVERIFY2(log.split(QLatin1Char('\n')).contains(refusalLine(refused)), qPrintable(log));
    }

    // Answered numbers are read as every received number is: a stamp written as a number is
    // that number, one in letters leaves its row waiting with its line.
    void answersInLettersLeaveTheirRowWaiting()
    {
        addSheet(QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s-a"), QStringLiteral("f1"), 1, 0);
        addPupilRow(QStringLiteral("s-b"), QStringLiteral("f1"), 2, 0);
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"draft_id":"d"})");
        // The id is usable but the stamp is not, so neither may be stored.
        answer(QStringLiteral("/info-ecole/brouillons/d/commit"), 200, R"({"new_sync":"douze","id":40})");
        // The spaces around 21 are ignored: s-b takes 21, while s-a is refused.
        answer(QStringLiteral("/statistiques-ecole/bulk"), 200,
               R"([{"uuid":"s-a","new_sync":"vingt"},{"uuid":"s-b","new_sync":" 21 "}])");

        const auto [result, log] = logged(service.envoyerEnAttente());

        // Of the sheet, s-a and s-b, s-b alone has a readable stamp.
        QCOMPARE(describe(result), QStringLiteral("(3, 1)"));
        QCOMPARE(value(QStringLiteral("SELECT id || ':' || sync FROM info_ecole WHERE uuid = 'f1'")).toString(),
                 QStringLiteral("1:0"));
        QCOMPARE(value(QStringLiteral("SELECT GROUP_CONCAT(uuid || ':' || sync, ' ') FROM "
                                      "(SELECT * FROM statistiques_ecole ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("s-a:0 s-b:21"));
        // Each table logs its own line, with its own count of 1.
        for (const char* table : {"info_ecole", "statistiques_ecole"})
            QVERIFY2(log.split(QLatin1Char('\n'))
                         .contains(QStringLiteral("[sync] Table ") + QLatin1String(table)
                                   + QStringLiteral(" : 1 ligne(s) reçue(s) refusée(s), id ou sync qui n’est pas un nombre.")),
                     qPrintable(log));
    }

    // A sheet or a row written here without naming its stamp holds none: it was never sent, so
    // it is sent, marked, and counted as waiting until then.
    void sheetsAndRowsWithoutStampAreSent()
    {
        // sync is left out of both inserts, which is why addSheet and addPupilRow are not used
        // here.
        exec(QStringLiteral("INSERT INTO info_ecole (uuid, id, utilisateur_uuid, province) VALUES ('f1', 1, 'u-local', 'P')"));
        exec(QStringLiteral("INSERT INTO statistiques_ecole (uuid, id, info_ecole_uuid, terminee) VALUES ('s-a', 1, 'f1', 1)"));
        answer(QStringLiteral("/info-ecole/brouillons"), 200, R"({"draft_id":"d"})");
        answer(QStringLiteral("/info-ecole/brouillons/d/commit"), 200, R"({"new_sync":12,"id":40})");
        answer(QStringLiteral("/statistiques-ecole/bulk"), 200, R"([{"uuid":"s-a","new_sync":21}])");

        QCOMPARE(describe(await(service.envoyerEnAttente())), QStringLiteral("(2, 2)"));
        // In SQL a NULL joined with || makes the whole text NULL, so this also shows that the
        // stamp is now filled.
        QCOMPARE(value(QStringLiteral("SELECT id || ':' || sync FROM info_ecole WHERE uuid = 'f1'")).toString(),
                 QStringLiteral("40:12"));
        QCOMPARE(value(QStringLiteral("SELECT sync FROM statistiques_ecole WHERE uuid = 's-a'")).toLongLong(), 21);
    }

    void withoutLocalUserSendsFail()
    {
        // Removes the user that init wrote. The send must fail even though no sheet or row is
        // waiting.
        exec(QStringLiteral("DELETE FROM dorvel_utilisateur"));
        QCOMPARE(failureOf(service.envoyerEnAttente()), QStringLiteral("Bad state: Aucun utilisateur local trouvé."));
    }

    void downloadWalksEveryLocalSheetOfTheZone()
    {
        addSheet(QStringLiteral("f-local"), 1, 5);
        // This sheet lies in province Q, so the download of P must not ask for its pupils.
        exec(QStringLiteral("INSERT INTO info_ecole (uuid, id, sync, province) VALUES ('f-elsewhere', 3, 9, 'Q')"));
        answer(QStringLiteral("/info-ecole/sync"), 200,
               R"({"data":[{"action":"I","uuid":"f-new","id":2,"sync":8,"province":"P","nom_etablissement":"Neuve"}]})");
        // The path is a pattern: the optional part lets one handler answer for both pupils and
        // staff.
        env->server().handle(QStringLiteral("POST"), kApi + QStringLiteral("/statistiques-ecole(-personnel)?/sync"),
                             [](const LocalTestServer::Request& r) {
                                 const Json body = Json::parse(r.body.toStdString());
                                 Json rows = Json::array();
                                 // One row is brought, for the pupils of f-new; f-local and both
                                 // staff lists get an empty list.
                                 if (body["uuid"] == "f-new" && !r.path.contains(QStringLiteral("personnel")))
                                     rows.push_back(Json{{"action", "I"}, {"uuid", "s-new"}, {"id", 1}, {"sync", 2},
                                                         {"info_ecole_uuid", "f-new"}});
                                 return answerOf(200, QByteArray::fromStdString(Json{{"data", rows}}.dump()));
                             });

        const auto result = await(service.telecharger(QStringLiteral("P"), QString(), QString()));

        // The sheet f-new and the row s-new, both received and both applied.
        QCOMPARE(describe(result), QStringLiteral("(2, 2)"));
        // A zone never downloaded asks from 0, whatever stamps the local sheets hold.
        const Json sheets = Json::parse(env->server().requestsTo(kApi + QStringLiteral("/info-ecole/sync")).first().body.toStdString());
        QVERIFY(sheets == Json({{"sync", 0}, {"province", "P"}, {"province_educationnelle", ""}, {"sous_province_educ", ""}}));
        QStringList asked;
        for (const auto& request : env->server().requestsTo(kApi + QStringLiteral("/statistiques-ecole/sync")))
            asked.append(QString::fromStdString(Json::parse(request.body.toStdString())["uuid"].get<std::string>()));
        // Sorted because the order in which the sheets are asked for is not part of the check.
        asked.sort();
        // f-new arrived in this same download, so the sheets have to be stored before the pupils
        // are asked for.
        QCOMPARE(asked, QStringList({"f-local", "f-new"}));
        QCOMPARE(env->server().requestsTo(kApi + QStringLiteral("/statistiques-ecole-personnel/sync")).size(), 2);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM statistiques_ecole WHERE uuid = 's-new'")).toLongLong(), 1);

        // The next download of the zone asks beyond what it brought; the sheet's pupils beyond
        // theirs; another zone, never downloaded, from 0.
        env->server().clearRequests();
        // The same zone again, then a zone with no province, which counts as another one.
        await(service.telecharger(QStringLiteral("P"), QString(), QString()));
        await(service.telecharger(QString(), QString(), QString()));
        const auto zones = env->server().requestsTo(kApi + QStringLiteral("/info-ecole/sync"));
        QCOMPARE(zones.size(), 2);
        // 8 is the stamp of f-new, the one sheet this zone brought; the 5 of f-local does not
        // count.
        QVERIFY(Json::parse(zones.at(0).body.toStdString())["sync"] == 8);
        QVERIFY(Json::parse(zones.at(1).body.toStdString())["sync"] == 0);
        for (const auto& request : env->server().requestsTo(kApi + QStringLiteral("/statistiques-ecole/sync"))) {
            const Json body = Json::parse(request.body.toStdString());
            // f-new asks from 2, the stamp of s-new. Any other sheet has brought no pupil row and
            // asks from 0.
            QVERIFY2(body["sync"] == (body["uuid"] == "f-new" ? 2 : 0), body.dump().c_str());
        }
    }

    // A row whose id or stamp would be stored as the one integer without an absolute value would
    // fail every write of its list, and with it the whole download: it is refused alone and
    // logged, the rest of its list stored, and the list's next download asks beyond the rows kept.
    void downloadRefusesARowWithoutAbsoluteValueAlone_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("numbers");
        // Each name is a part of the route and, with its hyphens turned into underscores, the name
        // of the table.
        const QStringList lists = {QStringLiteral("info-ecole"), QStringLiteral("statistiques-ecole"),
                                   QStringLiteral("statistiques-ecole-personnel")};
        for (const QString& list : lists) {
            // The numbers are a piece of JSON pasted into the bad row. A stamp of 9, above those
            // of the good rows, would show in the next download if the refused row counted.
            QTest::addRow("%s: id", qPrintable(list)) << list << QByteArray(R"("id":-9223372036854775808,"sync":9)");
            QTest::addRow("%s: id without successor", qPrintable(list))
                << list << QByteArray(R"("id":9223372036854775807,"sync":9)");
            QTest::addRow("%s: stamp as a text read as that number", qPrintable(list))
                << list << QByteArray(R"("id":3,"sync":" -09223372036854775808 ")");
            QTest::addRow("%s: stamp beyond the largest integer, stored as that number", qPrintable(list))
                << list << QByteArray(R"("id":3,"sync":9223372036854775808)");
        }
    }

    void downloadRefusesARowWithoutAbsoluteValueAlone()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, numbers);
        addSheet(QStringLiteral("f1"), 1, 5);
        const QString path = kApi + QLatin1Char('/') + list + QStringLiteral("/sync");
        // The bad row stands between two good ones, so r-c shows that the list goes on after a
        // refusal. Each row names both a province and a sheet, so one answer suits the three
        // lists.
        const QByteArray answered = QByteArrayLiteral(R"({"data":[)")
            + R"({"action":"I","uuid":"r-a","id":2,"sync":6,"province":"P","info_ecole_uuid":"f1"},)"
            + R"({"action":"I","uuid":"r-bad",)" + numbers + R"(,"province":"P","info_ecole_uuid":"f1"},)"
            + R"({"action":"I","uuid":"r-c","id":4,"sync":7,"province":"P","info_ecole_uuid":"f1"}]})";
        env->server().handle(QStringLiteral("POST"), kApi + QStringLiteral("/(info-ecole|statistiques-ecole(-personnel)?)/sync"),
                             [path, answered](const LocalTestServer::Request& r) {
                                 // The two lists not under test answer with nothing, so the counts
                                 // and stamps come from the tested list alone.
                                 return answerOf(200, r.path == path ? answered : QByteArray(R"({"data":[]})"));
                             });
        // replace changes its string in place, hence the copy of list.
        const QString table = QString(list).replace(QLatin1Char('-'), QLatin1Char('_'));

        const auto [result, log] = logged(service.telecharger(QStringLiteral("P"), QString(), QString()));

        QCOMPARE(result.appliques, 2);
        // The prefix leaves out f1, which sits in the same table when the list is the sheets.
        QCOMPARE(value(QStringLiteral("SELECT GROUP_CONCAT(uuid, ' ') FROM (SELECT uuid FROM ") + table
                       + QStringLiteral(" WHERE uuid LIKE 'r-%' ORDER BY uuid)"))
                     .toString(),
                 QStringLiteral("r-a r-c"));
        QVERIFY2(log.split(QLatin1Char('\n')).contains(refusalLine(table)), qPrintable(log));

        env->server().clearRequests();
        await(service.telecharger(QStringLiteral("P"), QString(), QString()));
        const auto asked = env->server().requestsTo(path);
        // Without this the loop below would pass on no request at all.
        QVERIFY(!asked.isEmpty());
        for (const auto& request : asked) {
            const Json body = Json::parse(request.body.toStdString());
            // A sheet request has no uuid, and a pupil or staff request is checked for f1, the
            // sheet that got the rows. Both must ask from 7, the stamp of r-c.
            if (!body.contains("uuid") || body["uuid"] == "f1")
                QVERIFY2(body["sync"] == 7, body.dump().c_str());
        }
    }

    void downloadFailuresCarryTheirTexts()
    {
        answer(QStringLiteral("/info-ecole/sync"), 200, R"({"data":{}})");
        QCOMPARE(failureOf(service.telecharger({}, {}, {})),
                 QStringLiteral("FormatException: Réponse des fiches école invalide."));
        addSheet(QStringLiteral("f1"), 1, 5);
        // A bare empty list is accepted like one under data. Sheets and pupils now succeed, so the
        // failure comes from the staff.
        answer(QStringLiteral("/info-ecole/sync"), 200, R"([])");
        answer(QStringLiteral("/statistiques-ecole/sync"), 200, R"([])");
        answer(QStringLiteral("/statistiques-ecole-personnel/sync"), 403, R"({"error":"Interdit"})");
        QCOMPARE(failureOf(service.telecharger({}, {}, {})), QStringLiteral("Bad state: Interdit"));
        // The status is fine but data is a text. The f1 in the expected message is both the uuid
        // and the name of the sheet, since addSheet writes one value for both.
        answer(QStringLiteral("/statistiques-ecole-personnel/sync"), 200, R"({"data":"x"})");
        QCOMPARE(failureOf(service.telecharger({}, {}, {})),
                 QStringLiteral("FormatException: Réponse du personnel de l’école f1 invalide."));
    }
};

QTEST_GUILESS_MAIN(TestStatistiquesService)
#include "test_statistiques_service.moc"
