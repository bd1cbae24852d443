#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/schools/dashboard.h"
#include "pages/schools/ecole_card.h"
#include "pages/schools/liste_ecoles_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "services/api_client.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/stdout_capture.h"
#include "support/store_sql.h"

#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using StoreSql::query;
using namespace std::chrono_literals;

namespace {

const QString kDone = QStringLiteral("Synchronisation terminée.");
const QString kFailed = QStringLiteral("Synchronisation impossible (pas de connexion ou déjà en cours).");

qint64 syncOf(const QString& table, const QString& uuid)
{
    return query(QStringLiteral("SELECT sync FROM %1 WHERE uuid = ?").arg(table), {uuid}).first().integer("sync").value_or(0);
}

} // namespace

// What a cycle gets done and what the screens say of it, against the development server
// process with one store per user: a user who started offline (no token) and a server that
// stops while the application runs.
class TestCycleOutcome : public InstallationsTest {
    Q_OBJECT

private:
    Installation school;
    Installation member;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;

    // The request the join wizard keeps when it could not send it: the next cycle sends it.
    QString keepJoinRequest(const QString& ecole)
    {
        if (!InstallationsTest::keepJoinRequest(member, ecole, QStringLiteral("CSSE"), QStringLiteral("Caissier")))
            return QString();
        return firstText("SELECT uuid FROM dorvel_affectation WHERE utilisateur_uuid = ? AND ecole_uuid = ?",
                         {member.userUuid, ecole});
    }

    // Clicks a "Synchroniser" and answers the message the screen shows for it.
    QString messageAfterClicking(QAbstractButton* button)
    {
        messages.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        if (!waitUntil([&] { return !messages.isEmpty() && !SyncService::instance().isSyncRunning(); }))
            return QStringLiteral("<aucun message>");
        return messages.last().text;
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(school, QStringLiteral("ecole"));
        prepare(member, QStringLiteral("caisse"));
    }

    void cleanup()
    {
        root.reset();
        waitUntil([] { return !SyncService::instance().isSyncRunning(); });
        SyncService::instance().resetForTests();
        stopServer();
    }

    void pendingRequestReachesTheSchoolInOneCycle_data()
    {
        QTest::addColumn<bool>("staleToken");
        // The start-up refresh failed (offline then): no token at all.
        QTest::newRow("no token") << false;
        // A token the server no longer knows (a server restored from a copy).
        QTest::newRow("token the server forgot") << true;
    }

    void pendingRequestReachesTheSchoolInOneCycle()
    {
        QFETCH(bool, staleToken);
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool();
        QVERIFY(cycle());
        QVERIFY(registerUser(member, QStringLiteral("Caissière Tshala"), QStringLiteral("+243830000003")) && cycle());
        const QString request = keepJoinRequest(ecole);
        QVERIFY(!request.isEmpty());
        QCOMPARE(syncOf(QStringLiteral("dorvel_affectation"), request), 0);
        if (staleToken)
            ApiClient::instance().token = QStringLiteral("jeton-oublie-par-le-serveur");
        else
            ApiClient::instance().token.reset();

        QVERIFY(cycle());
        QVERIFY(syncOf(QStringLiteral("dorvel_affectation"), request) > 0);
        QVERIFY(ApiClient::instance().token && ApiClient::instance().token != QStringLiteral("jeton-oublie-par-le-serveur"));

        // The administrator's next cycle lists the request, waiting for approval.
        use(school);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_affectation WHERE uuid = ? AND utilisateur_uuid = ? "
                         "AND (date_affectation IS NULL OR date_affectation = '')",
                         {request, member.userUuid}),
                 1);
    }

    // The first "Synchroniser" after creating a school sends the school, its sections, its rooms
    // and the creator's assignment, and asks nothing yet of a school the server does not know:
    // it is complete. The next cycle pulls the school.
    void firstSynchroniserAfterCreatingASchoolIsComplete()
    {
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")));
        auto* home = new ListeEcolesPage;
        showRoot(root, home, {1280, 800}, messages);
        QVERIFY(waitUntil([&] { return !home->isLoading() && !SyncService::instance().isSyncRunning(); }));
        const QString ecole = createSchool();

        QCOMPARE(messageAfterClicking(home->syncButton()), kDone);

        const QVariantList theSchool{ecole};
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_ecole WHERE uuid = ? AND sync > 0", theSchool), 1);
        for (const char* table : {"dorvel_section_ecole", "dorvel_salle", "dorvel_affectation"}) {
            const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ecole_uuid = ?").arg(QLatin1String(table));
            QVERIFY2(countOf(rows, theSchool) > 0, table);
            QVERIFY2(countOf(rows + QStringLiteral(" AND sync <= 0"), theSchool) == 0, table);
        }
        const JsonResponse found = await(ApiClient::instance().get(QStringLiteral("/ecole/search?query=CSSE")));
        QCOMPARE(dataOf(found).size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dataOf(found)[0].value("uuid", std::string())), ecole);
        QCOMPARE(messageAfterClicking(home->syncButton()), kDone);
    }

    // A new user with no school has nothing to pull nor push: "Synchroniser" still says whether
    // the server was there.
    void synchroniserWithNothingToExchangeSaysWhetherTheServerWasReached()
    {
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        auto* home = new ListeEcolesPage;
        showRoot(root, home, {1280, 800}, messages);
        QVERIFY(waitUntil([&] { return !home->isLoading() && !SyncService::instance().isSyncRunning(); }));

        server->stop();
        QCOMPARE(messageAfterClicking(home->syncButton()), kFailed);
        QVERIFY(server->start());
        QCOMPARE(messageAfterClicking(home->syncButton()), kDone);
    }

    // "Synchroniser" on the schools home and on the school page's panel, with the server stopped
    // then started again.
    void synchroniserSaysWhetherTheServerWasReached()
    {
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        createSchool();
        QVERIFY(cycle());

        auto* home = new ListeEcolesPage;
        showRoot(root, home, {1280, 800}, messages);
        QVERIFY(waitUntil([&] { return !home->isLoading() && !SyncService::instance().isSyncRunning(); }));
        // The home draws its list again after each cycle.
        const auto dashboard = [home] { return qobject_cast<SchoolsDashboard*>(home->body()); };
        QVERIFY(dashboard() && dashboard()->cards().size() == 1);

        server->stop();
        QString said;
        QString logged;
        {
            StdoutCapture log;
            said = messageAfterClicking(dashboard()->header()->syncButton());
            logged = log.text();
        }
        QCOMPARE(said, kFailed);
        QVERIFY(logged.contains(QStringLiteral("Synchronisation impossible : aucune requête n'a atteint le serveur.")));
        QCOMPARE(messages.last().background->name(), QStringLiteral("#f57c00"));
        QCOMPARE(messageAfterClicking(home->syncButton()), kFailed);

        QVERIFY(waitUntil([&] { return !home->isLoading() && dashboard() && dashboard()->cards().size() == 1; }));
        QTest::mouseClick(dashboard()->cards().first(), Qt::LeftButton, {}, QPoint(40, 250));
        QVERIFY(waitUntil([&] { return qobject_cast<EcoleDetailPage*>(root->navigator()->top()); }));
        auto* page = qobject_cast<EcoleDetailPage*>(root->navigator()->top());
        QVERIFY(waitUntil([&] { return page->panel() && !page->chargementFiltres(); }));
        QCOMPARE(messageAfterClicking(page->panel()->syncButton()), kFailed);

        QVERIFY(server->start());
        QVERIFY(waitUntil([&] { return page->panel() && page->panel()->syncButton()->isEnabled(); }));
        QCOMPARE(messageAfterClicking(page->panel()->syncButton()), kDone);
    }
};

QTEST_MAIN(TestCycleOutcome)
#include "test_cycle_outcome.moc"
