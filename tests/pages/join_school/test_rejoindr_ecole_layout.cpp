/*
 * Walks the join wizard once per window width, from the empty school search to the summary, and
 * measures the page at each stop. The searches are answered by canned JSON that init registers on
 * the test server, so init has to run before the page is shown. everyStep picks the first school,
 * the parent role and the first pupil, calling capture between the moves. The walk ends at the
 * summary without submitting, so no answer is registered for a join request.
 */
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "pages/join_school/bottom_bar.h"
#include "pages/join_school/pupil_step.h"
#include "pages/join_school/rejoindr_ecole_page.h"
#include "pages/join_school/result_line.h"
#include "pages/join_school/role_step.h"
#include "pages/join_school/school_step.h"
#include "platform/ui/navigator.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/server_test_environment.h"
#include "widgets/capped_top_center.h"
#include "widgets/responsive_scaffold.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// At every width the wizard's content is capped at 1100 pixels and its action bar stays at
// the bottom of the window. With DORVEL_SCREENSHOTS set to a folder, each step is saved there.
class TestRejoindrEcoleLayout : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;

    // Checks the bar and the content width on the step now shown, and saves a picture if a folder
    // is set. A failed check here returns from capture only, so everyStep goes on to its next
    // line.
    void capture(RejoindrEcolePage* page, const QString& name)
    {
        runFor(300);  // the cross-fade ends
        const QString folder = Screenshots::folder();
        if (!folder.isEmpty())
            root->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        QWidget* bar = page->bottomBar();
        // The point just below the bar's bottom edge, in window coordinates, must equal the window
        // height: with a window 780 high, a bar 60 high has to start at y = 720.
        QCOMPARE(bar->mapTo(root.get(), QPoint(0, bar->height())).y(), root->height());
        QVERIFY(page->scaffold()->content()->child()->width() <= 1100);
    }

    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Waits for the end of loading, then runs the event loop a little longer, before the caller
    // looks for result lines.
    void search(JoinWizardSearchStep* view, const QString& text)
    {
        view->field()->setText(text);
        QTest::keyClick(view->field(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !view->chargement(); }));
        runFor(20);
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        await(AppDatabase::instance().initialize());
        env->server().answerJson("GET", "/demo/dorvel/ecole/search", 200, R"({"status": "ok", "data": [
            {"uuid": "e-1", "id": 1, "sync": 3, "nom": "Institut Mwanga", "sigle": "IM", "adresse": "Avenue Kasa-Vubu 12"},
            {"uuid": "e-2", "id": 2, "sync": 4, "nom": "Complexe scolaire La Lumière", "sigle": "CSL", "adresse": "Gombe"}]})");
        env->server().answerJson("GET", "/demo/dorvel/eleve/search", 200, R"({"status": "ok", "data": [
            {"uuid": "p-1", "nom": "Kabila", "postnom": "Mbuyi", "prenom": "Anne", "classe": "6e primaire"},
            {"uuid": "p-2", "nom": "Kabila", "postnom": "Tshala", "prenom": "Paul", "classe": "4e primaire"}]})");
    }

    // The window goes first, so the page is destroyed while the server environment it talks to
    // still exists.
    void cleanup()
    {
        root.reset();
        env.reset();
    }

    void everyStep_data()
    {
        Screenshots::addWidths({{"narrow", 640}, {"wide", 1400}});
    }

    void everyStep()
    {
        QFETCH(int, width);
        // The row's tag begins each picture name, which keeps one width from overwriting the
        // pictures of another.
        const QString size = QString::fromLatin1(QTest::currentDataTag());
        root = std::make_unique<MyApp>(new QWidget);
        root->resize(width, 780);
        root->show();
        auto* page = new RejoindrEcolePage;
        root->navigator()->push(page);
        QVERIFY(QTest::qWaitForWindowExposed(root.get(), hungWaitMs()));
        capture(page, size + QStringLiteral("-0-idle"));

        auto* schools = qobject_cast<JoinWizardSchoolStep*>(page->currentStepView());
        search(schools, QStringLiteral("institut"));
        click(schools->findChildren<JoinWizardResultLine*>().first());
        capture(page, size + QStringLiteral("-0-results"));
        click(page->bottomBar()->suivantButton());

        runFor(50);
        auto* roles = qobject_cast<JoinWizardRoleStep*>(page->currentStepView());
        // The parent role is the one that leads to the pupil step.
        click(roles->lineOf(RoleUtilisateur::parent));
        capture(page, size + QStringLiteral("-1-role"));
        click(page->bottomBar()->suivantButton());

        runFor(50);
        auto* pupils = qobject_cast<JoinWizardPupilStep*>(page->currentStepView());
        search(pupils, QStringLiteral("Kabila"));
        click(pupils->findChildren<JoinWizardResultLine*>().first());
        capture(page, size + QStringLiteral("-2-pupils"));
        click(page->bottomBar()->suivantButton());

        capture(page, size + QStringLiteral("-3-summary"));
    }
};

QTEST_MAIN(TestRejoindrEcoleLayout)
#include "test_rejoindr_ecole_layout.moc"
