#include "main/application_start.h"
#include "main/error_page.h"
#include "main/instance_lock.h"
#include "main/my_app.h"
#include "main/startup_gate.h"
#include "main/ui_wait.h"
#include "store/app_database.h"
#include "support/test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The store's opening ends with the layout's stamp in the file's header: once another reader
// sees it, the instance has nothing more to write on its own.
bool storeIsStamped(const QString& path)
{
    qint64 stamp = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            stamp = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return stamp != 0;
}

// The application itself, started in the test's working folder, with no server to reach.
std::unique_ptr<QProcess> startInstance(const TestEnvironment& env)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), env.root());
    environment.insert(QStringLiteral("DORVEL_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(env.root());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(DORVEL_LAUNCHER), {});
    return process;
}

} // namespace

class TestInstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // A second start in a folder that a running instance holds says so and leaves the store
    // alone; once that instance is killed, its lock no longer blocks a start.
    void secondInstanceStopsAndACrashedOneDoesNotBlock()
    {
        TestEnvironment env;
        const QString folder = AppDatabase::databasesFolder();
        std::unique_ptr<QProcess> first = startInstance(env);
        QVERIFY(first->waitForStarted(hungWaitMs()));
        QVERIFY(waitUntil([&] { return storeIsStamped(AppDatabase::databasePath()); }));
        QVERIFY(QFileInfo::exists(InstanceLock::pathIn(folder)));
        const QByteArray before = digestOf(AppDatabase::databasePath());
        const QDateTime modified = QFileInfo(AppDatabase::databasePath()).lastModified();

        {
            InstanceLock lock(folder);
            std::unique_ptr<QWidget> home(await(ApplicationStart::homePage(lock)));
            auto* page = qobject_cast<ErrorPage*>(home.get());
            QVERIFY(page);
            QCOMPARE(page->explanation(), ErrorPage::kAlreadyOpenText);
            QCOMPARE(page->path(), QDir::toNativeSeparators(QDir::currentPath()));
        }
        QCOMPARE(digestOf(AppDatabase::databasePath()), before);
        QCOMPARE(QFileInfo(AppDatabase::databasePath()).lastModified(), modified);
        QVERIFY(first->state() == QProcess::Running);

        first->kill();
        QVERIFY(first->waitForFinished(hungWaitMs()));
        QVERIFY(QFileInfo::exists(InstanceLock::pathIn(folder)));
        InstanceLock lock(folder);
        std::unique_ptr<QWidget> home(await(ApplicationStart::homePage(lock)));
        QVERIFY(qobject_cast<StartupGate*>(home.get()));

    }
};

QTEST_MAIN(TestInstanceLock)
#include "test_instance_lock.moc"
