/*
 * Tests how the mode is read from a flag file, how a switch to production is stored and announced,
 * and which server addresses are accepted. The mode lives in one instance shared by the whole
 * process, so it is reset before and after each test, inside a test environment created anew each
 * time. Most tests prepare the flag file or the server variable, await the operation, and then
 * compare the mode, the path prefixes, the file and the number of notifications.
 */
#include "config/app_mode.h"
#include "config/server_settings.h"
#include "store/app_database.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

// Qt Test runs the private slots: init and cleanup surround each data row, and a slot ending in
// _data supplies the rows for the slot of the same name without that ending.
class TestAppMode : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;

    // QVERIFY returns only from this helper, so after a failed open the calling test carries on.
    // The file closes when the helper ends, which puts the bytes in place before the mode is read.
    static void writeFlag(const QByteArray& content)
    {
        QDir().mkpath(AppDatabase::databasesFolder());
        QFile file(AppMode::flagFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    static QByteArray readFlag()
    {
        QFile file(AppMode::flagFilePath());
        // The marker keeps an absent file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        AppMode::instance().resetForTests();
    }

    void cleanup()
    {
        // Undoes init in reverse order, so the mode is reset while the environment still exists.
        AppMode::instance().resetForTests();
        qunsetenv("DORVEL_SERVER_URL");
        env.reset();
    }

    void flagFileSelectsTheMode_data()
    {
        // An empty file and no file are separate cases, which content alone could not express.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("production");
        QTest::newRow("exact") << true << QByteArray("production") << true;
        // Blanks around the word are ignored, but the rows below show that its case is not.
        QTest::newRow("blanks and line end") << true << QByteArray("  production\n") << true;
        QTest::newRow("capital first letter") << true << QByteArray("Production") << false;
        QTest::newRow("all capitals") << true << QByteArray("PRODUCTION") << false;
        QTest::newRow("empty") << true << QByteArray() << false;
        QTest::newRow("other word") << true << QByteArray("demo") << false;
        // The byte 0xff cannot occur in UTF-8, so this flag must not pass as the word with
        // something left over.
        QTest::newRow("not UTF-8") << true << QByteArray("production\xff") << false;
        QTest::newRow("missing file") << false << QByteArray() << false;
    }

    void flagFileSelectsTheMode()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(bool, production);
        if (present)
            writeFlag(content);
        int notified = 0;
        // Registered before the read so that a notification from it would be counted. Reading the
        // flag is not a switch, and the count must stay 0.
        AppMode::instance().addListener([&] { ++notified; });

        await(AppMode::instance().initialize());

        QCOMPARE(AppMode::instance().mode() == AppModeValue::production, production);
        QCOMPARE(AppMode::instance().pathPrefix(), production ? QStringLiteral("/dorvel") : QStringLiteral("/demo/dorvel"));
        QCOMPARE(AppMode::instance().apiPathPrefix(), production ? QStringLiteral("/api") : QStringLiteral("/demo/api"));
        QCOMPARE(notified, 0);
    }

    // A flag that is no short regular file reads as demonstration at once, says so in the debug
    // output and stays where it is: a pipe nobody writes to would hold open() for good, and a
    // device without end would be read until memory runs out.
    void flagThatIsNoShortFileReadsAsDemonstration_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("endless device") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to nowhere") << "dangling";
        // Trimmed, this flag would be the accepted word, so only its length can rule it out: 10
        // letters and 100 blanks make 110 bytes.
        QTest::newRow("production then many blanks") << "long";
    }

    void flagThatIsNoShortFileReadsAsDemonstration()
    {
        QFETCH(QString, kind);
        QDir().mkpath(AppDatabase::databasesFolder());
        const QString path = AppMode::flagFilePath();
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == QLatin1String("zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(path + QStringLiteral(".absent"), path));
        else
            writeFlag(QByteArray("production") + QByteArray(100, ' '));
        // The message must be announced before the read that prints it. Qt Test also fails the
        // test if it does not appear, so this checks the debug output as well as hiding it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Indicateur de mode illisible, mode "
                                                                           "démonstration : .*dorvel\\.mode$")));

        await(AppMode::instance().initialize());

        QCOMPARE(AppMode::instance().mode(), AppModeValue::demo);
        QCOMPARE(AppMode::instance().pathPrefix(), QStringLiteral("/demo/dorvel"));
        struct stat info {};
        // lstat describes the link itself. Following it would report a device for /dev/zero and
        // fail for the link to nowhere.
        QCOMPARE(::lstat(native.constData(), &info), 0);
        // Checks that the flag was neither replaced nor removed; for the long file, the successful
        // lstat above is the whole check.
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        else if (kind != QLatin1String("long"))
            QVERIFY(S_ISLNK(info.st_mode));
    }

    void switchToProductionWritesTheFlagAndNotifiesOnce()
    {
        await(AppMode::instance().initialize());
        int notified = 0;
        const int listener = AppMode::instance().addListener([&] { ++notified; });
        int removedCalls = 0;
        const int removed = AppMode::instance().addListener([&] { ++removedCalls; });
        // Removed before the switch, so its counter must still be 0 afterwards while the other
        // listener's reaches 1.
        AppMode::instance().removeListener(removed);

        await(AppMode::instance().activerProduction());
        QCOMPARE(AppMode::instance().pathPrefix(), QStringLiteral("/dorvel"));
        QCOMPARE(AppMode::instance().apiPathPrefix(), QStringLiteral("/api"));
        QCOMPARE(readFlag(), QByteArray("production"));
        QCOMPARE(notified, 1);
        QCOMPARE(removedCalls, 0);

        // A second switch writes nothing and notifies nobody.
        QVERIFY(QFile::remove(AppMode::flagFilePath()));
        // With the flag deleted beforehand, a second write would show as a file that is back.
        await(AppMode::instance().activerProduction());
        QCOMPARE(readFlag(), QByteArray("<missing>"));
        QCOMPARE(notified, 1);
        // The listener refers to a local counter and must not be called once this function has
        // returned.
        AppMode::instance().removeListener(listener);
    }

    void unwritableFlagStillSwitchesAndNotifies()
    {
        // The databases folder is a file: the flag cannot be written.
        QDir().mkpath(QFileInfo(AppDatabase::databasesFolder()).absolutePath());
        // Opening would fail if the folder were already there, so this relies on nothing having
        // created it earlier in the test.
        QFile blocker(AppDatabase::databasesFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        int notified = 0;
        AppMode::instance().addListener([&] { ++notified; });

        // The failed write must not hold back the switch: the mode changes in memory and listeners
        // hear of it once.
        await(AppMode::instance().activerProduction());

        QCOMPARE(AppMode::instance().mode(), AppModeValue::production);
        QCOMPARE(notified, 1);
    }

    void valueTextForm()
    {
        QCOMPARE(appModeValueText(AppModeValue::demo), QStringLiteral("AppModeValue.demo"));
        QCOMPARE(appModeValueText(AppModeValue::production), QStringLiteral("AppModeValue.production"));
    }

    void serverAddressMustBeHttpsOrLoopback_data()
    {
        QTest::addColumn<QString>("setting");
        // An empty base address means that the setting was refused. Plain http passes only for
        // this machine itself, under each of its three spellings, and the port is kept.
        QTest::addColumn<QString>("baseUrl");
        // The trailing slash is dropped, so a path starting with a slash can be appended without
        // doubling it.
        QTest::newRow("https with trailing slash") << "https://api.example.org/" << "https://api.example.org";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8765" << "http://127.0.0.1:8765";
        QTest::newRow("http on localhost") << "http://localhost:8765" << "http://localhost:8765";
        QTest::newRow("http on ::1") << "http://[::1]:8765" << "http://[::1]:8765";
        QTest::newRow("http on the network") << "http://192.168.1.20:8765" << "";
        QTest::newRow("http on a host name") << "http://api.example.org" << "";
        QTest::newRow("another scheme") << "ftp://api.example.org" << "";
        QTest::newRow("not an address") << "api.example.org" << "";
    }

    void serverAddressMustBeHttpsOrLoopback()
    {
        QFETCH(QString, setting);
        QFETCH(QString, baseUrl);
        // The rows share one process, so they can all pass only if the variable is looked at anew
        // for each.
        qputenv("DORVEL_SERVER_URL", setting.toUtf8());
        QCOMPARE(ServerSettings::baseUrl(), baseUrl);
    }

    void buildTimeDefaultIsHttps()
    {
        // A variable inherited from the shell would otherwise decide the result, since init does
        // not clear it.
        qunsetenv("DORVEL_SERVER_URL");
        QVERIFY(ServerSettings::baseUrl().startsWith(QLatin1String("https://")));
    }
};

// This main creates no GUI application, so the tests need no display. The moc file is included
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAppMode)
#include "test_app_mode.moc"
