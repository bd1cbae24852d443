/*
 * Checks that a store whose database cannot be opened fails without altering anything on disk, and
 * that the page built from that failure explains it. Each data row names a kind of damage: the
 * test prepares the file, records its bytes and the folder's listing, tries to initialize the
 * store, then compares both again. The exception caught on the way is what the error page is made
 * from. The read-only rows depend on the folder really refusing writes, so the process gives up
 * its permission override before any row runs.
 */
#include "main/error_page.h"
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, like one that holds nothing, so a row with no file
// can still be compared before and after.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder when needed. QVERIFY returns from this helper alone: the failure is
// recorded, but the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small database with a few pages of rows, written by SQLite itself.
QByteArray realDatabase(const QString& scratch)
{
    sqlite3* db = nullptr;
    sqlite3_open(scratch.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE dorvel_eleve (uuid TEXT PRIMARY KEY, nom TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO dorvel_eleve SELECT 'e' || i, 'Élève numéro ' || i FROM n;",
                 nullptr, nullptr, nullptr);
    // Closed before the read, so the bytes are those of a finished file.
    sqlite3_close(db);
    const QByteArray bytes = readFile(scratch);
    QFile::remove(scratch);
    return bytes;
}

// Root passes every permission check: the process gives that right up so that a read-only
// folder refuses it too. Threads started later (the store's worker) inherit it.
void dropPermissionOverride()
{
    // Version 3 of the header goes with two 32-bit data blocks, hence the array of two; pid 0 is
    // the calling thread. The three capabilities cleared have numbers under 32, so they sit in the
    // first block.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    syscall(SYS_capset, &header, data);
}

// Hidden entries count too, so a journal or any other side file left by a failed opening shows as
// a difference.
QStringList folderListing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestDatabaseErrorPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first because capset changes the calling thread alone: a thread already running
        // would keep the right.
        dropPermissionOverride();
        MyApp::configureToolkit();
    }

    // A database that cannot be opened at start: the page explains it in French, names the
    // file, then gives the technical text; the file and its folder stay as they were.
    void unreadableDatabaseIsExplainedAndLeftAlone_data()
    {
        // The test branches on these words: "read-only" as a prefix locks the folder, and as the
        // exact word also writes a valid database there.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("random bytes") << "random" << ErrorPage::kUnreadableText;
        QTest::newRow("header only") << "header" << ErrorPage::kUnreadableText;
        QTest::newRow("truncated") << "truncated" << ErrorPage::kUnreadableText;
        QTest::newRow("damaged schema under a current header") << "schema" << ErrorPage::kUnreadableText;
        QTest::newRow("read-only folder") << "read-only" << ErrorPage::kUnwritableText;
        QTest::newRow("read-only folder, no file yet") << "read-only, none" << ErrorPage::kUnwritableText;
    }

    void unreadableDatabaseIsExplainedAndLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, explanation);
        TestEnvironment env;
        const QString path = AppDatabase::databasePath();
        const QString folder = AppDatabase::databasesFolder();
        QDir().mkpath(folder);
        const QByteArray database = realDatabase(env.path(QStringLiteral("scratch.db")));
        // Over 65536 bytes, so the truncated row keeps at least 21845: a whole header, but only a
        // part of the pages it announces. It also stops the test if SQLite failed to write the
        // sample.
        QVERIFY(database.size() > 16 * 4096);
        if (kind == QLatin1String("random")) {
            QByteArray noise(64 * 1024, Qt::Uninitialized);
            // A fixed seed gives the same noise at every run.
            QRandomGenerator generator(15);
            for (char& byte : noise)
                byte = static_cast<char>(generator.bounded(256));
            writeFile(path, noise);
        } else if (kind == QLatin1String("header")) {
            writeFile(path, database.left(100));
        } else if (kind == QLatin1String("truncated")) {
            writeFile(path, database.left(database.size() / 3));
        } else if (kind == QLatin1String("schema")) {
            // A file the store made (its header stamped and in WAL), then damaged past its
            // header, where SQLite keeps the list of tables.
            await(AppDatabase::instance().initialize());
            await(AppDatabase::instance().fermer());
            QByteArray made = readFile(path);
            // 400 bytes replace 400, so the file keeps its size and the first 100 bytes, the
            // header, stay intact.
            made.replace(100, 400, QByteArray(400, '\xde'));
            writeFile(path, made);
        } else if (kind == QLatin1String("read-only")) {
            writeFile(path, database);
        }
        const bool readOnly = kind.startsWith(QLatin1String("read-only"));
        if (readOnly) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            // Tries a real write, since the mode bits alone do not prove a refusal. When it
            // succeeds, the folder is made writable again before the row is skipped.
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                QFile::remove(path);
                QSKIP("this user writes into read-only folders");
            }
        }
        // Taken after the preparation and the permission change, so that only the store's attempt
        // lies between the two readings.
        const QByteArray before = readFile(path);
        const QStringList listing = folderListing(folder);

        std::exception_ptr failure;
        try {
            await(AppDatabase::instance().initialize());
        } catch (...) {
            // Kept rather than checked here: a failing QVERIFY returns at once and would leave the
            // folder read-only.
            failure = std::current_exception();
        }
        const QByteArray after = readFile(path);
        const QStringList listingAfter = folderListing(folder);
        if (readOnly)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY2(failure, "the store opened");
        QVERIFY(after == before);
        // For the row with no file both readings are empty, so this listing is what would reveal a
        // file created by the attempt.
        QCOMPARE(listingAfter, listing);
        std::unique_ptr<ErrorPage> page(ErrorPage::forDatabaseFailure(failure, path));
        QCOMPARE(page->explanation(), explanation);
        QCOMPARE(page->path(), QDir::toNativeSeparators(path));
        QVERIFY(!page->error().isEmpty());
        QVERIFY(page->error() != explanation);
        auto* technical = page->findChild<QLabel*>(QStringLiteral("errorText"));
        auto* headline = page->findChild<QLabel*>(QStringLiteral("errorExplanation"));
        // QFontInfo gives the size in pixels even when a font was set in points, so the two
        // compare.
        QVERIFY(QFontInfo(technical->font()).pixelSize() < QFontInfo(headline->font()).pixelSize());
        QCOMPARE(technical->textFormat(), Qt::PlainText);

        const QString screenshots = Screenshots::folder();
        if (!screenshots.isEmpty()) {
            for (const QSize size : {QSize(420, 760), QSize(1280, 720)}) {
                page->resize(size);
                page->show();
                QVERIFY(QTest::qWaitForWindowExposed(page.get(), hungWaitMs()));
                // The copy of the kind is changed, not the kind itself: "read-only, none" at width
                // 420 gives database_error_read-only,_none_420.png.
                page->grab().save(QStringLiteral("%1/database_error_%2_%3.png")
                                      .arg(screenshots, QString(kind).replace(QLatin1Char(' '), QLatin1Char('_')))
                                      .arg(size.width()));
            }
        }
        // Nothing is left open for the environment to close.
        QFile::remove(path);
    }
};

QTEST_MAIN(TestDatabaseErrorPage)
#include "test_database_error_page.moc"
