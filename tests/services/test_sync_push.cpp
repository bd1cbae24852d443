/*
 * Runs real cycles against the scripted server and checks what leaves the store and what the
 * answers change in it. Each test inserts rows whose id and sync make them pending or not, scripts
 * the answer of a path, runs a cycle, then compares the request bodies and the stored stamps.
 * Three ways out are covered: the user buckets, the bulk paths that take a bare array, and the
 * multipart photo uploads. The server's handler may run on another thread than the test, which
 * matters for the test that edits a row while its request is out.
 */
#include "test_sync_pull_fixture.h"


#include "platform/core/credential_protector.h"

#include <QCoreApplication>
#include <QFile>

#include <future>

namespace {

const QString kUsers = QStringLiteral("/demo/dorvel/utilisateur");

// Keeps the order of the rows, so comparing the result checks the order of sending too. A uuid
// that is not text makes get() throw.
QStringList uuidsOf(const Json& rows)
{
    QStringList uuids;
    for (const Json& row : rows)
        uuids.append(QString::fromStdString(row["uuid"].get<std::string>()));
    return uuids;
}

// Runs an edit in the store, then tells the waiting server thread; a failed edit tells it too,
// and the checks that follow then fail.
QCoro::Task<void> editThenTell(std::shared_ptr<SqlConnection> db, QString sql, std::promise<void>& done)
{
    // The exception must stop here: set_value() has to run in both cases, or the handler waiting
    // on the future would block for ever.
    try {
        // db and sql are parameters by value, so the coroutine keeps its own copies while it is
        // suspended; done is a reference and must outlive the edit.
        co_await db->execute(std::move(sql));
    } catch (const std::exception&) {
    }
    done.set_value();
}

} // namespace

// How to read the rows: a positive sync means nothing to send, 0 a row never sent, a negative sync
// a change to send, and a null sync a row received without a stamp. A negative id marks a
// deletion.
class TestSyncPush : public QObject {
    Q_OBJECT

private:
    SyncFixture f;

    void addUser(const QString& uuid, qint64 id, qint64 sync)
    {
        f.insert(QStringLiteral("dorvel_utilisateur"), {{"uuid", uuid}, {"id", id}, {"sync", sync},
                                                        {"nom", uuid}, {"type_utilisateur", 0}});
    }

    // A table name cannot be bound as an SQL argument, so it is joined into the text; the uuid is
    // bound. A missing row reads as 0 after toLongLong(), so use exists() to tell it from a row
    // with sync 0.
    QVariant syncOf(const QString& table, const QString& uuid)
    {
        return f.value(QStringLiteral("SELECT sync FROM ") + table + QStringLiteral(" WHERE uuid = ?"), {uuid});
    }

    bool exists(const QString& table, const QString& uuid)
    {
        return f.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE uuid = ?"), {uuid})
                   .toLongLong()
            == 1;
    }

private Q_SLOTS:
    // Qt Test calls this before each test method and each data row, so no row or scripted answer
    // carries over. The local user starts with sync 3 and is not pushed unless a test changes
    // that.
    void init()
    {
        f.setUp();
        f.addLocalUser();
    }

    void cleanup() { f.tearDown(); }

    void userBucketsGoInOrderAndTakeTheAnswers()
    {
        // The signs of id and sync choose the bucket: 2 and -4 is a change, -3 and -5 a deletion,
        // and 4 and 7 stays at home.
        addUser(QStringLiteral("u-changed"), 2, -4);
        addUser(QStringLiteral("u-deleted"), -3, -5);
        addUser(QStringLiteral("u-sent"), 4, 7);
        // With sync 0 it counts as never sent in spite of its negative id, because the deletion
        // bucket also asks for sync < 0.
        addUser(QStringLiteral("u-never-sent-deleted"), -6, 0);
        f.exec(QStringLiteral("UPDATE dorvel_utilisateur SET sync = -3 WHERE uuid = 'u-local'"));
        // Each accepted row comes back with its new stamp; the changed one only with "sync".
        f.env->server().handle(QStringLiteral("POST"), kUsers, [](const LocalTestServer::Request& r) {
            Json answered = Json::array();
            const Json body = Json::parse(r.body.toStdString());
            for (const Json& row : body["utilisateurs"]) {
                if (row["uuid"] == "u-changed")
                    answered.push_back(Json{{"uuid", row["uuid"]}, {"sync", 51}});
                else
                    answered.push_back(Json{{"uuid", row["uuid"]}, {"new_sync", 50}});
            }
            return answerOf(200, QByteArray::fromStdString(
                                                    Json{{"status", "ok"}, {"data", answered}}.dump()));
        });

        // The log is empty when the cycle did not run, so the next check also proves that it ran.
        const QString log = f.runCycleLogged();
        QVERIFY(!log.isEmpty());

        const QList<Json> bodies = f.bodiesTo(kUsers);
        // One request for each bucket, in the order never sent, changed, deleted.
        QCOMPARE(bodies.size(), 3);
        QCOMPARE(uuidsOf(bodies.at(0)["utilisateurs"]), QStringList{"u-never-sent-deleted"});
        QCOMPARE(uuidsOf(bodies.at(1)["utilisateurs"]),
                 QStringList({QString::fromLatin1(SyncFixture::kLocalUser), "u-changed"}));
        QCOMPARE(uuidsOf(bodies.at(2)["utilisateurs"]), QStringList{"u-deleted"});
        // Credentials travel in the clear to the server, never in the log.
        QVERIFY(bodies.at(1)["utilisateurs"][0]["code_validation"] == "123456");
        QVERIFY(bodies.at(1)["utilisateurs"][0]["mot_de_passe"] == "secret");
        QVERIFY(!log.contains(QStringLiteral("123456")));
        QVERIFY(log.contains(QStringLiteral(
            "[sync] PUSH dorvel_utilisateur (suppression, filtre \"id < 0 AND sync < 0\"): 1 ligne(s) locale(s).")));

        QCOMPARE(syncOf(QStringLiteral("dorvel_utilisateur"), QString::fromLatin1(SyncFixture::kLocalUser)).toLongLong(), 50);
        // The user path falls back on "sync" when "new_sync" is missing; on the bulk paths "sync"
        // alone sets nothing.
        QCOMPARE(syncOf(QStringLiteral("dorvel_utilisateur"), QStringLiteral("u-changed")).toLongLong(), 51);
        // An accepted deletion removes the row itself instead of stamping it.
        QVERIFY(!exists(QStringLiteral("dorvel_utilisateur"), QStringLiteral("u-deleted")));
        // This row went out in the first bucket, so it takes the stamp 50 and stays in the store
        // although its id is negative.
        QCOMPARE(syncOf(QStringLiteral("dorvel_utilisateur"), QStringLiteral("u-never-sent-deleted")).toLongLong(), 50);
        QCOMPARE(syncOf(QStringLiteral("dorvel_utilisateur"), QStringLiteral("u-sent")).toLongLong(), 7);
        // Schools and assignments had nothing waiting.
        QCOMPARE(f.countTo(QStringLiteral("/demo/dorvel/ecole")), 0);
    }

    // A code that the credential key cannot open is no code: the sealed text is never sent.
    void unopenableCodeIsNotPushedSealed()
    {
        // Makes the local user pending, so that the push has to read its credentials.
        f.exec(QStringLiteral("UPDATE dorvel_utilisateur SET sync = -3 WHERE uuid = 'u-local'"));
        // init() has already stored the credentials under the earlier key. Replacing the key now
        // leaves stored text that the new one cannot open.
        QFile key(CredentialProtector::keyPath());
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(32, 'o'));
        // Closing writes the buffered bytes out before the cycle reads the key file.
        key.close();
        f.env->server().answerJson(QStringLiteral("POST"), kUsers, 200, R"({"status":"ok","data":[]})");
        f.runCycle();
        const QList<Json> bodies = f.bodiesTo(kUsers);
        QCOMPARE(bodies.size(), 1);
        // The row is still sent and the field is still in it, but as null.
        QVERIFY(bodies.first()["utilisateurs"][0]["code_validation"].is_null());
        QVERIFY(bodies.first()["utilisateurs"][0]["mot_de_passe"].is_null());
        // Looks through the requests to all paths, not just the users' one, for the mark that
        // sealed text carries.
        for (const LocalTestServer::Request& request : f.env->server().requests())
            QVERIFY2(!request.body.contains("dvp1:"), request.body.constData());
    }

    void bucketAnswerWithoutStatusLeavesRowsPending()
    {
        // The row and its stamp are well formed; just "status":"ok" is missing. The user path
        // needs it, while the bulk path accepts "data" without it.
        f.env->server().answerJson(QStringLiteral("POST"), kUsers, 200, R"({"data":[{"uuid":"u-local","new_sync":50}]})");
        f.exec(QStringLiteral("UPDATE dorvel_utilisateur SET sync = 0"));
        // The cycle still counts as run: an answer that is not accepted costs the stamp, not the
        // cycle.
        QVERIFY(f.runCycle());
        QCOMPARE(f.countTo(kUsers), 1);
        QCOMPARE(syncOf(QStringLiteral("dorvel_utilisateur"), QString::fromLatin1(SyncFixture::kLocalUser)).toLongLong(), 0);
    }

    // Each row is one answer to the same two lessons: l-new with id 1 and sync 0, l-del with id -2
    // and sync -6. An expected 0 or -6 therefore means that the answer left that lesson untouched.
    void bulkAnswersAreWrittenBack_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("newSync");
        // A null value stands for a lesson that must be gone from the store; any other value is
        // its expected stamp.
        QTest::addColumn<QVariant>("tombstoneSync");
        // Rows the answer leaves unsent for good, which the cycle names.
        QTest::addColumn<int>("leftBehind");

        const QVariant gone;
        QTest::newRow("bare array, new_sync") << 200 << QByteArray(R"([{"uuid":"l-new","new_sync":30}])") << qint64(30)
                                              << QVariant(qint64(-6)) << 0;
        QTest::newRow("data without status") << 200 << QByteArray(R"({"data":[{"uuid":"l-new","new_sync":30}]})")
                                             << qint64(30) << QVariant(qint64(-6)) << 0;
        QTest::newRow("sync alone sets nothing") << 200 << QByteArray(R"([{"uuid":"l-new","sync":30}])") << qint64(0)
                                                 << QVariant(qint64(-6)) << 0;
        // The deletion is confirmed when id and sync both come back negative; the row is then
        // removed.
        QTest::newRow("negative id and sync delete")
            << 200 << QByteArray(R"([{"uuid":"l-del","id":-2,"sync":-6}])") << qint64(0) << gone << 0;
        // The id is negative but the sync is 9, so this confirms no deletion: l-del stays and
        // takes the stamp 31.
        QTest::newRow("negative id, positive sync, new_sync")
            << 200 << QByteArray(R"([{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])") << qint64(0)
            << QVariant(qint64(31)) << 0;
        // The body would be valid, but status 500 keeps it from being used. Nothing is left
        // behind, as the rows simply stay pending.
        QTest::newRow("refused") << 500 << QByteArray(R"([{"uuid":"l-new","new_sync":30}])") << qint64(0)
                                 << QVariant(qint64(-6)) << 0;
        // The lowest 64-bit value has no positive counterpart, since the highest is
        // 9223372036854775807. Only l-new is refused: l-del, later in the same answer, still takes
        // 31.
        QTest::newRow("a stamp without absolute value is refused alone")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":-9223372036854775808},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // This is the highest 64-bit value, so adding 1 to it would overflow.
        QTest::newRow("a stamp without successor is refused alone")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":9223372036854775807},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // Its absolute value fits, but that is 9223372036854775807, which again has no successor.
        QTest::newRow("a negative stamp without successor is refused alone")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":-9223372036854775807},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // JSON reads 1e300 as a floating-point number, far outside what a 64-bit integer can hold.
        QTest::newRow("a stamp beyond the integers is refused alone")
            << 200 << QByteArray(R"([{"uuid":"l-new","new_sync":1e300},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        QTest::newRow("a stamp in letters is refused alone")
            << 200 << QByteArray(R"([{"uuid":"l-new","new_sync":"trente"},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // Cast to a signed integer this id would become -1 and, together with sync -6, would pass
        // for a confirmed deletion. l-del must therefore still be there with -6.
        QTest::newRow("an id beyond the integers is refused alone")
            << 200 << QByteArray(R"([{"uuid":"l-del","id":18446744073709551615,"sync":-6},{"uuid":"l-new","new_sync":30}])")
            << qint64(30) << QVariant(qint64(-6)) << 1;
        // One above the highest signed value; the JSON number itself is still readable as an
        // unsigned one.
        QTest::newRow("a stamp past 64 bits is refused alone")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":9223372036854775808},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // All 64 bits are set, so a plain cast would turn this stamp into -1.
        QTest::newRow("an unsigned stamp is not wrapped")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":18446744073709551615},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // The limit holds for digits inside a text as well, not just for JSON numbers.
        QTest::newRow("a stamp written as a number past 64 bits is refused alone")
            << 200
            << QByteArray(R"([{"uuid":"l-new","new_sync":"9223372036854775808"},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(0) << QVariant(qint64(31)) << 1;
        // A text is read as the store reads it into the column, as a pulled row's is.
        QTest::newRow("a stamp written as a number is that number")
            << 200 << QByteArray(R"([{"uuid":"l-new","new_sync":" 30 "},{"uuid":"l-del","id":-4,"sync":9,"new_sync":31}])")
            << qint64(30) << QVariant(qint64(31)) << 0;
        // Without a uuid in text form no local row can be matched. Such entries are skipped and do
        // not count as left behind.
        QTest::newRow("no uuid") << 200 << QByteArray(R"([{"new_sync":30},{"uuid":7,"new_sync":30}])") << qint64(0)
                                 << QVariant(qint64(-6)) << 0;
    }

    void bulkAnswersAreWrittenBack()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(qint64, newSync);
        QFETCH(QVariant, tombstoneSync);
        QFETCH(int, leftBehind);
        // Both lessons are pending, one as never sent and one as deleted, so a single answer can
        // be tested against both.
        f.insert(QStringLiteral("dorvel_lecon"), {{"uuid", QStringLiteral("l-new")}, {"id", 1}, {"sync", 0}});
        f.insert(QStringLiteral("dorvel_lecon"), {{"uuid", QStringLiteral("l-del")}, {"id", -2}, {"sync", -6}});
        f.env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/api/lecon/bulk"), status, answer);

        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        // Holds for the 500 answer too: a refusal still means that the server was reached.
        QVERIFY2(outcome.reachedServer(), qPrintable(outcome.message()));
        QCOMPARE(outcome.leftBehind(), leftBehind);
        // Checked in one direction: a row left behind must make the cycle incomplete, but a cycle
        // may be incomplete for other reasons.
        QVERIFY(leftBehind == 0 || !outcome.isComplete());
        // The message must name the count when there is one and must not say "0 ligne(s)" when
        // there is none.
        QCOMPARE(outcome.message().contains(QStringLiteral("%1 ligne(s) laissée(s) de côté").arg(leftBehind)), leftBehind > 0);

        // The new lesson and the deleted one travel in the same request, unlike users, which go in
        // separate buckets.
        QCOMPARE(f.bodiesTo(QStringLiteral("/demo/api/lecon/bulk")).size(), 1);
        QCOMPARE(syncOf(QStringLiteral("dorvel_lecon"), QStringLiteral("l-new")).toLongLong(), newSync);
        // exists() is needed here, because syncOf() would give 0 for a removed row.
        if (tombstoneSync.isNull())
            QVERIFY(!exists(QStringLiteral("dorvel_lecon"), QStringLiteral("l-del")));
        else
            QCOMPARE(syncOf(QStringLiteral("dorvel_lecon"), QStringLiteral("l-del")).toLongLong(),
                     tombstoneSync.toLongLong());
    }

    void rowEditedWhileSentStaysPending_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("edit");
        // The mark the rows start with, and the one the edited row must still have after the first
        // cycle: -4 for a changed user, 0 for a lesson never sent.
        QTest::addColumn<qint64>("pending");
        QTest::newRow("users bucket") << QStringLiteral("dorvel_utilisateur") << kUsers
                                      << QStringLiteral("UPDATE dorvel_utilisateur SET nom = 'Modifié' WHERE uuid = 'x-edited'")
                                      << qint64(-4);
        QTest::newRow("bulk lessons") << QStringLiteral("dorvel_lecon") << QStringLiteral("/demo/api/lecon/bulk")
                                      << QStringLiteral("UPDATE dorvel_lecon SET titre = 'Modifié' WHERE uuid = 'x-edited'")
                                      << qint64(0);
    }

    // The edit lands while the request is out; its row keeps its mark and goes with the next
    // cycle, while the untouched row takes the answer's stamp.
    void rowEditedWhileSentStaysPending()
    {
        QFETCH(QString, table);
        QFETCH(QString, path);
        QFETCH(QString, edit);
        QFETCH(qint64, pending);
        for (const QString& uuid : {QStringLiteral("x-edited"), QStringLiteral("x-untouched")})
            f.insert(table, {{"uuid", uuid}, {"id", uuid == QLatin1String("x-edited") ? 2 : 3}, {"sync", pending}});
        // The server holds its answer until the edit, made on the test's thread, is in the store.
        bool editing = true;
        // The handler and the queued edit hold this by reference, so it must live until both
        // cycles are over.
        std::promise<void> edited;
        f.env->server().handle(QStringLiteral("POST"), path, [&](const LocalTestServer::Request&) {
            // The handler runs again in the second cycle. The flag limits the edit to the first
            // one, since get_future() throws when called twice on one promise.
            if (editing) {
                editing = false;
                std::future<void> landed = edited.get_future();
                // Queued, so that the edit runs in the event loop of the test's thread, which is
                // turning while runCycle() waits for the answer.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [&] {
                        auto editDone = editThenTell(f.db, edit, edited);
                        Q_UNUSED(editDone);
                    },
                    Qt::QueuedConnection);
                // Blocks the server's thread until the edit is done. On the test's own thread this
                // would deadlock, because the queued edit could never start.
                landed.wait();
            }
            // Both rows are given the stamp 40, so the answer itself does not tell the edited row
            // from the other.
            const Json stamps = Json::array({Json{{"uuid", "x-edited"}, {"new_sync", 40}},
                                             Json{{"uuid", "x-untouched"}, {"new_sync", 40}}});
            return answerOf(200, QByteArray::fromStdString(Json{{"status", "ok"}, {"data", stamps}}.dump()));
        });

        QVERIFY(f.runCycle());
        // The answer's 40 must not land here: it stands for the content sent before the edit and
        // would hide the change from the next cycle.
        QCOMPARE(syncOf(table, QStringLiteral("x-edited")).toLongLong(), pending);
        QCOMPARE(syncOf(table, QStringLiteral("x-untouched")).toLongLong(), 40);

        QVERIFY(f.runCycle());
        const QList<Json> bodies = f.bodiesTo(path);
        // dump() writes UTF-8 characters as they are by default, so the accented text can be
        // searched for directly.
        QVERIFY(bodies.last().dump().find("Modifié") != std::string::npos);
        QCOMPARE(syncOf(table, QStringLiteral("x-edited")).toLongLong(), 40);
    }

    // A row received without a stamp holds no change; once changed here, it holds one and the
    // next cycle sends it, whichever way the change was written.
    void aRowReceivedWithoutAStampIsSentOnceChangedHere_data()
    {
        // Names the way the row is changed, while the path is where that change must arrive.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("path");
        QTest::newRow("pupil edited") << "pupil" << "/demo/api/eleve/bulk";
        QTest::newRow("pupil's photo replaced") << "photo" << "/demo/dorvel/eleve/e1/photo";
        QTest::newRow("request approved") << "approval" << "/demo/dorvel/affectation";
    }

    void aRowReceivedWithoutAStampIsSentOnceChangedHere()
    {
        QFETCH(QString, change);
        QFETCH(QString, path);
        // The pupil has a null sync just in its own case; elsewhere 5 keeps the pupil row from
        // being pending, so the photo or the assignment is tested alone.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 3},
                                                  {"sync", change == QLatin1String("pupil") ? QVariant() : QVariant(5)},
                                                  {"nom", QStringLiteral("Avant")}, {"photo", QByteArray("AVANT")}});
        // This marker says that the photo of e1 is already known to the server. Without one the
        // first cycle would upload the photo and the count of 0 below would fail.
        f.insert(QStringLiteral("dorvel_photo_eleve"),
                 {{"uuid", QStringLiteral("p1")}, {"id", 4}, {"sync", QVariant()}, {"eleve_uuid", QStringLiteral("e1")}});
        f.insert(QStringLiteral("dorvel_affectation"),
                 {{"uuid", QStringLiteral("a-recue")}, {"id", 2}, {"sync", QVariant()}, {"utilisateur_uuid", QStringLiteral("u-autre")},
                  {"ecole_uuid", QStringLiteral("A")}, {"droit_uuid", QStringLiteral("d-ens")}});
        // First proves that a null sync is not taken for a pending row: nothing goes out before
        // the change.
        QVERIFY(f.runCycle());
        QCOMPARE(f.countTo(path), 0);

        AppDatabase& store = AppDatabase::instance();
        // The changes go through the store's own methods rather than raw SQL, because it is their
        // marking of the row that is tested.
        if (change == QLatin1String("pupil"))
            await(store.updateEleve({.uuid = QStringLiteral("e1"), .nom = QStringLiteral("Après")}));
        else if (change == QLatin1String("photo"))
            await(store.updateEleve({.uuid = QStringLiteral("e1"), .photo = QByteArray("APRES")}));
        else
            await(store.approuverAffectation(QStringLiteral("a-recue")));
        QVERIFY(f.runCycle());
        const auto sent = f.env->server().requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QStringLiteral("POST"));
        // A photo travels as a multipart part, the other two changes in a body whose raw text can
        // be searched.
        if (change == QLatin1String("photo"))
            QCOMPARE(sent.first().part(QStringLiteral("photo"))->content, QByteArray("APRES"));
        else
            QVERIFY2(sent.first().body.contains(change == QLatin1String("pupil") ? "Après" : "a-recue"),
                     sent.first().body.constData());
    }

    void bulkBodyCutsDatesAndLeavesBlobsOut()
    {
        // One date has a time of day and one does not: the first is cut to 2024-05-06, while
        // 2010-1-2 passes through without being padded.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 0},
                                                  {"photo", QByteArray("JPEG")},
                                                  {"date_enregistrement", QStringLiteral("2024-05-06T07:08:09.123")},
                                                  {"date_naissance", QStringLiteral("2010-1-2")}});
        // Its positive sync leaves the rooms with nothing to send, so their bulk path must get no
        // request at all.
        f.insert(QStringLiteral("dorvel_salle"), {{"uuid", QStringLiteral("s-sent")}, {"id", 1}, {"sync", 4}});
        QVERIFY(f.runCycle());

        const QList<Json> bodies = f.bodiesTo(QStringLiteral("/demo/api/eleve/bulk"));
        QCOMPARE(bodies.size(), 1);
        // The bulk body is the array itself; users are wrapped in an object under "utilisateurs".
        QVERIFY(bodies.first().is_array());
        const Json& row = bodies.first()[0];
        QVERIFY(row["photo"].is_null());
        QVERIFY(row["date_enregistrement"] == "2024-05-06");
        QVERIFY(row["date_naissance"] == "2010-1-2");
        QVERIFY(row["uuid"] == "e1");
        QCOMPARE(f.countTo(QStringLiteral("/demo/api/salle/bulk")), 0);
        // The photo itself goes through its own upload.
        const auto uploads = f.env->server().requestsTo(QStringLiteral("/demo/dorvel/eleve/e1/photo"));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().part(QStringLiteral("photo"))->content, QByteArray("JPEG"));
    }

    void photoUploadsRecordTheServerStamp()
    {
        const QString file = f.env->path(QStringLiteral("moi.jpg"));
        {
            // The inner block closes the file, so its bytes are on disk before the cycle reads
            // them.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("USERJPEG");
        }
        // Photos of users and schools are stored as a path to a file, a pupil's photo as bytes in
        // the pupil's own row.
        f.insert(QStringLiteral("dorvel_photo_utilisateur"),
                 {{"uuid", QStringLiteral("pu1")}, {"id", 3}, {"sync", 0}, {"chemin_photo", file},
                  {"utilisateur_uuid", QString::fromLatin1(SyncFixture::kLocalUser)}});
        // Its file does not exist. The upload is passed over, without a request, and the cycle
        // goes on with the other photos.
        f.insert(QStringLiteral("dorvel_photo_ecole"),
                 {{"uuid", QStringLiteral("pe-missing")}, {"id", 1}, {"sync", 0},
                  {"chemin_photo", f.env->path(QStringLiteral("absente.jpg"))}, {"ecole_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 2},
                                                  {"photo", QByteArray("E1")}});
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e2")}, {"id", 2}, {"sync", 2},
                                                  {"photo", QByteArray("E2")}});
        // A marker of another pupil: it does not stop the upload for e1, and it puts the id 7 in
        // the table.
        f.insert(QStringLiteral("dorvel_photo_eleve"),
                 {{"uuid", QStringLiteral("pe-e1-old")}, {"id", 7}, {"sync", 9}, {"eleve_uuid", QStringLiteral("e9")}});
        f.answerOk(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/utilisateur/u-local/photo"), Json{{"new_sync", 5}});
        f.answerOk(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/eleve/e1/photo"),
                   Json{{"uuid", "pe1"}, {"new_sync", 8}});
        f.answerOk(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/eleve/e2/photo"), Json{{"new_sync", 8}});

        QVERIFY(f.runCycle());

        const auto user = f.env->server().requestsTo(QStringLiteral("/demo/dorvel/utilisateur/u-local/photo"));
        QCOMPARE(user.size(), 1);
        QCOMPARE(user.first().part(QStringLiteral("photo"))->content, QByteArray("USERJPEG"));
        // The name sent is built from the user's uuid, not from the local file name moi.jpg.
        QCOMPARE(user.first().part(QStringLiteral("photo"))->filename, QStringLiteral("u-local.jpg"));
        QCOMPARE(user.first().part(QStringLiteral("sync"))->content, QByteArray("0"));
        QCOMPARE(user.first().part(QStringLiteral("id"))->content, QByteArray("3"));
        QCOMPARE(user.first().part(QStringLiteral("uuid"))->content, QByteArray("pu1"));
        QCOMPARE(syncOf(QStringLiteral("dorvel_photo_utilisateur"), QStringLiteral("pu1")).toLongLong(), 5);
        QCOMPARE(f.countTo(QStringLiteral("/demo/dorvel/ecole/A/photo")), 0);

        const auto eleve = f.env->server().requestsTo(QStringLiteral("/demo/dorvel/eleve/e1/photo"));
        QCOMPARE(eleve.size(), 1);
        QCOMPARE(eleve.first().part(QStringLiteral("eleve_uuid"))->content, QByteArray("e1"));
        // e1 has no marker yet, so there is no uuid to send; the server gives one in its answer,
        // and the marker takes it.
        QVERIFY(!eleve.first().part(QStringLiteral("uuid")));
        const SqlRows markers = f.rows(QStringLiteral("SELECT uuid, id, sync FROM dorvel_photo_eleve WHERE eleve_uuid = 'e1'"));
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().text("uuid"), QStringLiteral("pe1"));
        // The answer gives no id; the new marker has 8, one above the 7 already in the table.
        QCOMPARE(markers.first().integer("id"), 8);
        QCOMPARE(markers.first().integer("sync"), 8);
        // Without a uuid in the answer, nothing is written: the photo goes again next cycle.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM dorvel_photo_eleve WHERE eleve_uuid = 'e2'")).toLongLong(), 0);
    }

    // A student photo's answer whose id or stamp cannot be stored (no successor, no absolute
    // value, no number, beyond the integers) is not stored: the photo stays unsent, with its log
    // line, the cycle names it, and the photos after it go on.
    void studentPhotoAnswerThatCannotBeStoredIsLeftBehind_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Each answer spoils one field and keeps the other good, with id 3 or stamp 8, so a
        // refusal can come from that field alone. Here the id is the highest 64-bit value.
        QTest::newRow("id without successor") << QByteArray(R"({"uuid":"pe1","id":9223372036854775807,"new_sync":8})");
        QTest::newRow("stamp without absolute value") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":-9223372036854775808})");
        QTest::newRow("stamp without successor") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":9223372036854775807})");
        QTest::newRow("stamp in letters") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":"huit"})");
        QTest::newRow("stamp written past 64 bits") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":"9223372036854775808"})");
        QTest::newRow("stamp past 64 bits") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":9223372036854775808})");
        // A plain cast would turn this into -1.
        QTest::newRow("unsigned stamp") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":18446744073709551615})");
        // 1e20 is a floating-point number above the 64-bit limit of about 9.2e18.
        QTest::newRow("stamp as a large decimal") << QByteArray(R"({"uuid":"pe1","id":3,"new_sync":1e20})");
        QTest::newRow("id in letters") << QByteArray(R"({"uuid":"pe1","id":"trois","new_sync":8})");
        QTest::newRow("id past 64 bits") << QByteArray(R"({"uuid":"pe1","id":9223372036854775808,"new_sync":8})");
    }

    void studentPhotoAnswerThatCannotBeStoredIsLeftBehind()
    {
        QFETCH(QByteArray, answer);
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 2},
                                                  {"photo", QByteArray("E1")}});
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e2")}, {"id", 2}, {"sync", 2},
                                                  {"photo", QByteArray("E2")}});
        // The answer is joined as text instead of being built as Json, so the digits reach the
        // cycle exactly as written in the data row.
        f.env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/eleve/e1/photo"), 200,
                                   QByteArrayLiteral(R"({"status":"ok","data":)") + answer + '}');
        // The good answer, with spaces around its number: " 9 " must be stored as 9.
        f.env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/eleve/e2/photo"), 200,
                                   R"({"status":"ok","data":{"uuid":"pe2","id":5,"new_sync":" 9 "}})");

        const auto [outcome, log] = f.runCycleWithOutcome();

        // The photo after it goes on, its stamp written as a number read as that number.
        const SqlRows markers = f.rows(QStringLiteral("SELECT uuid, id, sync, eleve_uuid FROM dorvel_photo_eleve"));
        // One marker in the whole table: e1 got none, not even a partly filled one, so its photo
        // is still to be sent.
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().text("eleve_uuid"), QStringLiteral("e2"));
        QCOMPARE(markers.first().integer("id"), 5);
        QCOMPARE(markers.first().integer("sync"), 9);
        // A refused answer is counted, unlike an answer without a uuid on the bulk path, and it
        // makes the cycle incomplete.
        QCOMPARE(outcome.leftBehind(), 1);
        QVERIFY(!outcome.isComplete());
        QVERIFY2(log.contains(QStringLiteral("[sync] Table dorvel_photo_eleve : 1 ligne(s) reçue(s) refusée(s)")), qPrintable(log));
    }
};

// The QCoreApplication made here provides the event loop that the queued edit depends on; the edit
// also uses that object as its target.
QTEST_GUILESS_MAIN(TestSyncPush)
#include "test_sync_push.moc"
