/*
 * Runs sync cycles against a local test server and a store on disk, and checks what becomes of
 * lesson media and student photos. A test first scripts the server's lists and bytes, then runs a
 * cycle, then reads back the store, the media folder, the log and the requests the server
 * received. The fixture is set up before each test and taken down after it, so tests share no
 * rows, files or answers. Where a cursor matters, a further cycle is run after the recorded
 * requests are cleared, and the stamp it asks with shows where the cursor had stopped.
 */
#include "test_sync_pull_fixture.h"

#include "services/api_client.h"
#include "store/schema_definition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Helpers below take paths without this prefix and add it themselves, while calls made straight on
// the server or the fixture must add it. The bulk push of rooms goes to another base, /demo/api,
// and is spelled out where it is checked.
const QString kPrefix = QStringLiteral("/demo/dorvel");

// An empty argument gives the media folder itself, which is how a test checks that nothing at all
// was written under it.
QString mediaPath(const QString& relative)
{
    return QDir(AppDatabase::databasesFolder()).filePath(QStringLiteral("media/") + relative);
}

// A file that is missing and a file that is empty both read as an empty array. Comparing with
// known bytes therefore proves that the file exists, but its absence has to be checked with
// QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a function
// that has a _data companion. A row thus starts from the store init() builds, whatever the row
// before it left behind or however it failed.
class TestSyncMedia : public QObject {
    Q_OBJECT

private:
    SyncFixture f;

    // The same rows are answered whatever stamp is asked, so a second cycle gets them listed
    // again. A test that needs the server to leave out rows already pulled uses
    // answerListBeyondStamp instead.
    void answerMedia(const Json& rows)
    {
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/salle/s1/media"), rows);
    }

    // Tests script one path twice, first with a failure and then with good bytes, and count on the
    // later answer replacing the earlier one. Status and bytes are independent: a 404 may carry a
    // body, and a 200 may carry none.
    void answerBytes(const QString& path, int status, const QByteArray& bytes)
    {
        f.env->server().answer(QStringLiteral("GET"), kPrefix + path,
                               answerOf(status, bytes, QByteArrayLiteral("application/octet-stream")));
    }

    // The uuid must name a stored lesson, because first() needs a row to return. The result is a
    // copy of the row as it stands now, so a lesson read before a cycle can be compared with the
    // same lesson read after it.
    SqlRow lesson(const QString& uuid)
    {
        return f.rows(QStringLiteral("SELECT * FROM dorvel_lecon WHERE uuid = ?"), {uuid}).first();
    }

    // The server's list at path: the rows of listed beyond the stamp asked, as it stands when asked.
    void answerListBeyondStamp(const QString& path, const Json* listed)
    {
        // The handler keeps the caller's pointer and reads the list at each request. The Json must
        // therefore outlive the cycles that ask for it, and a row pushed between two cycles is
        // seen by the second. The path is escaped since the server matches it as a regular
        // expression.
        f.env->server().handle(QStringLiteral("GET"), QRegularExpression::escape(kPrefix + path),
                               [listed](const LocalTestServer::Request& request) {
                                   // A stamp that is absent or is no number reads as 0, which
                                   // lists every row with a positive stamp.
                                   const qint64 asked = request.queryValue(QStringLiteral("sync")).toLongLong();
                                   Json rows = Json::array();
                                   // The comparison is strict: for rows stamped 4 and 6, asking
                                   // with 3 lists both, asking with 4 lists only the second and
                                   // asking with 6 lists none. The expected cursors in the tests
                                   // below rest on this. Each listed row needs a numeric stamp, as
                                   // get would throw on another type.
                                   for (const Json& row : *listed)
                                       if (row["sync"].get<qint64>() > asked)
                                           rows.push_back(row);
                                   return answerOf(200, QByteArray::fromStdString(
                                                            Json{{"status", "ok"}, {"data", rows}}.dump()));
                               });
    }

    // One entry is kept per request, in the order the server recorded them and with duplicates.
    // Comparing the whole list therefore also checks how many times the path was asked since the
    // last clearRequests().
    QStringList stampsAsked(const QString& path) const
    {
        QStringList stamps;
        for (const auto& request : f.env->server().requestsTo(kPrefix + path))
            stamps.append(request.queryValue(QStringLiteral("sync")));
        return stamps;
    }

    // The enrolment row is what ties the student to the school whose photo list is pulled. Both
    // rows carry a positive stamp and id, so they pass for rows that came from the server and not
    // for changes to push. No photo marker is added: a photo given here without one counts as
    // taken here, unless the test inserts the marker itself.
    void addEnrolledStudent(const QString& uuid, const QString& ecole, const QVariant& photo = {})
    {
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", uuid}, {"id", 1}, {"sync", 1}, {"photo", photo}});
        f.insert(QStringLiteral("dorvel_eleve_salle_annee"), {{"uuid", QStringLiteral("esa-") + uuid}, {"id", 1},
                                                              {"sync", 1}, {"eleve_uuid", uuid}, {"ecole_uuid", ecole}});
    }

    // A null photo reads as an empty array, so comparing with QByteArray() checks that the student
    // has no photo.
    QByteArray photoOf(const QString& eleve)
    {
        return f.value(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = ?"), {eleve}).toByteArray();
    }

private Q_SLOTS:
    // Builds the smallest scope that pulls media and photos: one user, who is a teacher at school
    // A, with the single room s1. Tests that need another role, school or room add it on top of
    // this.
    void init()
    {
        f.setUp();
        f.addLocalUser();
        f.addRole(QStringLiteral("d-ens"), QStringLiteral("Enseignant"));
        f.addSchool(QStringLiteral("A"), {QStringLiteral("s1")});
        f.addAssignment(QStringLiteral("a1"), QStringLiteral("A"), QStringLiteral("d-ens"));
        // The pull of the ordinary tables is answered with no rows, so what changes in the store
        // comes from the media and photo lists or from the test itself.
        f.env->server().answerJson(QStringLiteral("POST"), kPrefix + QStringLiteral("/sync/tables"), 200,
                                   R"({"status":"ok","data":{}})");
        // The lesson with a full place: its school, year, room and uuid give the folder
        // A/y1/s1/l1. Its media columns start out null.
        f.insert(QStringLiteral("dorvel_lecon"), {{"uuid", QStringLiteral("l1")}, {"id", 1}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("A")},
                                                  {"annee_scolaire_uuid", QStringLiteral("y1")},
                                                  {"salle_uuid", QStringLiteral("s1")}});
        // The lesson with an incomplete place: the year is a lone space and the room is not set.
        // Both must count as missing and give "_" in the folder, so its media go under A/_/_/l2.
        f.insert(QStringLiteral("dorvel_lecon"), {{"uuid", QStringLiteral("l2")}, {"id", 2}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("A")}, {"annee_scolaire_uuid", QStringLiteral(" ")}});
    }

    // Qt Test calls this even when a check failed and left the test early. The client is one
    // shared instance that outlives the test, so a limit lowered by one test would otherwise bound
    // the answers of the next.
    void cleanup()
    {
        ApiClient::instance().setMaxAnswerBytes(ApiClient::kDefaultMaxAnswerBytes);
        f.tearDown();
    }

    // The student holds a photo and a marker p1 stamped 5. The list in answerOneMediumAndOnePhoto
    // gives the same marker the stamp 12, so reading 5 afterwards means that the photo was not
    // replaced, and 12 that it was.
    void addStudentWithPhoto()
    {
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 1},
                                                  {"photo", QByteArray("OLD")}});
        f.insert(QStringLiteral("dorvel_eleve_salle_annee"), {{"uuid", QStringLiteral("esa1")}, {"id", 1}, {"sync", 1},
                                                              {"eleve_uuid", QStringLiteral("e1")},
                                                              {"ecole_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_photo_eleve"), {{"uuid", QStringLiteral("p1")}, {"id", 4}, {"sync", 5},
                                                        {"eleve_uuid", QStringLiteral("e1")}});
    }

    // Only the two lists are scripted here. The bytes of the medium and of the photo are left to
    // the test, since how they arrive is what it varies.
    void answerOneMediumAndOnePhoto()
    {
        answerMedia(Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1},
                                      {"path_media", "cours.pdf"}, {"sync", 4}}}));
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"),
                   Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 12}}}));
    }

    // The answer starts as a 200 and the connection closes after cutAfter bytes, so cutAfter has
    // to be smaller than the body for the download to be cut. With 102400 bytes and a cut at
    // 34133, about a third is sent.
    void answerCut(const QString& path, const QByteArray& bytes, qint64 cutAfter)
    {
        LocalTestServer::Answer answer = answerOf(200, bytes, QByteArrayLiteral("application/octet-stream"));
        answer.cutAfter = cutAfter;
        f.env->server().answer(QStringLiteral("GET"), kPrefix + path, answer);
    }

    // Where the medium named cours.pdf of lesson l1 belongs: school, year, room, lesson, then the
    // file name from the list.
    QString storedMedium() { return mediaPath(QStringLiteral("A/y1/s1/l1/cours.pdf")); }

    // An empty file column means that the medium must not be stored at all. An empty name in the
    // last column means that it is stored but changes none of the lesson's path columns.
    void downloadedMediaFollowTheFolderAndNameRules_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("column");

        const QByteArray pdf("%PDF-1.4");
        // The raw string leaves the doubled backslashes to JSON, which reads C:\srv\cours.pdf.
        // Only the part after the last separator may name the file, whatever system the path was
        // written on.
        QTest::newRow("windows path")
            << QByteArray(R"({"uuid":"m1","action":"I","lecon_uuid":"l1","range_media":2,"path_media":"C:\\srv\\cours.pdf","id":1,"sync":4})")
            << 200 << pdf << "A/y1/s1/l1/cours.pdf" << "path_media_2";
        // The range comes as a text and must still select path_media_1. Without a path there is no
        // name to take, so the file is named after the medium's uuid.
        QTest::newRow("no action, no path")
            << QByteArray(R"({"uuid":"m1","lecon_uuid":"l1","range_media":"1","id":1,"sync":4})") << 200 << pdf
            << "A/y1/s1/l1/m1" << "path_media_1";
        // Used as it came, ".." would point at the folder above the lesson's. It has to be turned
        // down as a name, and the uuid takes its place.
        QTest::newRow("parent folder as name")
            << QByteArray(R"({"uuid":"m1","action":"U","lecon_uuid":"l1","range_media":3,"path_media":"..","sync":4})")
            << 200 << pdf << "A/y1/s1/l1/m1" << "path_media_3";
        // A lesson has the columns path_media_1 to path_media_5. Range 6 has no column to fill,
        // yet the file and the row in media_lecon are still kept.
        QTest::newRow("range 6 changes no column")
            << QByteArray(R"({"uuid":"m1","lecon_uuid":"l1","range_media":6,"path_media":"x.pdf","sync":4})") << 200
            << pdf << "A/y1/s1/l1/x.pdf" << "";
        QTest::newRow("lesson without year or room")
            << QByteArray(R"({"uuid":"m1","lecon_uuid":"l2","range_media":1,"path_media":"x.pdf","sync":4})") << 200
            << pdf << "A/_/_/l2/x.pdf" << "path_media_1";
        // The body is not empty here, so it is the status alone that must stop these bytes from
        // being stored as a file.
        QTest::newRow("404") << QByteArray(R"({"uuid":"m1","lecon_uuid":"l1","range_media":1,"sync":4})") << 404 << pdf
                             << "" << "";
        QTest::newRow("empty body") << QByteArray(R"({"uuid":"m1","lecon_uuid":"l1","range_media":1,"sync":4})")
                                    << 200 << QByteArray() << "" << "";
        // Lesson l9 is not in the store, so no school, year or room is known to build the folder
        // from. The medium is left out even though its bytes could be had.
        QTest::newRow("lesson not here")
            << QByteArray(R"({"uuid":"m1","lecon_uuid":"l9","range_media":1,"sync":4})") << 200 << pdf << "" << "";
        QTest::newRow("other code") << QByteArray(R"({"uuid":"m1","action":"X","lecon_uuid":"l1","range_media":1})")
                                    << 200 << pdf << "" << "";
    }

    void downloadedMediaFollowTheFolderAndNameRules()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, file);
        QFETCH(QString, column);
        const Json media = Json::parse(row.toStdString());
        answerMedia(Json::array({media}));
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), status, bytes);
        // The snapshot is taken before the cycle. A row naming the absent l9 falls back to l1,
        // because lesson() needs a stored row; it then serves to show that an unrelated lesson is
        // left untouched.
        const SqlRow before = lesson(media["lecon_uuid"] == "l2" ? QStringLiteral("l2") : QStringLiteral("l1"));

        QVERIFY(f.runCycle());

        // Nothing has been pulled for this room yet, so its first request asks from 0.
        QVERIFY(f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/s1/media")).first().queryValue("sync") == "0");
        const SqlRows stored = f.rows(QStringLiteral("SELECT * FROM media_lecon"));
        const SqlRow after = lesson(before.textOr("uuid"));
        // For a medium that must not be stored, three traces are ruled out: the row, a change to
        // the lesson, and a file. The media folder may be absent or present but empty, as either
        // shows that no lesson folder was left in it.
        if (file.isEmpty()) {
            QVERIFY(stored.isEmpty());
            QCOMPARE(after, before);
            QVERIFY(!QDir(mediaPath(QString())).exists() || QDir(mediaPath(QString())).isEmpty());
            return;
        }
        const QString expected = mediaPath(file);
        QCOMPARE(readFile(expected), bytes);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().text("path_media"), expected);
        QCOMPARE(stored.first().integer("sync"), 4);
        // Goes through the five columns so that a path written to the wrong one is caught too. For
        // path_media_2, range 2 must hold the new path while 1, 3, 4 and 5 keep their earlier
        // values. An empty column name matches none, so the five must be unchanged.
        for (int range = 1; range <= 5; ++range) {
            const QString name = QStringLiteral("path_media_%1").arg(range);
            QCOMPARE(after.value(name), name == column ? QVariant(expected) : before.value(name));
        }
    }

    // A medium or a photo whose connection closes early is no download: nothing is written, no
    // stamp moves, and the next cycle asks for them again.
    void cutDownloadsLeaveNothingAndComeAgain()
    {
        addStudentWithPhoto();
        answerOneMediumAndOnePhoto();
        // Both bodies are far longer than the point where they are cut, so each download has
        // already delivered bytes when it breaks off.
        const QByteArray medium = QByteArray(102400, 'm');
        const QByteArray photo = QByteArray(50000, 'p');
        answerCut(QStringLiteral("/media-lecon/m1/binary"), medium, 34133);
        answerCut(QStringLiteral("/eleve/e1/photo"), photo, 20000);

        const QString log = f.runCycleLogged();

        // The server began a 200 and sent part of the body, but a broken transfer is logged with
        // status 0 and no octets. The partial bytes are not counted as received.
        QVERIFY(log.contains(QStringLiteral("/media-lecon/m1/binary HTTP 0 (0 octet(s)).")));
        QVERIFY(log.contains(QStringLiteral("/eleve/e1/photo HTTP 0 (0 octet(s)).")));
        // The file's absence alone would not show a partial copy left under another name, hence
        // the check that its folder holds nothing. The lesson's column and the table are checked
        // as well, since a row without its file would point nowhere.
        QVERIFY(!QFile::exists(storedMedium()));
        QVERIFY(QDir(QFileInfo(storedMedium()).path()).isEmpty());
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon")).toLongLong(), 0);
        QVERIFY(lesson(QStringLiteral("l1")).isNull("path_media_1"));
        // The photo keeps its old bytes and the marker its stamp 5. Had the marker moved to 12
        // without the bytes, the store would claim a photo that it does not hold.
        QCOMPARE(f.value(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = 'e1'")).toByteArray(), QByteArray("OLD"));
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_photo_eleve WHERE uuid = 'p1'")).toLongLong(), 5);

        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, medium);
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, photo);
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());

        // Both lists are asked from 0 again, since neither scope has stored anything. The marker
        // stamped 5 was put there by the test, not by a pull, and does not count as progress.
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/s1/media")).first().queryValue("sync"),
                 QStringLiteral("0"));
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync")).first().queryValue("sync"),
                 QStringLiteral("0"));
        QCOMPARE(readFile(storedMedium()), medium);
        QCOMPARE(lesson(QStringLiteral("l1")).text("path_media_1"), storedMedium());
        QCOMPARE(f.value(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = 'e1'")).toByteArray(), photo);
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_photo_eleve WHERE uuid = 'p1'")).toLongLong(), 12);

        // Stored at last, they move their cursors.
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // The cursors now stand on the stamps of the stored rows, 4 for the medium and 12 for the
        // photo. The lists here are fixed and name the same rows again, so what is checked is the
        // stamp in the request.
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/s1/media")).first().queryValue("sync"),
                 QStringLiteral("4"));
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync")).first().queryValue("sync"),
                 QStringLiteral("12"));
    }

    // A medium is written as it arrives, so the answer limit does not bound it; a photo is kept
    // in the store and falls under that limit.
    void mediaStreamToTheirFileWhilePhotosKeepTheLimit()
    {
        // The limit is 1 MiB, and both bodies below exceed it: the medium has 3 MiB and the photo
        // 2 MiB. The medium must arrive in full and the photo must be refused. cleanup() puts the
        // default limit back.
        ApiClient::instance().setMaxAnswerBytes(1024 * 1024);
        addStudentWithPhoto();
        answerOneMediumAndOnePhoto();
        QByteArray medium(3 * 1024 * 1024, 'm');
        // Eight bytes replace eight, so the length stays 3 MiB. The start now differs from the
        // rest, which lets the comparison notice a file whose beginning was lost or written twice.
        medium.replace(0, 8, "%PDF-1.4");
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, medium);
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray(2 * 1024 * 1024, 'p'));
        // An earlier file of the medium stays whole until the new one has come.
        QDir().mkpath(QFileInfo(storedMedium()).path());
        {
            // The inner block closes this file before the cycle starts, so its content is flushed
            // and no open handle stands in the way when the download takes over the same name.
            QFile earlier(storedMedium());
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }

        const QString log = f.runCycleLogged();

        QVERIFY(log.contains(QStringLiteral("/media-lecon/m1/binary HTTP 200 (%1 octet(s)).").arg(medium.size())));
        QCOMPARE(readFile(storedMedium()), medium);
        // The folder lists only the final name: a working file left beside it under a visible name
        // would show up here.
        QCOMPARE(QDir(QFileInfo(storedMedium()).path()).entryList(QDir::Files), QStringList{QStringLiteral("cours.pdf")});
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM media_lecon WHERE uuid = 'm1'")).toLongLong(), 4);
        // Going over the limit is reported like a broken transfer, with status 0 and no octets.
        // The old photo and the marker's stamp 5 stay together.
        QVERIFY(log.contains(QStringLiteral("/eleve/e1/photo HTTP 0 (0 octet(s)).")));
        QCOMPARE(f.value(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = 'e1'")).toByteArray(), QByteArray("OLD"));
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_photo_eleve WHERE uuid = 'p1'")).toLongLong(), 5);
    }

    // A room's media are asked beyond what that room's pull stored: rows of the room already
    // here, or of another room, do not move it.
    void nextRequestAsksBeyondTheRoomsStamp()
    {
        // The table is created here because the two rows below must be in it before the first
        // cycle runs.
        f.exec(SchemaDefinition::mediaLecon().createStatement());
        // Each row is a trap for a cursor worked out from the table: the first belongs to the
        // room's own lesson and has a negative stamp, the second has the highest stamp but a
        // lesson from elsewhere. Taking the largest stamp would ask with 90 and miss the medium
        // stamped 8.
        f.exec(QStringLiteral("INSERT INTO media_lecon (uuid, id, sync, lecon_uuid, range_media, path_media) "
                              "VALUES ('old', 1, -17, 'l1', 1, 'x'), ('other-room', 2, 90, 'l-elsewhere', 1, 'y')"));
        answerMedia(Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 2}, {"sync", 8}}}));
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-1.4"));
        QVERIFY(f.runCycle());
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/s1/media")).first().queryValue("sync"),
                 QStringLiteral("0"));

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // The stamp is 8, from the medium this room's pull stored, and not 90 from the row of the
        // other lesson.
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/s1/media")).first().queryValue("sync"),
                 QStringLiteral("8"));
    }

    // Each school, role and child asks beyond the photos it stored: a photo this installation
    // sent moves nothing, and a second child's photo, older than the first one's, still comes.
    void photosComeAsFarAsTheirScopeStored()
    {
        // School B has no room, so only its photos are pulled. The parent's assignment names the
        // child c1, while c2 is enrolled but not yet named by any assignment.
        f.addRole(QStringLiteral("d-parent"), QStringLiteral("Parent"));
        f.addSchool(QStringLiteral("B"), {});
        f.addAssignment(QStringLiteral("a-c1"), QStringLiteral("B"), QStringLiteral("d-parent"), true, QStringLiteral("c1"));
        addEnrolledStudent(QStringLiteral("c1"), QStringLiteral("B"));
        addEnrolledStudent(QStringLiteral("c2"), QStringLiteral("B"));
        // The photo of e9 has a marker stamped 90, as one sent from here would have. If that stamp
        // moved the cursor, the list would be asked beyond 90 and the photo of c1, stamped 50,
        // would not come.
        addEnrolledStudent(QStringLiteral("e9"), QStringLiteral("B"), QByteArray("SENT"));
        f.insert(QStringLiteral("dorvel_photo_eleve"), {{"uuid", QStringLiteral("p9")}, {"id", 9}, {"sync", 90},
                                                        {"eleve_uuid", QStringLiteral("e9")}});
        // The list is not const because a second photo is added to it later. The handler holds its
        // address and will answer with the longer list.
        Json listed = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "c1"}, {"id", 1}, {"sync", 50}}});
        answerListBeyondStamp(QStringLiteral("/ecole/B/photos-eleves/sync"), &listed);
        answerBytes(QStringLiteral("/eleve/c1/photo"), 200, QByteArray("UN"));
        answerBytes(QStringLiteral("/eleve/c2/photo"), 200, QByteArray("DEUX"));

        QVERIFY(f.runCycle());
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/B/photos-eleves/sync")), QStringList{QStringLiteral("0")});
        QCOMPARE(photoOf(QStringLiteral("c1")), QByteArray("UN"));

        // The second child joins; its photo bears an older stamp than the first one's.
        listed.push_back(Json{{"uuid", "p2"}, {"eleve_uuid", "c2"}, {"id", 2}, {"sync", 30}});
        f.addAssignment(QStringLiteral("a-c2"), QStringLiteral("B"), QStringLiteral("d-parent"), true, QStringLiteral("c2"));
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());

        // Two requests, in this order: c1 goes on from its own 50, and c2, which has stored
        // nothing, starts from 0. The list is put in parentheses because the macro would otherwise
        // split it at its comma.
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/B/photos-eleves/sync")),
                 (QStringList{QStringLiteral("50"), QStringLiteral("0")}));
        QCOMPARE(photoOf(QStringLiteral("c2")), QByteArray("DEUX"));
        // The first child's photo, listed again for the second child, is not fetched again.
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/eleve/c1/photo")), 0);
        QCOMPARE(photoOf(QStringLiteral("e9")), QByteArray("SENT"));
    }

    // A medium or photo whose download failed stops its cursor: the next cycle asks for it again,
    // and what came after it is not fetched twice.
    void failedDownloadsAreAskedAgainAtTheNextCycle()
    {
        addEnrolledStudent(QStringLiteral("e1"), QStringLiteral("A"));
        addEnrolledStudent(QStringLiteral("e2"), QStringLiteral("A"));
        // In both lists the row stamped 4 fails and the row stamped 6 succeeds. The failure comes
        // first, so a cursor that simply followed the last stored row would jump over it.
        const Json media = Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1}, {"sync", 4}},
                                        Json{{"uuid", "m2"}, {"lecon_uuid", "l1"}, {"range_media", 2}, {"sync", 6}}});
        const Json photos = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 4}},
                                         Json{{"uuid", "p2"}, {"eleve_uuid", "e2"}, {"sync", 6}}});
        answerListBeyondStamp(QStringLiteral("/salle/s1/media"), &media);
        answerListBeyondStamp(QStringLiteral("/ecole/A/photos-eleves/sync"), &photos);
        // The medium fails with 503 and the photo with 404. Both count as failures to try again,
        // though only the first is a status that announces a passing trouble.
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 503, QByteArray());
        answerBytes(QStringLiteral("/media-lecon/m2/binary"), 200, QByteArray("%PDF-2"));
        answerBytes(QStringLiteral("/eleve/e1/photo"), 404, QByteArray());
        answerBytes(QStringLiteral("/eleve/e2/photo"), 200, QByteArray("DEUX"));

        QVERIFY(f.runCycle());
        // A failed download does not stop the ones after it: m2 and the photo of e2 are stored in
        // the same cycle.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon")).toLongLong(), 1);
        QCOMPARE(photoOf(QStringLiteral("e2")), QByteArray("DEUX"));

        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-1"));
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray("UN"));
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());

        // The cursor stops just below the failed stamp, at 4 - 1 = 3. Asking beyond 3 lists both
        // rows again, the one that failed and the one already stored.
        QCOMPARE(stampsAsked(QStringLiteral("/salle/s1/media")), QStringList{QStringLiteral("3")});
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("3")});
        QCOMPARE(readFile(lesson(QStringLiteral("l1")).textOr("path_media_1")), QByteArray("%PDF-1"));
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("UN"));
        // The rows stamped 6 were listed a second time but are already stored, so their bytes are
        // not requested again.
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/media-lecon/m2/binary")), 0);
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/eleve/e2/photo")), 0);

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // With the failed rows stored, nothing holds the cursor at 3 any more, and it moves to 6,
        // past the rows that had waited.
        QCOMPARE(stampsAsked(QStringLiteral("/salle/s1/media")), QStringList{QStringLiteral("6")});
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("6")});
    }

    // A medium or photo whose stamp no successor follows is left behind, said, and its cursor
    // stays below it: the next cycle asks from the last stamp stored.
    void aStampWithoutSuccessorLeavesTheCursorBelow()
    {
        addEnrolledStudent(QStringLiteral("e1"), QStringLiteral("A"));
        addEnrolledStudent(QStringLiteral("e2"), QStringLiteral("A"));
        // The second stamp is the largest signed 64-bit integer, so no stamp can be greater. A
        // cursor placed on it would ask beyond every possible row, which is why the row is refused
        // and not stored.
        const Json media = Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1}, {"sync", 4}},
                                        Json{{"uuid", "m2"}, {"lecon_uuid", "l1"}, {"range_media", 2},
                                             {"sync", 9223372036854775807LL}}});
        const Json photos = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 4}},
                                         Json{{"uuid", "p2"}, {"eleve_uuid", "e2"}, {"sync", 9223372036854775807LL}}});
        answerListBeyondStamp(QStringLiteral("/salle/s1/media"), &media);
        answerListBeyondStamp(QStringLiteral("/ecole/A/photos-eleves/sync"), &photos);
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-1"));
        answerBytes(QStringLiteral("/media-lecon/m2/binary"), 200, QByteArray("%PDF-2"));
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray("UN"));
        answerBytes(QStringLiteral("/eleve/e2/photo"), 200, QByteArray("DEUX"));

        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        // One medium and one photo are counted. The photo's bytes are not even requested, as the
        // check on its path below shows, so the refusal comes before the download.
        QCOMPARE(outcome.leftBehind(), 2);
        QCOMPARE(f.value(QStringLiteral("SELECT GROUP_CONCAT(uuid) FROM media_lecon")).toString(), QStringLiteral("m1"));
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("UN"));
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/eleve/e2/photo")), 0);

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // The cursor is on 4, the stamp that was stored. The refused row does not hold it below
        // that, as a failed download would, nor does it pull it up to its own stamp.
        QCOMPARE(stampsAsked(QStringLiteral("/salle/s1/media")), QStringList{QStringLiteral("4")});
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("4")});
    }

    // A cursor an earlier version left past the highest stamp a successor follows would ask
    // beyond every row for good: the scope is pulled from its start, and its cursor then follows
    // the rows it stores again.
    void aCursorLeftPastItsBoundStartsItsScopeOver()
    {
        addEnrolledStudent(QStringLiteral("e1"), QStringLiteral("A"));
        addEnrolledStudent(QStringLiteral("e2"), QStringLiteral("A"));
        Json photos = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 4}}});
        answerListBeyondStamp(QStringLiteral("/ecole/A/photos-eleves/sync"), &photos);
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray("UN"));
        answerBytes(QStringLiteral("/eleve/e2/photo"), 200, QByteArray("DEUX"));
        // This first cycle stores p1 and so creates the cursor row that the update below spoils.
        // Without it the update would find nothing to change.
        QVERIFY(f.runCycle());
        // A scope's key starts with the table's name and a slash, so the pattern reaches the photo
        // cursors and leaves those of the media alone.
        f.exec(QStringLiteral("UPDATE curseur_sync SET sync = 9223372036854775807 WHERE portee LIKE 'dorvel_photo_eleve/%'"));
        photos.push_back(Json{{"uuid", "p2"}, {"eleve_uuid", "e2"}, {"sync", 7}});

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // Starting over asks from 0 and not from a stamp derived from the stored photos. The list
        // then holds p1 and the new p2, and the latter, stamped 7, gives the cursor its next
        // value.
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("0")});
        QCOMPARE(photoOf(QStringLiteral("e2")), QByteArray("DEUX"));

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("7")});
    }

    // A photo row that cannot be stored as it came (a stamp or id that is no number or lies
    // beyond the integers, a uuid that is not a text) is left behind alone and said: the photos
    // after it are stored, the push goes on, and the cursor moves past the good rows.
    void aHostilePhotoRowIsLeftBehindAlone_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("line");
        // Several kinds of number share this line: one that does not fit a signed 64-bit integer
        // is reported as the smallest of them. 9223372036854775808 is one above the largest, and
        // is named as -9223372036854775808 in the log.
        const QString refused = QStringLiteral("id ou sync égal à -9223372036854775808");
        const QString notANumber = QStringLiteral("id ou sync qui n’est pas un nombre.");
        QTest::newRow("stamp in letters") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":"vingt"})") << notANumber;
        QTest::newRow("stamp past 64 bits") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":9223372036854775808})")
                                            << refused;
        // This is the largest unsigned 64-bit integer, which JSON can carry as a whole number.
        // Narrowed without a check to a signed one it would become -1 and look like an ordinary
        // negative stamp.
        QTest::newRow("unsigned stamp") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":18446744073709551615})")
                                        << refused;
        QTest::newRow("stamp as a large decimal") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":1e20})") << refused;
        QTest::newRow("stamp written past 64 bits")
            << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":"9223372036854775808"})") << refused;
        QTest::newRow("stamp as a list") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","sync":[5]})") << notANumber;
        // The stamp 5 is good in this row and the one after it, so the refusal can only come from
        // the id.
        QTest::newRow("id in letters") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","id":"deux","sync":5})")
                                       << notANumber;
        QTest::newRow("id past 64 bits") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","id":9223372036854775808,"sync":5})")
                                         << refused;
        QTest::newRow("pupil not a text") << QByteArray(R"({"uuid":"p2","eleve_uuid":2,"sync":5})")
                                          << QStringLiteral("« eleve_uuid » n’est pas un texte.");
        QTest::newRow("uuid not a text") << QByteArray(R"({"uuid":2,"eleve_uuid":"e2","sync":5})")
                                         << QStringLiteral("« uuid » n’est pas un texte.");
        QTest::newRow("action not a text") << QByteArray(R"({"uuid":"p2","eleve_uuid":"e2","action":1,"sync":5})")
                                           << QStringLiteral("« action » n’est pas un texte.");
    }

    void aHostilePhotoRowIsLeftBehindAlone()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, line);
        for (const char* eleve : {"e1", "e2", "e3"})
            addEnrolledStudent(QString::fromLatin1(eleve), QStringLiteral("A"));
        // A room typed here, which the push sends after the pull.
        f.insert(QStringLiteral("dorvel_salle"), {{"uuid", QStringLiteral("s-ici")}, {"id", 7}, {"sync", 0},
                                                  {"ecole_uuid", QStringLiteral("A")}});
        // The refused row stands between two good ones, stamped 4 and 6. That shows both that the
        // row before it is kept and that the loop goes on to the row after it.
        const Json photos = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 4}},
                                         Json::parse(row.toStdString()),
                                         Json{{"uuid", "p3"}, {"eleve_uuid", "e3"}, {"sync", 6}}});
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"), photos);
        // Bytes are on offer for the three students, e2 included. If e2 ends up without a photo,
        // it is because the row was refused and not because the server had nothing to give.
        for (const char* eleve : {"e1", "e2", "e3"})
            answerBytes(QStringLiteral("/eleve/") + QLatin1String(eleve) + QStringLiteral("/photo"), 200,
                        QByteArray("PHOTO-") + eleve);

        const auto [outcome, log] = f.runCycleWithOutcome();
        QVERIFY2(outcome.reachedServer(), qPrintable(outcome.message()));
        QCOMPARE(outcome.leftBehind(), 1);
        QVERIFY2(log.contains(QStringLiteral("[sync] Table dorvel_photo_eleve : 1 ligne(s) reçue(s) refusée(s), ") + line),
                 qPrintable(log));
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("PHOTO-e1"));
        QCOMPARE(photoOf(QStringLiteral("e3")), QByteArray("PHOTO-e3"));
        QCOMPARE(photoOf(QStringLiteral("e2")), QByteArray());
        // The row is turned down on its own content, before a request is made for the photo.
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/eleve/e2/photo")), 0);
        // One body sent to the bulk path shows that the push still ran after the pull had refused
        // a row. The room typed above, with stamp 0, is what it had to send.
        QCOMPARE(f.bodiesTo(QStringLiteral("/demo/api/salle/bulk")).size(), 1);

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        // The cursor reaches 6, the last good stamp. A refused row does not hold it back: asking
        // for it again would bring the same unusable values, unlike a download that failed.
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("6")});
    }

    // A photo or a medium that cannot be stored as received is left behind alone and said: one
    // whose numbers cannot be stored, and one that would be stored without a server's stamp or
    // with a negative id, which would pass for a change made here. The rows around it are
    // stored, and no push sends it back, in that cycle or the next.
    void aRowNotStorableAsReceivedIsLeftBehindAlone_data()
    {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QByteArray>("numbers");
        QTest::addColumn<QString>("line");
        // A row without a positive stamp, or with a negative id, is how the store marks a change
        // made here. Storing a received row in that state would have the push send it back to the
        // server.
        const QString unsent = QStringLiteral("sans sync positif ou avec un id négatif : l’envoi la prendrait pour une "
                                              "modification faite ici.");
        const QString notANumber = QStringLiteral("id ou sync qui n’est pas un nombre.");
        // Numbers that cannot be stored leave a medium behind as they leave a photo
        // (aHostilePhotoRowIsLeftBehindAlone).
        const struct {
            const char* name;
            const char* numbers;
            QString line;
            bool photoToo;
        } cases[] = {
            {"without a stamp", R"("id":2)", unsent, true},
            {"with a null stamp", R"("id":2,"sync":null)", unsent, true},
            {"stamped 0", R"("id":2,"sync":0)", unsent, true},
            {"with a negative stamp", R"("id":2,"sync":-7)", unsent, true},
            {"with a negative id", R"("id":-2,"sync":7)", unsent, true},
            {"with a stamp in letters", R"("id":2,"sync":"sept")", notANumber, false},
            {"with a stamp as an object", R"("id":2,"sync":{"a":1})", notANumber, false},
            {"with an id in letters", R"("id":"deux","sync":7)", notANumber, false},
            {"with a stamp past 64 bits", R"("id":2,"sync":18446744073709551615)",
             QStringLiteral("id ou sync égal à -9223372036854775808"), false},
        };
        for (const auto& c : cases) {
            // addRow builds the name from a printf format, so one case gives two rows, such as
            // "photo stamped 0" and "medium stamped 0".
            if (c.photoToo)
                QTest::addRow("photo %s", c.name) << true << QByteArray(c.numbers) << c.line;
            QTest::addRow("medium %s", c.name) << false << QByteArray(c.numbers) << c.line;
        }
    }

    void aRowNotStorableAsReceivedIsLeftBehindAlone()
    {
        QFETCH(bool, photo);
        QFETCH(QByteArray, numbers);
        QFETCH(QString, line);
        const QString table = photo ? QStringLiteral("dorvel_photo_eleve") : QStringLiteral("media_lecon");
        for (const char* eleve : {"e1", "e2"}) {
            addEnrolledStudent(QString::fromLatin1(eleve), QStringLiteral("A"));
            answerBytes(QStringLiteral("/eleve/") + QLatin1String(eleve) + QStringLiteral("/photo"), 200,
                        QByteArray("PHOTO-") + eleve);
        }
        // The opening of the object depends on the table under test. For a photo with the numbers
        // "id":2,"sync":0 this gives {"uuid":"p2","eleve_uuid":"e2","id":2,"sync":0}, with the
        // comma coming from the opening.
        const Json hostile = Json::parse(
            (photo ? R"({"uuid":"p2","eleve_uuid":"e2",)" : R"({"uuid":"m2","lecon_uuid":"l1","range_media":2,)")
            + numbers.toStdString() + "}");
        // Both lists hold one good row in each case, and the bad row is added to just one of them,
        // after the good one. The other list checks that a refusal in one table does not disturb
        // the other.
        Json photos = Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"sync", 4}}});
        if (photo)
            photos.push_back(hostile);
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"), photos);
        Json media = Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1}, {"sync", 4}}});
        if (!photo)
            media.push_back(hostile);
        answerMedia(media);
        for (const char* medium : {"m1", "m2"})
            answerBytes(QStringLiteral("/media-lecon/") + QLatin1String(medium) + QStringLiteral("/binary"), 200,
                        QByteArray("%PDF-") + medium);
        // Any photo upload would be accepted and recorded here. A row wrongly taken for a local
        // change would thus show up as a POST in the recorded requests.
        f.env->server().handle(QStringLiteral("POST"), QRegularExpression::escape(kPrefix) + QStringLiteral("/eleve/.*/photo"),
                               [](const LocalTestServer::Request&) {
                                   return answerOf(200, R"({"status":"ok","data":{"uuid":"p-envoyee","id":9,"sync":30}})");
                               });

        const auto [outcome, log] = f.runCycleWithOutcome();
        QVERIFY2(outcome.reachedServer(), qPrintable(outcome.message()));
        QCOMPARE(outcome.leftBehind(), 1);
        QVERIFY2(log.contains(QStringLiteral("[sync] Table ") + table + QStringLiteral(" : 1 ligne(s) reçue(s) refusée(s), ")
                              + line),
                 qPrintable(log));
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("PHOTO-e1"));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon WHERE uuid = 'm1'")).toLongLong(), 1);
        QCOMPARE(photoOf(QStringLiteral("e2")), QByteArray());
        // The two uuids belong to different tables, so one query serves both cases and finds the
        // bad row under whichever name it has.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE uuid IN ('p2', 'm2')"))
                     .toLongLong(),
                 0);
        QVERIFY(lesson(QStringLiteral("l1")).isNull("path_media_2"));

        // The requests are not cleared before this cycle, so the loop below looks at both: a row
        // wrongly stored in the first could be pushed in that cycle or in this one.
        QVERIFY(f.runCycle());
        for (const auto& request : f.env->server().requests())
            QVERIFY2(request.method != QLatin1String("POST") || !request.path.endsWith(QLatin1String("/photo")),
                     qPrintable(request.path));
    }

    // A stamp or id written as a number is read as the store reads such a text into its column,
    // as a pulled row's is: the photo is stored with it and the cursor follows it.
    void aPhotoStampWrittenAsANumberIsThatNumber()
    {
        addEnrolledStudent(QStringLiteral("e1"), QStringLiteral("A"));
        // The id has spaces around its digit and the stamp is digits in a text. They must be
        // stored as the integers 3 and 250, and the next request must ask with 250.
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"),
                   Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"id", " 3 "}, {"sync", "250"}}}));
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray("UN"));

        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        QCOMPARE(outcome.leftBehind(), 0);
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("UN"));
        const SqlRows markers = f.rows(QStringLiteral("SELECT id, sync FROM dorvel_photo_eleve WHERE uuid = 'p1'"));
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().value("id"), QVariant(qint64(3)));
        QCOMPARE(markers.first().value("sync"), QVariant(qint64(250)));

        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        QCOMPARE(stampsAsked(QStringLiteral("/ecole/A/photos-eleves/sync")), QStringList{QStringLiteral("250")});
    }

    // A null markerSync means that the student has a photo but no marker row, which is how a new
    // photo looks before it is sent. A stamp of -5 stands for a known photo that was changed here
    // since.
    void aPhotoTakenHereIsKeptAndPushed_data()
    {
        QTest::addColumn<QVariant>("markerSync");
        QTest::addColumn<QString>("action");
        QTest::newRow("changed photo, server photo") << QVariant(qint64(-5)) << QStringLiteral("U");
        QTest::newRow("new photo, server photo") << QVariant() << QStringLiteral("I");
        QTest::newRow("changed photo, server deletion") << QVariant(qint64(-5)) << QStringLiteral("D");
    }

    // A photo taken here and not sent yet is the newer one: no download replaces it, and the
    // push of the same cycle sends it.
    void aPhotoTakenHereIsKeptAndPushed()
    {
        QFETCH(QVariant, markerSync);
        QFETCH(QString, action);
        addEnrolledStudent(QStringLiteral("e1"), QStringLiteral("A"), QByteArray("MINE"));
        if (!markerSync.isNull())
            f.insert(QStringLiteral("dorvel_photo_eleve"), {{"uuid", QStringLiteral("p1")}, {"id", 4},
                                                            {"sync", markerSync}, {"eleve_uuid", QStringLiteral("e1")}});
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"),
                   Json::array({Json{{"uuid", "p1"}, {"eleve_uuid", "e1"}, {"action", action.toStdString()}, {"sync", 12}}}));
        // The server does offer a photo. If the cycle downloaded it, "THEIRS" would replace
        // "MINE", and a GET would be recorded beside the POST.
        answerBytes(QStringLiteral("/eleve/e1/photo"), 200, QByteArray("THEIRS"));
        f.env->server().handle(QStringLiteral("POST"), QRegularExpression::escape(kPrefix + QStringLiteral("/eleve/e1/photo")),
                               [](const LocalTestServer::Request&) {
                                   return answerOf(200, R"({"status":"ok","data":{"uuid":"p1","id":4,"sync":13}})");
                               });

        QVERIFY(f.runCycle());

        const auto requests = f.env->server().requestsTo(kPrefix + QStringLiteral("/eleve/e1/photo"));
        // Upload and download use the same path, so the count covers both. A single request that
        // is a POST proves that nothing was downloaded, in the deletion case as well.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QStringLiteral("POST"));
        // The part is checked before it is dereferenced: a failed QVERIFY returns from the test,
        // so a missing part gives a failure and not a crash.
        QVERIFY(requests.first().part(QStringLiteral("photo")));
        QCOMPARE(requests.first().part(QStringLiteral("photo"))->content, QByteArray("MINE"));
        QCOMPARE(photoOf(QStringLiteral("e1")), QByteArray("MINE"));
        // The stamp is 13, from the answer to the upload, and not 12 from the list. The marker is
        // looked up by student because in the new photo case there was none before the push.
        QCOMPARE(f.value(QStringLiteral("SELECT sync FROM dorvel_photo_eleve WHERE eleve_uuid = 'e1'")).toLongLong(), 13);
    }

    // A medium's row and its lesson's column land together: a column that cannot be written
    // leaves no row behind, and the next cycle brings both.
    // The row, the lesson's column and the file land together: a transaction that fails leaves
    // no new file behind, and an earlier version's file stays as it was.
    void aMediumsRowAndLessonColumnLandTogether_data()
    {
        QTest::addColumn<bool>("earlierVersion");
        QTest::newRow("first download") << false;
        QTest::newRow("newer version over a stored one") << true;
    }

    void aMediumsRowAndLessonColumnLandTogether()
    {
        QFETCH(bool, earlierVersion);
        const auto medium = [](int sync) {
            return Json::array({Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1},
                                     {"path_media", "cours.pdf"}, {"sync", sync}}});
        };
        // The earlier version is brought in by a real cycle, so its row, column and file agree.
        // They are then the state to which the failed update must return.
        if (earlierVersion) {
            answerMedia(medium(2));
            answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-old"));
            QVERIFY(f.runCycle());
            QCOMPARE(readFile(storedMedium()), QByteArray("%PDF-old"));
        }
        answerMedia(medium(4));
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-1.4"));
        // The trigger makes the store refuse the lesson's column and nothing else. The medium's
        // row could be written, so finding it unchanged afterwards proves that both are undone
        // together.
        f.exec(QStringLiteral("CREATE TRIGGER no_media_column BEFORE UPDATE OF path_media_1 ON dorvel_lecon "
                              "BEGIN SELECT RAISE(ABORT, 'colonne refusée'); END"));
        bool failed = false;
        // The cycle is expected to throw when the store refuses the write. The exception is caught
        // here so that the state it left can be checked.
        try {
            f.runCycle();
        } catch (...) {
            failed = true;
        }
        QVERIFY(failed);
        // With an earlier version, the row keeps stamp 2, the file its old bytes and the column
        // its path. On a first download, none of the three may exist.
        if (earlierVersion) {
            QCOMPARE(f.value(QStringLiteral("SELECT sync FROM media_lecon WHERE uuid = 'm1'")).toLongLong(), 2);
            QCOMPARE(readFile(storedMedium()), QByteArray("%PDF-old"));
            QCOMPARE(lesson(QStringLiteral("l1")).text("path_media_1"), storedMedium());
        } else {
            QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon")).toLongLong(), 0);
            QVERIFY(lesson(QStringLiteral("l1")).isNull("path_media_1"));
            QVERIFY(!QFileInfo::exists(storedMedium()));
        }
        // Hidden files are counted too, so a working copy or a backup under a dotted name would be
        // found. One file is left when an earlier version existed and none otherwise; a folder
        // that does not exist also counts as 0.
        QCOMPARE(QDir(QFileInfo(storedMedium()).path()).entryList(QDir::Files | QDir::Hidden).size(),
                 earlierVersion ? 1 : 0);

        // With the trigger gone, the same answers must now go through, which shows that the failed
        // cycle left nothing behind that blocks a new attempt.
        f.exec(QStringLiteral("DROP TRIGGER no_media_column"));
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        QCOMPARE(f.value(QStringLiteral("SELECT path_media FROM media_lecon WHERE uuid = 'm1'")).toString(), storedMedium());
        QCOMPARE(lesson(QStringLiteral("l1")).text("path_media_1"), storedMedium());
    }

    // A medium whose lesson has not come yet keeps the room's cursor below it when a later
    // medium is stored, for a role that pulls lessons; a role that never does passes it over.
    void aMediumWaitsForItsLesson_data()
    {
        // askedNext is the stamp of the second cycle's request. The waiting medium is stamped 4,
        // so a cursor held below it asks with 3, while one that passed it over asks with 6, the
        // stamp of the medium that was stored.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("askedNext");
        QTest::newRow("teacher, who pulls lessons") << "Enseignant" << "3";
        QTest::newRow("cashier, who never does") << "Caissier" << "6";
    }

    void aMediumWaitsForItsLesson()
    {
        QFETCH(QString, role);
        QFETCH(QString, askedNext);
        f.addRole(QStringLiteral("d-role"), role);
        // The assignment made in init() is given the role under test, so the same user, school and
        // room are used in both cases.
        f.exec(QStringLiteral("UPDATE dorvel_affectation SET droit_uuid = 'd-role'"));
        const Json media = Json::array({Json{{"uuid", "m0"}, {"lecon_uuid", "l-later"}, {"range_media", 1}, {"sync", 4}},
                                        Json{{"uuid", "m1"}, {"lecon_uuid", "l1"}, {"range_media", 1}, {"sync", 6}}});
        answerListBeyondStamp(QStringLiteral("/salle/s1/media"), &media);
        answerBytes(QStringLiteral("/media-lecon/m0/binary"), 200, QByteArray("%PDF-0"));
        answerBytes(QStringLiteral("/media-lecon/m1/binary"), 200, QByteArray("%PDF-1"));
        QVERIFY(f.runCycle());
        // Only m1 is stored at first, for either role, since the lesson of m0 is not here. The
        // roles differ in where the cursor is left.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon")).toLongLong(), 1);

        // The test inserts the lesson itself, as if it had come at last. Both roles now have it,
        // so what decides whether m0 arrives is the stamp that is asked.
        f.insert(QStringLiteral("dorvel_lecon"), {{"uuid", QStringLiteral("l-later")}, {"id", 3}, {"sync", 1},
                                                  {"ecole_uuid", QStringLiteral("A")},
                                                  {"annee_scolaire_uuid", QStringLiteral("y1")},
                                                  {"salle_uuid", QStringLiteral("s1")}});
        f.env->server().clearRequests();
        QVERIFY(f.runCycle());
        QCOMPARE(stampsAsked(QStringLiteral("/salle/s1/media")), QStringList{askedNext});
        // Asked beyond 3, the server lists m0 again and it is stored. Asked beyond 6, it lists
        // nothing, so m0 stays out although its lesson is now present.
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon WHERE uuid = 'm0'")).toLongLong(),
                 askedNext == QLatin1String("3") ? 1 : 0);
    }

    void deletedMediaLeaveFileRowAndColumn()
    {
        // The table has to exist before the cycle, because the medium to be deleted is placed in
        // it by hand.
        f.exec(SchemaDefinition::mediaLecon().createStatement());
        const QString file = mediaPath(QStringLiteral("A/y1/s1/l1/cours.pdf"));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        f.exec(QStringLiteral("INSERT INTO media_lecon (uuid, id, sync, lecon_uuid, range_media, path_media) "
                              "VALUES ('m1', 1, 3, 'l1', 2, ?)"),
               {file});
        // Column 2 holds the file that will be deleted and column 4 an unrelated value. The latter
        // must survive, which shows that only the medium's own column is cleared.
        f.exec(QStringLiteral("UPDATE dorvel_lecon SET path_media_2 = ?, path_media_4 = 'garde' WHERE uuid = 'l1'"), {file});
        f.exec(QStringLiteral("UPDATE dorvel_lecon SET path_media_5 = 'ailleurs' WHERE uuid = 'l2'"));
        // The two deletions are told apart by what they carry. The first gives only a uuid, so its
        // lesson, range and file must come from the stored row. The second names a medium that is
        // not stored, so its lesson and range must come from the message itself; its action is in
        // lower case and must count as well.
        answerMedia(Json::array({Json{{"uuid", "m1"}, {"action", "D"}},
                                 Json{{"uuid", "unknown"}, {"action", "d"}, {"lecon_uuid", "l2"}, {"range_media", 5}}}));

        QVERIFY(f.runCycle());

        QVERIFY(!QFile::exists(file));
        QCOMPARE(f.value(QStringLiteral("SELECT COUNT(*) FROM media_lecon")).toLongLong(), 0);
        QVERIFY(lesson(QStringLiteral("l1")).isNull("path_media_2"));
        QCOMPARE(lesson(QStringLiteral("l1")).text("path_media_4"), QStringLiteral("garde"));
        QVERIFY(lesson(QStringLiteral("l2")).isNull("path_media_5"));
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/media-lecon/m1/binary")), 0);
    }

    // photo and markerSync are what must be in the store after the cycle, and a null markerSync
    // means that the marker is gone. The student starts with the photo "OLD" and a marker stamped
    // 5, so "OLD" with 5 means untouched. downloads is the number of requests for the photo's
    // bytes.
    void studentPhotosFollowTheirMarkers_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("photo");
        QTest::addColumn<QVariant>("markerSync");
        QTest::addColumn<int>("downloads");

        QTest::newRow("insert") << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","id":4,"sync":12})") << 200
                                << QByteArray("NEW") << QByteArray("NEW") << QVariant(qint64(12)) << 1;
        QTest::newRow("delete clears without download")
            << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","action":"D","sync":12})") << 200 << QByteArray("NEW")
            << QByteArray() << QVariant() << 0;
        // One request is made, it fails, and both the photo and its marker stay as they were, so
        // the marker does not claim the version stamped 12.
        QTest::newRow("404 keeps the photo") << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","action":"U","sync":12})")
                                             << 404 << QByteArray("NEW") << QByteArray("OLD") << QVariant(qint64(5)) << 1;
        QTest::newRow("no bytes keep the photo") << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","sync":12})") << 200
                                                 << QByteArray() << QByteArray("OLD") << QVariant(qint64(5)) << 1;
        // Without a student the row does not say whose photo it is. It is skipped before any
        // download, even though the marker p1 is known here.
        QTest::newRow("missing student skipped") << QByteArray(R"({"uuid":"p1","sync":12})") << 200 << QByteArray("NEW")
                                                 << QByteArray("OLD") << QVariant(qint64(5)) << 0;
        // The smallest signed 64-bit integer has no positive counterpart, since the largest is one
        // less in size. Negating it would overflow, so the row is refused before its photo is
        // requested.
        QTest::newRow("a stamp without an absolute value refused")
            << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","id":4,"sync":-9223372036854775808})") << 200
            << QByteArray("NEW") << QByteArray("OLD") << QVariant(qint64(5)) << 0;
        // This id is the largest signed 64-bit integer, so no greater id could follow it. The row
        // is refused although its stamp, 12, is good.
        QTest::newRow("an id without successor refused")
            << QByteArray(R"({"uuid":"p1","eleve_uuid":"e1","id":9223372036854775807,"sync":12})") << 200
            << QByteArray("NEW") << QByteArray("OLD") << QVariant(qint64(5)) << 0;
    }

    void studentPhotosFollowTheirMarkers()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, photo);
        QFETCH(QVariant, markerSync);
        QFETCH(int, downloads);
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", QStringLiteral("e1")}, {"id", 1}, {"sync", 1},
                                                  {"photo", QByteArray("OLD")}});
        f.insert(QStringLiteral("dorvel_eleve_salle_annee"), {{"uuid", QStringLiteral("esa1")}, {"id", 1}, {"sync", 1},
                                                              {"eleve_uuid", QStringLiteral("e1")},
                                                              {"ecole_uuid", QStringLiteral("A")}});
        f.insert(QStringLiteral("dorvel_photo_eleve"), {{"uuid", QStringLiteral("p1")}, {"id", 4}, {"sync", 5},
                                                        {"eleve_uuid", QStringLiteral("e1")}});
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync"),
                   Json::array({Json::parse(row.toStdString())}));
        answerBytes(QStringLiteral("/eleve/e1/photo"), status, bytes);

        QVERIFY(f.runCycle());

        // The marker already here is no pull of this scope: the list is asked from 0.
        QCOMPARE(f.env->server().requestsTo(kPrefix + QStringLiteral("/ecole/A/photos-eleves/sync")).first().queryValue("sync"),
                 QStringLiteral("0"));
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/eleve/e1/photo")), downloads);
        QCOMPARE(f.value(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = 'e1'")).toByteArray(), photo);
        const QVariant marker = f.value(QStringLiteral("SELECT sync FROM dorvel_photo_eleve WHERE uuid = 'p1'"));
        // Whether the marker exists is compared first. Converted to a number, a missing marker
        // would read as 0 and could not be told from one stamped 0.
        QCOMPARE(marker.isNull(), markerSync.isNull());
        if (!markerSync.isNull())
            QCOMPARE(marker.toLongLong(), markerSync.toLongLong());
    }

    // Each uuid would change the request if it were put into the path as it stands: a slash adds a
    // segment, ".." climbs, "?" starts a query and "#" cuts off the rest. Encoded, "s/1" becomes
    // "s%2F1" and remains one segment.
    void uuidsStayOneSegmentOfTheRequestPath_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("slash") << QStringLiteral("s/1") << QStringLiteral("s%2F1");
        QTest::newRow("climbing") << QStringLiteral("../../utilisateur") << QStringLiteral("..%2F..%2Futilisateur");
        QTest::newRow("query") << QStringLiteral("s1?sync=99") << QStringLiteral("s1%3Fsync%3D99");
        QTest::newRow("fragment") << QStringLiteral("s1#x") << QStringLiteral("s1%23x");
    }

    // Room, media, school and student uuids come from rows and answers: each one travels as one
    // encoded path segment, whatever it holds.
    void uuidsStayOneSegmentOfTheRequestPath()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, encoded);
        // The same uuid serves as school, room, medium and student, so one cycle takes it through
        // each kind of path checked below.
        f.addSchool(uuid, {uuid});
        f.addAssignment(QStringLiteral("a2"), uuid, QStringLiteral("d-ens"));
        // The student's photo came from the server; a second one's, taken here, waits for the push.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", uuid}, {"id", 3}, {"sync", 1}, {"photo", QByteArray("OLD")}});
        f.insert(QStringLiteral("dorvel_photo_eleve"), {{"uuid", QStringLiteral("p8")}, {"id", 8}, {"sync", 1},
                                                        {"eleve_uuid", uuid}});
        // The letter added at the end gives a second student whose uuid holds the same special
        // characters. This one has a photo but no marker, so it is waiting to be sent.
        const QString taken = uuid + QLatin1Char('b');
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", taken}, {"id", 4}, {"sync", 1}, {"photo", QByteArray("MINE")}});
        const QString file = f.env->path(QStringLiteral("ecole.jpg"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("SCHOOLJPEG");
        }
        // The school's photo is a file on disk named by its row, and its stamp 0 marks it as not
        // sent yet. It adds the upload path of a school to the ones being checked.
        f.insert(QStringLiteral("dorvel_photo_ecole"),
                 {{"uuid", QStringLiteral("pe1")}, {"id", 1}, {"sync", 0}, {"chemin_photo", file}, {"ecole_uuid", uuid}});
        // Paths are scripted with the plain uuid, because the server matches them after decoding.
        // The encoded form is looked for in the log, which shows the address as the client wrote
        // it.
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/salle/") + uuid + QStringLiteral("/media"),
                   Json::array({Json{{"uuid", uuid.toStdString()}, {"action", "I"}, {"lecon_uuid", "l1"},
                                     {"range_media", 1}, {"path_media", "cours.pdf"}, {"id", 1}, {"sync", 4}}}));
        answerBytes(QStringLiteral("/media-lecon/") + uuid + QStringLiteral("/binary"), 200, QByteArray("%PDF-1.4"));
        f.answerOk(QStringLiteral("GET"), kPrefix + QStringLiteral("/ecole/") + uuid + QStringLiteral("/photos-eleves/sync"),
                   Json::array({Json{{"uuid", "p9"}, {"eleve_uuid", uuid.toStdString()}, {"sync", 3}}}));

        const QString log = f.runCycleLogged();
        QVERIFY(!log.isEmpty());

        // The server reads each uuid back whole, in its place, and the query stays the client's.
        const QString base = f.env->server().baseUrl() + kPrefix;
        const auto rooms = f.env->server().requestsTo(kPrefix + QStringLiteral("/salle/") + uuid + QStringLiteral("/media"));
        QCOMPARE(rooms.size(), 1);
        // The query must be exactly the client's own. With the uuid "s1?sync=99" put in unencoded,
        // the request would carry the stamp 99 and lose the end of its path.
        QCOMPARE(rooms.first().query, QStringLiteral("sync=0"));
        // The line break is part of the expected text, so nothing may follow the query in the
        // logged address.
        QVERIFY(log.contains(QStringLiteral("→ GET ") + base + QStringLiteral("/salle/") + encoded
                             + QStringLiteral("/media?sync=0\n")));
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/media-lecon/") + uuid + QStringLiteral("/binary")), 1);
        QVERIFY(log.contains(QStringLiteral("GET ") + base + QStringLiteral("/media-lecon/") + encoded
                             + QStringLiteral("/binary")));
        const auto photos =
            f.env->server().requestsTo(kPrefix + QStringLiteral("/ecole/") + uuid + QStringLiteral("/photos-eleves/sync"));
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos.first().query, QStringLiteral("sync=0"));
        QVERIFY(log.contains(QStringLiteral("→ GET ") + base + QStringLiteral("/ecole/") + encoded
                             + QStringLiteral("/photos-eleves/sync?sync=0\n")));
        // The listed photo is downloaded, the one taken here goes up in the push.
        const auto student = f.env->server().requestsTo(kPrefix + QStringLiteral("/eleve/") + uuid + QStringLiteral("/photo"));
        // A single GET shows that this student's photo, whose marker has a positive stamp, was
        // downloaded and not sent as well.
        QCOMPARE(student.size(), 1);
        QCOMPARE(student.at(0).method, QStringLiteral("GET"));
        QVERIFY(log.contains(QStringLiteral("GET ") + base + QStringLiteral("/eleve/") + encoded + QStringLiteral("/photo")));
        const auto sent = f.env->server().requestsTo(kPrefix + QStringLiteral("/eleve/") + taken + QStringLiteral("/photo"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).method, QStringLiteral("POST"));
        // The expected path is the encoded uuid followed by the plain letter b, which needs no
        // encoding.
        QVERIFY(log.contains(QStringLiteral("→ POST ") + base + QStringLiteral("/eleve/") + encoded
                             + QStringLiteral("b/photo")));
        const auto school = f.env->server().requestsTo(kPrefix + QStringLiteral("/ecole/") + uuid + QStringLiteral("/photo"));
        QCOMPARE(school.size(), 1);
        QCOMPARE(school.first().method, QStringLiteral("POST"));
        QVERIFY(log.contains(QStringLiteral("→ POST ") + base + QStringLiteral("/ecole/") + encoded
                             + QStringLiteral("/photo")));
    }

    // "." and ".." keep no encoded form in a URL: such a uuid makes no request at all.
    void dotUuidsMakeNoRequest()
    {
        // Dots are left as they are by percent-encoding, and a URL treats a segment of two dots as
        // a step up. Sent as it stands, this uuid would lead the request to another path.
        const QString uuid = QStringLiteral("..");
        f.addSchool(uuid, {uuid});
        f.addAssignment(QStringLiteral("a2"), uuid, QStringLiteral("d-ens"));
        // This student has a photo and no marker, so the push would have something to send for it.
        // Together with the school and the room of the same name, it gives the uuid several ways
        // into a request.
        f.insert(QStringLiteral("dorvel_eleve"), {{"uuid", uuid}, {"id", 3}, {"sync", 1}, {"photo", QByteArray("OLD")}});

        const QString log = f.runCycleLogged();
        QVERIFY(!log.isEmpty());

        QVERIFY(log.contains(QStringLiteral("Requête ignorée : identifiant inutilisable dans un chemin « .. ».")));
        // The good school A and room s1 may still be asked for, so the checks allow their paths
        // and turn down other photo and media requests.
        for (const auto& request : f.env->server().requests()) {
            QVERIFY2(!request.path.contains(QStringLiteral("/photo")) || request.path.startsWith(kPrefix + "/ecole/A/"),
                     qPrintable(request.path));
            QVERIFY2(!request.path.endsWith(QStringLiteral("/media")) || request.path == kPrefix + "/salle/s1/media",
                     qPrintable(request.path));
        }
        // The unusable uuid only costs its own requests: the media of room s1 are still asked for,
        // once, in the same cycle.
        QCOMPARE(f.countTo(kPrefix + QStringLiteral("/salle/s1/media")), 1);
    }
};

// This main creates a core application without a GUI, so the tests need no display. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSyncMedia)
#include "test_sync_media.moc"
