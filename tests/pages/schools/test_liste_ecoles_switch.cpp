#include "config/app_mode.h"
#include "main/my_app.h"
#include "main/startup_gate.h"
#include "main/ui_wait.h"
#include "pages/start/identification_page.h"
#include "platform/ui/navigator.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

// The switch to production ends the process, so it runs in a child process on a working folder
// of its own; the next start then runs here on the same folder.
class TestListeEcolesSwitch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;

    static QString probePath()
    {
        return QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("../tools/production_switch_probe/dorvel_production_switch_probe"));
    }

    // The demonstration store holds a user and a school, so that its copy can be told from a new one.
    void prepareDemoStore()
    {
        AppDatabase& store = AppDatabase::instance();
        await(store.initialize());
        auto db = await(store.database());
        await(db->insert(QStringLiteral("dorvel_utilisateur"),
                         SqlRow{{"uuid", "u-moi"}, {"id", 1}, {"nom", "Moi"}, {"telephone", "0612345678"}, {"type_utilisateur", 1}}));
        await(db->insert(QStringLiteral("dorvel_ecole"), SqlRow{{"uuid", "e-a"}, {"id", 1}, {"nom", "Athénée"}}));
        await(store.fermerEtRenommer());
        // Put back under the live name: the child process must find the store it will rename.
        const QDir folder(AppDatabase::databasesFolder());
        const QStringList copies = folder.entryList({QStringLiteral("dorvel_demo_*.db")});
        QCOMPARE(copies.size(), 1);
        QVERIFY(QFile::rename(folder.filePath(copies.first()), AppDatabase::databasePath()));
    }

    static qint64 countOf(const QString& table)
    {
        auto db = await(AppDatabase::instance().database());
        const SqlRows rows = await(db->query(QStringLiteral("SELECT COUNT(*) AS c FROM ") + table));
        return rows.first().integer(QStringLiteral("c")).value_or(-1);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        SyncService::instance().resetForTests();
    }

    void cleanup()
    {
        env.reset();
    }

    void switchEndsTheProcessAndTheNextStartIsNew()
    {
        QVERIFY2(QFile::exists(probePath()), qPrintable(probePath() + " is not built"));
        prepareDemoStore();
        // Slow answers keep the first background cycle running while the switch is confirmed.
        env->server().setFallback([](const LocalTestServer::Request&) {
            LocalTestServer::Answer answer;
            answer.status = 404;
            answer.body = R"({"detail":"Not Found"})";
            answer.delay = 300ms;
            return answer;
        });

        QProcess probe;
        probe.setWorkingDirectory(env->root());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start(probePath(), {});
        QVERIFY(probe.waitForFinished(hungWaitMs()));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY(!env->server().requests().isEmpty());

        QFile flag(AppMode::flagFilePath());
        QVERIFY(flag.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(flag.readAll()).trimmed(), QStringLiteral("production"));
        const QDir folder(AppDatabase::databasesFolder());
        const QStringList copies = folder.entryList({QStringLiteral("dorvel_demo_*.db")});
        QCOMPARE(copies.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^dorvel_demo_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.db$"))
                    .match(copies.first())
                    .hasMatch());
        QVERIFY(!QFile::exists(AppDatabase::databasePath()));
        // Out of the way of the closing copy at the end of the test, which may fall in the same second.
        QVERIFY(QFile::rename(folder.filePath(copies.first()), folder.filePath(QStringLiteral("copie_verifiee.db"))));

        // The next start: production mode, a new empty store, and the identification page.
        env->server().setFallback({});
        await(AppMode::instance().initialize());
        QCOMPARE(AppMode::instance().mode(), AppModeValue::production);
        await(AppDatabase::instance().initialize());
        QCOMPARE(countOf(QStringLiteral("dorvel_utilisateur")), 0);
        QCOMPARE(countOf(QStringLiteral("dorvel_ecole")), 0);
        StartupGate::Options options;
        options.minimumSplash = 0ms;
        auto root = std::make_unique<MyApp>(new StartupGate(AppDatabase::instance(), options));
        root->show();
        auto* gate = qobject_cast<StartupGate*>(root->navigator()->top());
        QVERIFY(gate);
        const bool identification =
            waitUntil([&] { return qobject_cast<IdentificationPage*>(gate->currentPage()) != nullptr; });
        const QString shown = gate->currentPage() ? gate->currentPage()->metaObject()->className() : QStringLiteral("none");
        root.reset();
        runFor(300);
        QVERIFY2(identification, qPrintable(shown));
    }
};

QTEST_MAIN(TestListeEcolesSwitch)
#include "test_liste_ecoles_switch.moc"
