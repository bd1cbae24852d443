#include "dev_server/local_test_server.h"
#include "main/ui_wait.h"
#include "support/child_error_log.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

enum class Program { application, server };

QStringList databaseFilesIn(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
}

bool portAnswers(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return probe.waitForConnected(50);
}

// A program started with its store in a temporary folder, its stop signals as a terminal leaves
// them, or with SIGHUP ignored as nohup starts it.
struct Started {
    QString folder;
    QString name;
};

Started start(Program program, const QTemporaryDir& root, QProcess& process, bool hangUpIgnored)
{
    // Set in the child before it runs the program: whatever this test was started with (SIGHUP
    // ignored itself, say), the program meets only what the case asks.
    process.setChildProcessModifier([hangUpIgnored] {
        for (const int signal : {SIGTERM, SIGINT})
            std::signal(signal, SIG_DFL);
        std::signal(SIGHUP, hangUpIgnored ? SIG_IGN : SIG_DFL);
    });
    if (program == Program::application) {
        QDir(root.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("DORVEL_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
        // Ended during its start-up, the application leaves the start-up's coroutines waiting,
        // and a process end frees no waiting coroutine: under the sanitizers their frames would
        // count as leaks. Every other report still fails the test below.
        if (const QString options = environment.value(QStringLiteral("ASAN_OPTIONS")); !options.isEmpty())
            environment.insert(QStringLiteral("ASAN_OPTIONS"), options + QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.start(QStringLiteral(DORVEL_LAUNCHER), {});
        return {root.filePath(QStringLiteral("var/dorvel/databases")), QStringLiteral("dorvel.db")};
    }
    const Started started{root.filePath(QStringLiteral("server")), QStringLiteral("dev_server.db")};
    const int port = LocalTestServer::portForAServer();
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral(DORVEL_DEV_SERVER),
                  {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), QDir(started.folder).filePath(started.name)});
    if (process.waitForStarted(hungWaitMs()))
        waitUntil([port] { return portAnswers(port); });
    return started;
}

// Started, its store open: its journal stands beside it.
bool storeOpened(QProcess& process, const Started& started)
{
    const QString journal = QDir(started.folder).filePath(started.name + QStringLiteral("-wal"));
    return process.waitForStarted(hungWaitMs()) && waitUntil([&] { return QFileInfo::exists(journal); });
}

} // namespace

Q_DECLARE_METATYPE(Program)

// Ended by a signal (the desktop logging out, a terminal's Ctrl+C, a terminal closed, a script
// stopped), the application and the development server close their store as a closed window
// does: the journal is folded back and a single database file is left.
class TestCleanEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endedBySignalLeavesOneDatabaseFile_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<int>("stopSignal");
        QTest::addRow("application, SIGTERM") << Program::application << SIGTERM;
        QTest::addRow("application, SIGINT") << Program::application << SIGINT;
        QTest::addRow("application, SIGHUP") << Program::application << SIGHUP;
        QTest::addRow("development server, SIGTERM") << Program::server << SIGTERM;
        QTest::addRow("development server, SIGINT") << Program::server << SIGINT;
        QTest::addRow("development server, SIGHUP") << Program::server << SIGHUP;
    }

    void endedBySignalLeavesOneDatabaseFile()
    {
        QFETCH(Program, program);
        QFETCH(int, stopSignal);
        QTemporaryDir root;
        QProcess process;
        const Started started = start(program, root, process, false);
        QVERIFY(storeOpened(process, started));
        endsCleanlyOn(stopSignal, process, started);
    }

    // Started under nohup, which ignores SIGHUP as a shell's convention asks, a program is not
    // ended by its terminal closing: it runs on, and SIGTERM still ends it cleanly.
    void aHangUpIgnoredAtStartStaysIgnored_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addRow("application") << Program::application;
        QTest::addRow("development server") << Program::server;
    }

    void aHangUpIgnoredAtStartStaysIgnored()
    {
        QFETCH(Program, program);
        QTemporaryDir root;
        QProcess process;
        const Started started = start(program, root, process, true);
        QVERIFY(storeOpened(process, started));
        ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
        // Taken, it ends the program within a few milliseconds; ignored, the signal is dropped
        // as it is sent. A program still running well after it kept it ignored.
        QVERIFY2(!process.waitForFinished(1000), "ended by a SIGHUP ignored at its start");
        endsCleanlyOn(SIGTERM, process, started);
    }

private:
    static void endsCleanlyOn(int stopSignal, QProcess& process, const Started& started)
    {
        ::kill(static_cast<pid_t>(process.processId()), stopSignal);
        QVERIFY(process.waitForFinished(hungWaitMs()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(databaseFilesIn(started.folder, started.name), QStringList{started.name});
        // Nothing ran an event loop before the application existed, and no sanitizer spoke.
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("QEventLoop: Cannot be used without QApplication")), qPrintable(errors));
        for (const QString& line : errors.split(QLatin1Char('\n')))
            QVERIFY2(!ChildErrorLog::startsAReport(line), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestCleanEnd)
#include "test_clean_end.moc"
