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
        QString folder;
        QString name;
        if (program == Program::application) {
            folder = root.filePath(QStringLiteral("var/dorvel/databases"));
            name = QStringLiteral("dorvel.db");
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
        } else {
            folder = root.filePath(QStringLiteral("server"));
            name = QStringLiteral("dev_server.db");
            const int port = LocalTestServer::portForAServer();
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(QStringLiteral(DORVEL_DEV_SERVER),
                          {QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"),
                           QDir(folder).filePath(name)});
            QVERIFY(process.waitForStarted(hungWaitMs()));
            QVERIFY(waitUntil([port] { return portAnswers(port); }));
        }
        QVERIFY(process.waitForStarted(hungWaitMs()));
        // The store is open: its journal stands beside it.
        const QString journal = QDir(folder).filePath(name + QStringLiteral("-wal"));
        QVERIFY(waitUntil([&] { return QFileInfo::exists(journal); }));

        ::kill(static_cast<pid_t>(process.processId()), stopSignal);
        QVERIFY(process.waitForFinished(hungWaitMs()));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(databaseFilesIn(folder, name), QStringList{name});
        // Nothing ran an event loop before the application existed, and no sanitizer spoke.
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("QEventLoop: Cannot be used without QApplication")), qPrintable(errors));
        for (const QString& line : errors.split(QLatin1Char('\n')))
            QVERIFY2(!ChildErrorLog::startsAReport(line), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestCleanEnd)
#include "test_clean_end.moc"
