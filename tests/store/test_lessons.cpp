/*
 * Checks how the lesson store saves, edits and lists lessons together with their media files. Each
 * test works in its own TestEnvironment: it writes source files there, saves through the single
 * AppDatabase, then reads the row back with plain SQL and the copies straight from disk, so the
 * store's answers are not used to check the store. The failure tests provoke a missing source, a
 * file size limit or a dropped table, and then look for leftovers in both places. The last test
 * inserts its rows by SQL and checks the filters and the order of the list.
 */
#include "platform/core/error_text.h"
#include "store/app_database.h"
#include "store/state_error.h"
#include "support/file_size_limit.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using StoreSql::execute;
using StoreSql::query;

namespace {

AppDatabase& store()
{
    return AppDatabase::instance();
}



// A file that cannot be opened reads as empty bytes, so a missing copy shows up as a failed
// comparison with the expected content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLessons : public QObject {
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(), so no test sees another's files or rows. The
    // helpers below use it without a null check and may only run between the two.
    std::unique_ptr<TestEnvironment> env;

    QString writeSource(const QString& relative, const QByteArray& content)
    {
        const QString path = env->path(relative);
        // QFile creates a file but not its parent folders, and the tests use nested paths such as
        // sources/a/photo.jpg.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        // The QFile is destroyed on return, which closes it and flushes its buffer, so the content
        // is complete when the caller hands the path to the store.
        return path;
    }

    // The school, year, class and course are fixed, so a test varies only the media and the room.
    // The date is written day first, and the empty resume is expected back as NULL;
    // textsDatesAndMarkingOfAnEdit() relies on both.
    AppDatabase::NouvelleLecon lesson(AppDatabase::MediasLecon medias, std::optional<QString> salle = {})
    {
        return {.anneeScolaireUuid = "a1", .classeUuid = "k1", .coursUuid = "math", .date = "5/4/2024",
                .ecoleUuid = "e1", .medias = medias, .resume = "", .salleUuid = salle, .titre = "Fractions"};
    }

    // Takes the first row of the result, so the lesson must already have been saved.
    SqlRow storedLesson(const QString& uuid)
    {
        return query("SELECT * FROM dorvel_lecon WHERE uuid = ?", {uuid}).first();
    }

    // Builds the edit a user makes by saving without changing anything: the media are the paths of
    // the copies already in the lesson's folder, not those of the sources. The resume is left out,
    // which means "do not write it", and the room has to be passed again by the caller.
    AppDatabase::LeconModifiee sameLessonAgain(const QString& uuid, const SqlRow& stored,
                                               std::optional<QString> salle = {})
    {
        AppDatabase::MediasLecon medias;
        // The columns are numbered from 1, path_media_1 to path_media_5. All five are sent back,
        // empty ones included, so each medium keeps its slot.
        for (int slot = 1; slot <= 5; ++slot)
            medias.append(stored.text(QStringLiteral("path_media_%1").arg(slot)));
        return {.anneeScolaireUuid = "a1", .date = "5/4/2024", .ecoleUuid = "e1", .leconUuid = uuid,
                .medias = medias, .resume = std::nullopt, .salleUuid = salle, .titre = "Fractions"};
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    // A lesson without a room still needs a folder at that level of the path, and it is named "_".
    void mediaAreCopiedIntoTheLessonFolder_data()
    {
        QTest::addColumn<std::optional<QString>>("salle");
        QTest::addColumn<QString>("roomFolder");
        QTest::newRow("with a room") << std::optional<QString>("r1") << "r1";
        QTest::newRow("without a room") << std::optional<QString>() << "_";
    }

    void mediaAreCopiedIntoTheLessonFolder()
    {
        QFETCH(std::optional<QString>, salle);
        QFETCH(QString, roomFolder);
        const QString picture = writeSource("sources/photos/tableau.png", "PNG bytes");
        const QString document = writeSource("sources/docs/cours.pdf", "PDF bytes");
        // The gap in the middle is deliberate: the document must stay in slot 3 with slot 2 NULL,
        // rather than move up.
        const QString uuid = await(store().insertLecon(lesson({picture, std::nullopt, document}, salle)));

        // The folder levels are school, year, room and lesson, so the first data row expects
        // media/e1/a1/r1/ followed by the lesson's uuid.
        const QString folder = QDir(AppDatabase::databasesFolder())
                                   .filePath(QStringLiteral("media/e1/a1/%1/%2").arg(roomFolder, uuid));
        const SqlRow row = storedLesson(uuid);
        QCOMPARE(row.text("path_media_1"), QDir(folder).filePath("tableau.png"));
        QVERIFY(row.isNull("path_media_2"));
        QCOMPARE(row.text("path_media_3"), QDir(folder).filePath("cours.pdf"));
        QVERIFY(row.isNull("path_media_4"));
        QVERIFY(row.isNull("path_media_5"));
        QCOMPARE(readAll(*row.text("path_media_1")), QByteArray("PNG bytes"));
        QCOMPARE(readAll(*row.text("path_media_3")), QByteArray("PDF bytes"));
        // entryList() sorts by name, which puts cours.pdf before tableau.png. Hidden files are
        // listed too, so a leftover whose name starts with a dot would also fail the comparison.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"cours.pdf", "tableau.png"}));
    }

    // Three things together show that the copy was left alone: its source is gone, its old
    // modification date survives, and the folder still holds one file.
    void unchangedUpdateCopiesNothingAndKeepsTheFiles()
    {
        const QString picture = writeSource("sources/tableau.png", "PNG bytes");
        const QString uuid = await(store().insertLecon(lesson({picture}, QStringLiteral("r1"))));
        const SqlRow stored = storedLesson(uuid);
        const QString copy = *stored.text("path_media_1");
        // Dated long ago: a file written again now cannot keep that date.
        const QDateTime longAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        {
            // setFileTime() needs an open file. The block closes it again before the store works
            // on the same path.
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        QFile::remove(picture);  // a copy from the source would now fail

        await(store().updateLecon(sameLessonAgain(uuid, stored, QStringLiteral("r1"))));
        QCOMPARE(storedLesson(uuid).text("path_media_1"), copy);
        QCOMPARE(readAll(copy), QByteArray("PNG bytes"));
        QCOMPARE(QFileInfo(copy).lastModified().toUTC(), longAgo);
        QCOMPARE(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList({"tableau.png"}));
    }

    // The second photo.jpg lands in the same lesson folder as the first, so its copy is named
    // photo_2.jpg instead of overwriting it.
    void mediaWithTheSameNameKeepBothFiles()
    {
        const QString first = writeSource("sources/a/photo.jpg", "first");
        const QString second = writeSource("sources/b/photo.jpg", "second");
        const QString uuid = await(store().insertLecon(lesson({first, second})));
        const SqlRow row = storedLesson(uuid);
        QVERIFY(row.text("path_media_1") != row.text("path_media_2"));
        QCOMPARE(QFileInfo(*row.text("path_media_2")).fileName(), QStringLiteral("photo_2.jpg"));
        QCOMPARE(readAll(*row.text("path_media_1")), QByteArray("first"));
        QCOMPARE(readAll(*row.text("path_media_2")), QByteArray("second"));

        // A new file of the same name in front of a stored one does not replace it.
        const QString third = writeSource("sources/c/photo.jpg", "third");
        AppDatabase::LeconModifiee edit = sameLessonAgain(uuid, row);
        // The new file takes slot 1 and the two stored copies move down one. The checks compare
        // contents per slot, expecting third, first, second, and leave open which name the new
        // copy gets.
        edit.medias = {third, row.text("path_media_1"), row.text("path_media_2")};
        await(store().updateLecon(edit));
        const SqlRow edited = storedLesson(uuid);
        QCOMPARE(readAll(*edited.text("path_media_1")), QByteArray("third"));
        QCOMPARE(readAll(*edited.text("path_media_2")), QByteArray("first"));
        QCOMPARE(readAll(*edited.text("path_media_3")), QByteArray("second"));
    }

    // Only StateError counts as the expected refusal here; another exception would escape and fail
    // the test.
    void failedCopyWritesNoRow()
    {
        bool failed = false;
        try {
            await(store().insertLecon(lesson({env->path("missing.png")})));
        } catch (const StateError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_lecon").first().integer("n"), 0);
    }

    // Two files of one long name: the second copy's name keeps its "_2" and its extension and
    // is cut inside its stem to fit the file system's 255 bytes.
    void longNamesOfOneNameFitTheFileSystem_data()
    {
        QTest::addColumn<QString>("stem");
        // 247 letters plus ".mp4" make 251 bytes, and "_2" brings the second name to 253, still
        // within 255.
        QTest::newRow("251 letters with the extension") << QString(247, u'v');
        // In UTF-8, 125 letters take 250 bytes and ".mp4" makes 254. Adding "_2" would give 256,
        // so one letter has to go: 248 + 2 + 4 = 254.
        QTest::newRow("accented letters, two bytes each") << QString(125, u'é');
    }

    void longNamesOfOneNameFitTheFileSystem()
    {
        QFETCH(QString, stem);
        const QString name = stem + QStringLiteral(".mp4");
        const QString first = writeSource("sources/a/" + name, "first");
        const QString second = writeSource("sources/b/" + name, "second");
        const QString uuid = await(store().insertLecon(lesson({first, second})));
        const SqlRow row = storedLesson(uuid);
        QCOMPARE(QFileInfo(*row.text("path_media_1")).fileName(), name);
        const QString secondName = QFileInfo(*row.text("path_media_2")).fileName();
        QVERIFY(secondName.endsWith(QStringLiteral("_2.mp4")));
        // chopped(6) removes "_2.mp4". What remains must be the beginning of the stem, so the cut
        // took whole letters off its end and altered nothing before it.
        QVERIFY(stem.startsWith(secondName.chopped(6)));
        // The limit is in bytes, so the encoded name is measured rather than the number of
        // characters. The lower bound of 245 makes sure no more was cut than needed.
        QVERIFY(QFile::encodeName(secondName).size() <= 255);
        QVERIFY(QFile::encodeName(secondName).size() > 245);
        QCOMPARE(readAll(*row.text("path_media_2")), QByteArray("second"));
    }

    // A save that fails (here a file too large for what the file system lets grow) takes back
    // every copy it made and the folders it made; a retry that succeeds leaves one set.
    void failedSaveTakesItsCopiesBack()
    {
        // Opens the database before any limit applies, so the failure comes from the media and not
        // from creating the database file.
        await(store().database());
        const QString small = writeSource("sources/resume.pdf", "petit");
        // 1 MiB is over the 256 KiB limit while the 5 bytes of the first file are under it. The
        // first copy therefore succeeds before the second fails, and there is something to take
        // back.
        const QString large = writeSource("sources/video.mp4", QByteArray(1024 * 1024, 'v'));
        const QString media = QDir(AppDatabase::databasesFolder()).filePath("media");
        QString failure;
        {
            FileSizeLimit fullDisk(256 * 1024);
            try {
                await(store().insertLecon(lesson({small, large}, QStringLiteral("r1"))));
            } catch (const std::exception& error) {
                failure = errorText(error);
            }
        }
        // Said plainly, as the user reads it.
        QCOMPARE(failure, QStringLiteral("Espace disque insuffisant : le média « video.mp4 » n'a pas été copié."));
        // Nothing was saved before in this environment, so even the top media folder came from the
        // failed save and has to go.
        QVERIFY(!QFileInfo::exists(media));
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_lecon").first().integer("n"), 0);

        const QString uuid = await(store().insertLecon(lesson({small, large}, QStringLiteral("r1"))));
        const QString folder = QFileInfo(*storedLesson(uuid).text("path_media_1")).absolutePath();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"resume.pdf", "video.mp4"}));
        // Counts the lesson folders of the room: one means the failed attempt left none beside
        // that of the retry.
        QCOMPARE(QDir(QFileInfo(folder).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        // An edit that fails leaves the lesson's folder as it was.
        const QString other = writeSource("sources/autre/cours.mp4", QByteArray(1024 * 1024, 'w'));
        AppDatabase::LeconModifiee edit = sameLessonAgain(uuid, storedLesson(uuid), QStringLiteral("r1"));
        // Keeps the two stored media and puts the new file in slot 3. Its name differs from
        // theirs, so a leftover copy would show in the listing below.
        edit.medias = edit.medias.mid(0, 2) + AppDatabase::MediasLecon{other};
        failure.clear();
        {
            FileSizeLimit fullDisk(256 * 1024);
            try {
                await(store().updateLecon(edit));
            } catch (const std::exception& error) {
                failure = errorText(error);
            }
        }
        QCOMPARE(failure, QStringLiteral("Espace disque insuffisant : le média « cours.mp4 » n'a pas été copié."));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"resume.pdf", "video.mp4"}));
    }

    // The copies went through but the row cannot be written: they go again.
    void failedRowWriteTakesTheCopiesBack()
    {
        const QString picture = writeSource("sources/tableau.png", "PNG bytes");
        // Without the table the insert must fail, although the source file is there and can be
        // copied.
        execute("DROP TABLE dorvel_lecon");
        bool failed = false;
        try {
            await(store().insertLecon(lesson({picture})));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!QFileInfo::exists(QDir(AppDatabase::databasesFolder()).filePath("media")));
    }

    // Follows one lesson from a bare insert through an edit, to tell apart a value not given, an
    // empty one and one the store cannot use.
    void textsDatesAndMarkingOfAnEdit()
    {
        const QString uuid = await(store().insertLecon(lesson({})));
        SqlRow row = storedLesson(uuid);
        QVERIFY(row.isNull("resume"));
        QVERIFY(row.isNull("contennu"));
        // "5/4/2024" is read as 5 April and stored year first without zero padding.
        QCOMPARE(row.text("date_lecon"), QStringLiteral("2024-4-5"));
        QCOMPARE(row.integer("sync"), 0);
        QCOMPARE(row.integer("id"), 1);

        // Sets by SQL what the edit does not carry: a period that must survive it, and a positive
        // sync of 8 whose sign the edit must turn.
        execute("UPDATE dorvel_lecon SET sync = 8, periode_uuid = 'p1'");
        AppDatabase::LeconModifiee edit = sameLessonAgain(uuid, row);
        // Written year first instead of day first like the insert; date_lecon is expected to be
        // NULL afterwards.
        edit.date = QStringLiteral("2024-04-05");
        edit.contennu = QString();
        await(store().updateLecon(edit));
        row = storedLesson(uuid);
        // A text given is written as it is; one not given is not written.
        QVERIFY(row.isNull("resume"));
        QCOMPARE(row.text("contennu"), QString());
        // Checked on its own because empty text and NULL mean different things here: contennu was
        // given as empty, resume was not given at all.
        QVERIFY(!row.isNull("contennu"));
        QVERIFY(row.isNull("date_lecon"));
        QCOMPARE(row.text("periode_uuid"), QStringLiteral("p1"));
        // The edit keeps the number and makes it negative, 8 to -8, which marks the row as changed
        // locally.
        QCOMPARE(row.integer("sync"), -8);
    }

    void lessonsOfACourseByRoomAndPeriod()
    {
        // The ids run l1, l2, l3 but the dates run l2, l1, l3, so the expected list shows an order
        // by date and not by id or insertion.
        execute("INSERT INTO dorvel_lecon (uuid, id, cours_uuid, classe_uuid, annee_scolaire_uuid, ecole_uuid, "
                "salle_uuid, periode_uuid, date_lecon, date_enregistrement) VALUES "
                "('l1', 1, 'math', 'k1', 'a1', 'e1', 'r1', 'p1', '2024-10-02', '2024-10-02T08:00:00.000'), "
                "('l2', 2, 'math', 'k1', 'a1', 'e1', 'r2', 'p1', '2024-10-01', '2024-10-01T08:00:00.000'), "
                "('l3', 3, 'math', 'k1', 'a1', 'e1', 'r1', 'p2', '2024-10-03', '2024-10-03T08:00:00.000')");
        auto uuids = [](const SqlRows& rows) {
            QStringList list;
            for (const SqlRow& row : rows)
                list.append(row.textOr("uuid"));
            return list;
        };
        // No room or period is set, and a filter left out must not restrict the list.
        const AppDatabase::LeconFiltres all{.anneeScolaireUuid = "a1", .classeUuid = "k1", .coursUuid = "math",
                                            .ecoleUuid = "e1"};
        QCOMPARE(uuids(await(store().getLeconsByCours(all))), QStringList({"l2", "l1", "l3"}));
        AppDatabase::LeconFiltres roomAndPeriod = all;
        roomAndPeriod.salleUuid = QStringLiteral("r1");
        roomAndPeriod.periodeUuid = QStringLiteral("p1");
        // Both filters must hold at once: r1 has l1 and l3, p1 has l1 and l2, and only l1 is in
        // both.
        QCOMPARE(uuids(await(store().getLeconsByCours(roomAndPeriod))), QStringList({"l1"}));
    }
};

QTEST_GUILESS_MAIN(TestLessons)
#include "test_lessons.moc"
