/*
 * Plays the join wizard through real clicks and keys, against a local test server and the local
 * store, then compares what was requested, what was stored and which snack bars appeared. A test
 * usually seeds the store, registers its answers and calls showPage, in that order, then moves
 * with the choose helpers, next, back and submit. The window, the page pointer and the message
 * list are members shared by the helpers, and init and cleanup renew the environment around each
 * test and each data row. Submitting reads the user and the roles from the store, which is why
 * seeding comes before it.
 */
#include "main/keys_left_on_the_page.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/join_school/bottom_bar.h"
#include "pages/join_school/pupil_step.h"
#include "pages/join_school/rejoindr_ecole_page.h"
#include "pages/join_school/result_line.h"
#include "pages/join_school/role_step.h"
#include "pages/join_school/school_step.h"
#include "pages/join_school/stepper.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "services/json.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"
#include "support/store_sql.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kEcoleSearch = QStringLiteral("/demo/dorvel/ecole/search");
const QString kEleveSearch = QStringLiteral("/demo/dorvel/eleve/search");
const QString kAffectation = QStringLiteral("/demo/dorvel/affectation");

// Three entries, but the middle one is a string: the parent test expects two results, so an entry
// that is not an object must be passed over without losing its neighbours.
const QByteArray kEcoles = R"({"status": "ok", "data": [
    {"uuid": "e-mwanga", "id": 7, "sync": 41, "nom": "Institut Mwanga", "sigle": "IM", "adresse": "Av. Kasa-Vubu 3",
     "devise": "Savoir", "chemin_photo": null},
    "not an object",
    {"uuid": "e-lumiere", "id": 8, "sync": 42, "nom": "Lycée Lumière", "sigle": "L", "adresse": "Gombe"}]})";

// Each pupil has a different shape: the class under "classe", the class under "classe_nom", then
// an empty surname with neither postnom nor class. The last one must still give a line, titled
// "Zoé" with the badge "?".
const QByteArray kEleves = R"({"status": "ok", "data": [
    {"uuid": "el-1", "nom": "Kabila", "postnom": "Mbuyi", "prenom": "Anne", "classe": "6e A"},
    {"uuid": "el-2", "nom": "Tshala", "postnom": "Ngoy", "prenom": "Paul", "classe_nom": "4e B"},
    {"uuid": "el-3", "nom": "", "prenom": "Zoé"}]})";

Json parsed(const QByteArray& body)
{
    return Json::parse(body.toStdString());
}

} // namespace

class TestRejoindrEcolePage : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window would go before the environment even
    // without cleanup.
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    // Becomes null by itself when the page is deleted, which lets pagePopped ask about a page that
    // may already be gone.
    QPointer<RejoindrEcolePage> page;
    QList<SnackBarMessage> messages;

    // Pushes the page over a blank widget, so the navigator has something beneath it when the
    // wizard closes. The QVERIFY leaves only this helper when it fails, not the calling test.
    void showPage(int width = 800)
    {
        showRoot(root, new QWidget, {width, 760}, messages);
        page = new RejoindrEcolePage;
        root->navigator()->push(page);
        QVERIFY(QTest::qWaitForWindowExposed(root.get(), hungWaitMs()));
    }

    // Writes the local user and one row for each role. Ids count from 1 and the uuid is "d-" plus
    // the lower-case name, so "Parent" becomes id 1 and uuid "d-parent", the value later expected
    // in the request. "Préfet" is not among the defaults.
    void seedStore(const QStringList& roles = {"Parent", "Tuteur", "Enseignant"})
    {
        StoreSql::execute("INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, telephone, type_utilisateur) "
                          "VALUES ('u-local', 1, 5, 'Kasongo', '0812345678', 1)");
        int id = 1;
        for (const QString& role : roles) {
            StoreSql::execute("INSERT INTO dorvel_droit (uuid, id, sync, nom) VALUES (?, ?, 1, ?)",
                              {QStringLiteral("d-") + role.toLower(), id, role});
            ++id;
        }
    }

    // Waits until the current step is of the asked type, since a step may not be in place right
    // after a click. The lambda stores each cast in view, so a timeout returns null; callers that
    // use the result at once depend on the step having arrived.
    template <typename View>
    View* stepView()
    {
        View* view = nullptr;
        waitUntil([&] { return (view = qobject_cast<View*>(page->currentStepView())) != nullptr; });
        return view;
    }

    // The search goes through the whole widget tree and also returns hidden lines, so clickLine
    // checks visibility itself.
    QList<JoinWizardResultLine*> lines(QWidget* view)
    {
        return view->findChildren<JoinWizardResultLine*>();
    }

    // Submits the text with Return rather than the button. The wait is for loading to end, not for
    // a result: refused and blank searches pass through here too, and their tests check the
    // outcome afterwards.
    void search(JoinWizardSearchStep* view, const QString& text)
    {
        view->field()->setText(text);
        QTest::keyClick(view->field(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !view->chargement(); }));
        runFor(5);
    }

    // Clicks the first visible line with exactly this title and stops. If there is none the test
    // is marked as failed, but only this helper returns and the caller's next lines still run.
    void clickLine(QWidget* view, const QString& title)
    {
        for (JoinWizardResultLine* line : lines(view)) {
            if (line->title() == title && line->isVisible()) {
                QTest::mouseClick(line, Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no line ") + title));
    }

    // The text typed is the same whichever school is wanted, because the canned answer lists both.
    // Its outer spaces are deliberate: the parent test expects the query to arrive as
    // "Institut+Mwanga", while the tutor test expects the field to keep the spaces.
    void chooseSchool(const QString& nom = QStringLiteral("Institut Mwanga"))
    {
        auto* view = stepView<JoinWizardSchoolStep>();
        QVERIFY(view);
        search(view, QStringLiteral("  Institut Mwanga "));
        clickLine(view, nom);
    }

    void chooseRole(RoleUtilisateur role)
    {
        auto* view = stepView<JoinWizardRoleStep>();
        QVERIFY(view);
        QTest::mouseClick(view->lineOf(role), Qt::LeftButton);
    }

    // Tests also call this when the step may not be left, then check that etape has not moved.
    void next() { QTest::mouseClick(page->bottomBar()->suivantButton(), Qt::LeftButton); }
    void back() { QTest::mouseClick(page->bottomBar()->precedentButton(), Qt::LeftButton); }
    void submit() { QTest::mouseClick(page->bottomBar()->soumettreButton(), Qt::LeftButton); }

    // The first school found, the teacher's role, then "Soumettre" at the summary.
    void submitAsTeacher()
    {
        chooseSchool();
        next();
        chooseRole(RoleUtilisateur::enseignant);
        next();
        submit();
    }

    // A closed page may be already deleted or merely off the navigator, and either counts. The
    // null test comes first so that isPushed is asked only about a living page.
    bool pagePopped() { return waitUntil([&] { return page.isNull() || !root->navigator()->isPushed(page); }); }

    // The order by id gives the row indexes used in the tests a fixed meaning.
    SqlRows assignments()
    {
        return StoreSql::query("SELECT uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, code "
                               "FROM dorvel_affectation ORDER BY id");
    }

private Q_SLOTS:
    // The toolkit as the application configures it: its keys and its focus.
    void initTestCase() { MyApp::configureToolkit(); }

    // Runs before each test and each data row. The message list must be emptied because the test
    // object outlives a single test, and many checks read messages.first(). The two searches get
    // default answers here; refusedSearch and aJoinedSchoolIsNeverSentAsOurOwn register another
    // one for the same path.
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        await(AppDatabase::instance().initialize());
        messages.clear();
        env->server().answerJson("GET", kEcoleSearch, 200, kEcoles);
        env->server().answerJson("GET", kEleveSearch, 200, kEleves);
    }

    // The page may still have a request under way, so the window is destroyed before the server
    // environment.
    void cleanup()
    {
        root.reset();
        env.reset();
    }

    // The longest path: school, role, pupils, summary, one request, then the rows and the message.
    // Two pupils must travel as two objects in a single POST.
    void parentJoinsForTwoChildrenInOneRequest()
    {
        seedStore();
        // Echoes each uuid with its own stamp, counting from 901. The extra "sync": 1 is a decoy:
        // the rows must end with 901 and 902, so new_sync is the value that counts.
        env->server().handle("POST", kAffectation, [](const LocalTestServer::Request& request) {
            Json data = Json::array();
            int stamp = 900;
            const Json sent = Json::parse(request.body.toStdString());
            for (const Json& object : sent["affectations"])
                data.push_back({{"uuid", object["uuid"]}, {"new_sync", ++stamp}, {"sync", 1}});
            LocalTestServer::Answer answer;
            answer.body = QByteArray::fromStdString(Json{{"data", data}}.dump());
            return answer;
        });
        showPage();

        // At the first step there is nothing to go back to, and "Suivant" stays grey until a
        // school is chosen.
        QVERIFY(!page->bottomBar()->precedentButton()->isVisible());
        QVERIFY(!page->bottomBar()->suivantButton()->isEnabled());
        chooseSchool();
        const auto schoolSearches = env->server().requestsTo(kEcoleSearch);
        QCOMPARE(schoolSearches.size(), 1);
        QCOMPARE(schoolSearches.first().query, QStringLiteral("query=Institut+Mwanga"));
        QCOMPARE(stepView<JoinWizardSchoolStep>()->resultats().size(), 2);
        QCOMPARE(page->ecoleSelectionnee()->uuid, QStringLiteral("e-mwanga"));
        QVERIFY(page->bottomBar()->suivantButton()->isEnabled());
        next();

        // Choosing the parent role adds "Élève" to the stepper, which makes four labels; the tutor
        // test gets three.
        chooseRole(RoleUtilisateur::parent);
        QCOMPARE(page->stepper()->labels(), (QStringList{"École", "Rôle", "Élève", "Récap"}));
        next();
        QCOMPARE(page->etape(), 2);
        next();
        QCOMPARE(page->etape(), 2);  // no child chosen yet

        auto* pupils = stepView<JoinWizardPupilStep>();
        QVERIFY(pupils);
        // The leading space must disappear and the inner one become "+", and the query must also
        // name the school chosen two steps earlier.
        search(pupils, QStringLiteral(" Kabila Tshala"));
        const auto pupilSearches = env->server().requestsTo(kEleveSearch);
        QCOMPARE(pupilSearches.size(), 1);
        QCOMPARE(pupilSearches.first().query, QStringLiteral("ecole_uuid=e-mwanga&nom_eleve=Kabila+Tshala"));
        QCOMPARE(lines(pupils).size(), 3);
        QCOMPARE(lines(pupils).at(2)->badgeText(), QStringLiteral("?"));
        // The order of the taps matters for the rest of the test. Tshala is added, Zoé is added
        // and dropped, Kabila is added, which leaves el-2 then el-1, and the request and the rows
        // must keep that order.
        clickLine(pupils, QStringLiteral("Tshala Ngoy Paul"));
        clickLine(pupils, QStringLiteral("Zoé"));
        clickLine(pupils, QStringLiteral("Zoé"));  // a second tap drops the child again
        clickLine(pupils, QStringLiteral("Kabila Mbuyi Anne"));
        QCOMPARE(page->elevesSelectionnes().size(), 2);
        QCOMPARE(page->elevesSelectionnes().first().uuid, QStringLiteral("el-2"));

        // Ctrl+S does nothing before the summary.
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        // Gives a request sent by mistake the time to reach the server; without the pause the
        // empty list below would prove little.
        runFor(50);
        QVERIFY(env->server().requestsTo(kAffectation).isEmpty());

        next();
        QCOMPARE(page->etape(), 3);
        QCOMPARE(page->stepper()->position(), 3);
        QVERIFY(!page->bottomBar()->suivantButton()->isVisible());
        submit();
        QVERIFY(pagePopped());

        const auto posts = env->server().requestsTo(kAffectation);
        QCOMPARE(posts.size(), 1);
        const Json body = parsed(posts.first().body);
        QCOMPARE(body.size(), 1u);
        const Json& sent = body["affectations"];
        QCOMPARE(sent.size(), 2u);
        // Collects the keys in the order they were sent. The expected list is not alphabetical, so
        // the check also depends on Json keeping the order of the text it parsed.
        std::vector<std::string> keys;
        for (auto it = sent[0].begin(); it != sent[0].end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"uuid", "id", "sync", "utilisateur_uuid", "ecole_uuid", "droit_uuid",
                                                 "role", "code", "date_affectation", "date_revocation"}));
        // "code" carries the pupil's uuid, one object per pupil in the order of the taps. The sync
        // of 0 marks a row that has no server stamp yet.
        QVERIFY(sent[0]["code"] == Json("el-2"));
        QVERIFY(sent[1]["code"] == Json("el-1"));
        QVERIFY(sent[0]["role"] == Json("Parent"));
        QVERIFY(sent[0]["droit_uuid"] == Json("d-parent"));
        QVERIFY(sent[0]["utilisateur_uuid"] == Json("u-local"));
        QVERIFY(sent[0]["sync"] == Json(0));
        QVERIFY(sent[0]["date_affectation"].is_null());

        // Each stamp has to land on the row whose uuid it came with: el-2 was sent first and gets
        // 901, el-1 gets 902.
        const SqlRows rows = assignments();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).textOr("code"), QStringLiteral("el-2"));
        QCOMPARE(rows.at(0).integer("sync"), 901);
        QCOMPARE(rows.at(1).textOr("code"), QStringLiteral("el-1"));
        QCOMPARE(rows.at(1).integer("sync"), 902);
        QCOMPARE(rows.at(0).textOr("ecole_uuid"), QStringLiteral("e-mwanga"));
        // The chosen school came from the search and was not seeded, so joining must also write it
        // to the local store, once.
        QCOMPARE(StoreSql::query("SELECT nom FROM dorvel_ecole WHERE uuid = 'e-mwanga'").size(), 1);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text,
                 QStringLiteral("Demande envoyée pour \"Institut Mwanga\" — rôle : Parent — élèves : 2."));
        // The success message is a plain one, with neither the floating style nor the colour of
        // the refusal message.
        QVERIFY(!messages.first().floating);
        QVERIFY(!messages.first().background);
    }

    // A tutor has no pupil to choose, so the wizard goes from the role straight to the summary.
    // The test also goes back to the start and forward again, to see what each step remembers.
    void tutorJoinsWithoutChild()
    {
        seedStore();
        env->server().answerJson("POST", kAffectation, 201, R"({"status": "ok"})");
        showPage();
        chooseSchool(QStringLiteral("Lycée Lumière"));
        next();
        chooseRole(RoleUtilisateur::tuteur);
        next();
        // The step number and the stepper position differ here: the summary remains step 3, but
        // with the pupil step left out it is the third of three labels, at position 2.
        QCOMPARE(page->etape(), 3);
        QCOMPARE(page->stepper()->labels(), (QStringList{"École", "Rôle", "Récap"}));
        QCOMPARE(page->stepper()->position(), 2);
        // Going back must skip the pupil step too, from 3 directly to 1.
        back();
        QCOMPARE(page->etape(), 1);
        QCOMPARE(page->roleSelectionne(), RoleUtilisateur::tuteur);
        back();
        auto* schools = stepView<JoinWizardSchoolStep>();
        // The step comes back with its text but without its search, while the page still holds the
        // chosen school. "Suivant" is therefore enabled although no results are listed.
        QCOMPARE(schools->field()->text(), QStringLiteral("  Institut Mwanga "));
        QVERIFY(!schools->rechercheEffectuee());
        QVERIFY(page->bottomBar()->suivantButton()->isEnabled());
        next();
        next();

        // At the summary Ctrl+S does the work of "Soumettre"; the parent test checks that it does
        // nothing earlier.
        QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(pagePopped());
        const auto posts = env->server().requestsTo(kAffectation);
        QCOMPARE(posts.size(), 1);
        const Json sent = parsed(posts.first().body)["affectations"];
        QCOMPARE(sent.size(), 1u);
        // Without a pupil there is still one assignment, with a null code in the request and in
        // the stored row.
        QVERIFY(sent[0]["code"].is_null());
        QVERIFY(sent[0]["ecole_uuid"] == Json("e-lumiere"));
        const SqlRows rows = assignments();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value("code").isNull());
        QCOMPARE(rows.first().integer("sync"), 0);  // a 2xx answer without a data list stores no stamp
        QCOMPARE(messages.first().text, QStringLiteral("Demande envoyée pour \"Lycée Lumière\" — rôle : Tuteur."));
    }

    // "Suivant" pressed from the keyboard goes grey at the role step and gives way to "Soumettre"
    // at the recap: the keys stay in the wizard, never on the back arrow, and the next Return
    // neither leaves it nor drops the request.
    void keysStayInTheWizardWhenSuivantGoes_data()
    {
        QTest::addColumn<bool>("recap");
        QTest::newRow("greyed at the role step") << false;
        QTest::newRow("replaced at the recap") << true;
    }

    // The two rows differ in how far the wizard goes before Return is pressed on "Suivant": from
    // the school to the role (step 1), or from the tutor's role to the recap (step 3).
    void keysStayInTheWizardWhenSuivantGoes()
    {
        QFETCH(bool, recap);
        seedStore();
        showPage();
        // Keyboard focus is only given to widgets in the active window, so the test activates it
        // and waits before setting any focus.
        QApplication::setActiveWindow(root.get());
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));
        chooseSchool(QStringLiteral("Lycée Lumière"));
        if (recap) {
            next();
            chooseRole(RoleUtilisateur::tuteur);
        }
        QPushButton* suivant = page->bottomBar()->suivantButton();
        QVERIFY(suivant->isEnabled());
        suivant->setFocus(Qt::TabFocusReason);
        QTest::keyClick(suivant, Qt::Key_Return);
        QCOMPARE(page->etape(), recap ? 3 : 1);
        QVERIFY(recap ? !suivant->isVisible() : !suivant->isEnabled());
        // Lets focus changes that are queued behind the click settle before the keys are examined.
        runFor(50);
        // An empty string means success; otherwise the text returned becomes the failure message.
        // The step is compared once more afterwards, because the keys tried must not have moved
        // the wizard.
        const QString keys = keysLeftOnThePage(*root, page, page);
        QVERIFY2(keys.isEmpty(), qPrintable(keys));
        QCOMPARE(page->etape(), recap ? 3 : 1);
    }

    // Chosen pupils depend on the school and on the role. Taking another role empties them,
    // tapping the same role again keeps them, and tapping a school empties them even when it is
    // the one already chosen.
    void choicesEmptyTheChosenPupils()
    {
        seedStore();
        showPage();
        chooseSchool();
        next();
        chooseRole(RoleUtilisateur::parent);
        next();
        auto* pupils = stepView<JoinWizardPupilStep>();
        search(pupils, QStringLiteral("Kabila"));
        clickLine(pupils, QStringLiteral("Zoé"));
        back();
        chooseRole(RoleUtilisateur::enseignant);
        QVERIFY(page->elevesSelectionnes().isEmpty());
        chooseRole(RoleUtilisateur::parent);
        // The pupil step returns with its text, but the test searches again to have lines to tap.
        // The earlier choice is gone, so this tap on "Zoé" adds her instead of dropping her.
        next();
        pupils = stepView<JoinWizardPupilStep>();
        QCOMPARE(pupils->field()->text(), QStringLiteral("Kabila"));
        search(pupils, QStringLiteral("Kabila"));
        clickLine(pupils, QStringLiteral("Zoé"));
        back();
        // Same role as before, so the pupil chosen just above must survive.
        chooseRole(RoleUtilisateur::parent);
        QCOMPARE(page->elevesSelectionnes().size(), 1);
        back();
        chooseSchool();  // tapping the chosen school again keeps it but drops the children
        QCOMPARE(page->ecoleSelectionnee()->uuid, QStringLiteral("e-mwanga"));
        QVERIFY(page->elevesSelectionnes().isEmpty());
    }

    // Each row gives an answer that yields no school, with the error and the result message the
    // step must show. An empty erreur means that no error is expected; an empty resultMessage
    // means that the label is not checked.
    void refusedSearch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("erreur");
        QTest::addColumn<QString>("resultMessage");

        QTest::newRow("server error with reason") << 500 << QByteArray(R"({"message": "Base indisponible"})") << false
                                                  << "Erreur serveur (HTTP 500) — Base indisponible." << "";
        QTest::newRow("2xx not ok") << 200 << QByteArray(R"({"status": "error", "data": []})") << false
                                    << "Erreur serveur (HTTP 200)." << "Aucune école trouvée.";
        // Status 0 is what the step reports when no HTTP answer came at all; the server is not
        // asked in this row.
        QTest::newRow("no answer") << 0 << QByteArray() << true
                                   << "Erreur serveur (HTTP 0) — Impossible de joindre le serveur. Vérifiez votre connexion.."
                                   << "Aucune école trouvée.";
        QTest::newRow("id not a number") << 200 << QByteArray(R"({"status": "ok", "data": [{"uuid": "x", "id": "sept"}]})")
                                         << false << "Erreur réseau : type 'String' is not a subtype of type 'num?'"
                                         << "Aucune école trouvée.";
        // A "data" that is not a list counts as a successful search with nothing in it: no error,
        // only the message that no school was found.
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"status": "ok", "data": {"uuid": "x"}})") << false
                                         << "" << "Aucune école trouvée.";
    }

    void refusedSearch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreachable);
        QFETCH(QString, erreur);
        QFETCH(QString, resultMessage);
        // Points the application at a port where nothing listens, before the page exists, so the
        // search fails to connect instead of getting a refusal.
        if (unreachable)
            qputenv("DORVEL_SERVER_URL", QStringLiteral("http://127.0.0.1:%1").arg(LocalTestServer::closedPort()).toUtf8());
        else
            env->server().answerJson("GET", kEcoleSearch, status, body);
        seedStore();
        showPage();
        auto* view = stepView<JoinWizardSchoolStep>();
        search(view, QStringLiteral("Mwanga"));
        // erreur is optional, and its absence is compared as an empty string so that rows with and
        // without an error share one check.
        QCOMPARE(view->erreur().value_or(QString()), erreur);
        QVERIFY(view->resultats().isEmpty());
        if (!resultMessage.isEmpty()) {
            auto* message = view->findChild<QLabel*>(QStringLiteral("resultMessage"));
            QVERIFY(message);
            QCOMPARE(message->text(), resultMessage);
        }
        // The button has to be released after every kind of failure, or the user could not try
        // again.
        QVERIFY(!view->searchButton()->isBusy());
    }

    // Text made only of spaces, or none, must give a message on the spot and not count as a
    // search. The test does this on the school step and on the pupil step, each with its own
    // wording.
    void blankSearchSendsNothing()
    {
        seedStore();
        showPage();
        auto* view = stepView<JoinWizardSchoolStep>();
        search(view, QStringLiteral("   "));
        QCOMPARE(view->erreur(), QStringLiteral("Saisissez un nom ou un sigle d'école."));
        QVERIFY(!view->rechercheEffectuee());
        // A search that finds schools is not a choice: until a line is tapped, "Suivant" must
        // leave the wizard at step 0.
        search(view, QStringLiteral("Mwanga"));
        next();
        QCOMPARE(page->etape(), 0);
        clickLine(view, QStringLiteral("Institut Mwanga"));
        next();
        chooseRole(RoleUtilisateur::parent);
        next();
        auto* pupils = stepView<JoinWizardPupilStep>();
        search(pupils, QString());
        QCOMPARE(pupils->erreur(), QStringLiteral("Saisissez le nom de l'élève."));
        QVERIFY(env->server().requestsTo(kEleveSearch).isEmpty());
    }

    // The row is written before the request goes out, so a refusal leaves it in the store with
    // sync 0. Submitting again then finds that row, reports an existing assignment and closes the
    // page without a second POST.
    void refusedRequestKeepsTheSummaryThenMeetsTheWrittenRows()
    {
        seedStore();
        env->server().answerJson("POST", kAffectation, 403, R"({"message": "Jeton expiré"})");
        showPage();
        submitAsTeacher();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text, QStringLiteral("Échec envoi affectation au serveur (HTTP 403) — Jeton expiré."));
        QCOMPARE(messages.first().background, QColor(0xD3, 0x2F, 0x2F));
        QCOMPARE(messages.first().durationMs, 6000);
        QVERIFY(messages.first().floating);
        // The message may appear before the sending state ends, so this wait comes before the step
        // and its buttons are read.
        QVERIFY(waitUntil([&] { return !page->envoi(); }));
        QCOMPARE(page->etape(), 3);
        QVERIFY(page->bottomBar()->precedentButton()->isVisible());
        QCOMPARE(assignments().size(), 1);
        QCOMPARE(assignments().first().integer("sync"), 0);

        // Takes the refusal off the screen, where it would otherwise stay for its 6000 ms, before
        // the second submit brings its own message. The recorded list still holds the old one,
        // hence last() below.
        MyApp::scaffoldMessengerKey()->clearSnackBars();
        submit();
        QVERIFY(pagePopped());
        // Still the single request from the first attempt, and below still a single row: the
        // second submit neither sends nor inserts.
        QCOMPARE(env->server().requestsTo(kAffectation).size(), 1);
        QCOMPARE(messages.last().text,
                 QStringLiteral("Affectation déjà existante pour \"Institut Mwanga\" — rôle : Enseignant."));
        QCOMPARE(messages.last().background, QColor(0x19, 0x76, 0xD2));
        QCOMPARE(assignments().size(), 1);
    }

    // A school joined from the search is the server's: whatever numbers came with it, the next
    // cycle's push does not take it for a school made here (the server would refuse it, 403,
    // at every cycle).
    void aJoinedSchoolIsNeverSentAsOurOwn_data()
    {
        // A piece of JSON spliced into the school object of the search answer, so that a row can
        // also leave a field out.
        QTest::addColumn<QByteArray>("numbers");
        QTest::newRow("server's numbers") << QByteArray(R"("id": 7, "sync": 41)");
        // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold.
        QTest::newRow("id past 64 bits") << QByteArray(R"("id": 9223372036854775808, "sync": 41)");
        // 18446744073709551615 is 2^64 - 1; forced into a signed 64-bit integer it would turn into
        // -1, a negative stamp.
        QTest::newRow("stamp past 64 bits") << QByteArray(R"("id": 7, "sync": 18446744073709551615)");
        // Stored as it came, -41 with id 7 would match the push filter "sync < 0 AND id > 0"
        // checked at the end of the test.
        QTest::newRow("negative stamp") << QByteArray(R"("id": 7, "sync": -41)");
        QTest::newRow("negative id") << QByteArray(R"("id": -7, "sync": 41)");
        // A missing stamp must not end up as 0, since "sync = 0" is the filter for rows created
        // here.
        QTest::newRow("no stamp") << QByteArray(R"("id": 7)");
    }

    // Joins the school through the wizard, then runs a synchronisation and checks that neither
    // push filter picks the school up. The numbers under test reach the store only through the
    // search answer, as they would in use.
    void aJoinedSchoolIsNeverSentAsOurOwn()
    {
        QFETCH(QByteArray, numbers);
        seedStore();
        await(AppDatabase::instance().updateCodeValidation(QStringLiteral("u-local"), QStringLiteral("0812345678"),
                                                           QStringLiteral("ABC1234")));
        env->server().answerJson("GET", kEcoleSearch, 200,
                                 R"({"status": "ok", "data": [{"uuid": "e-mwanga", )" + numbers
                                     + R"(, "nom": "Institut Mwanga", "sigle": "IM"}]})");
        // Returns the stamp 77 for the one assignment sent, so the row is already stamped when the
        // synchronisation starts.
        env->server().handle("POST", kAffectation, [](const LocalTestServer::Request& request) {
            const Json sent = Json::parse(request.body.toStdString());
            return LocalTestServer::Answer{
                200, QByteArray::fromStdString(Json{{"status", "ok"},
                                                    {"data", Json::array({{{"uuid", sent["affectations"][0]["uuid"]},
                                                                           {"new_sync", 77}}})}}
                                                   .dump()),
                "application/json", {}, {}};
        });
        env->server().answerJson("POST", "/demo/dorvel/utilisateur/verify", 200,
                                 R"({"status": "ok", "data": {"verified": true, "token": "jeton"}})");
        showPage();
        submitAsTeacher();
        QVERIFY(pagePopped());
        QCOMPARE(assignments().size(), 1);
        QCOMPARE(assignments().first().integer("sync"), 77);

        // The capture lives only inside the block: its text is copied out before it ends, and the
        // checks below print to the normal output again.
        QString log;
        {
            StdoutCapture output;
            QVERIFY(await(SyncService::instance().triggerAffectationSyncNow()));
            log = output.text();
        }
        // The log is checked as well as the requests, because an empty request list would also be
        // seen if the push had never run. These lines show that both filters were applied and that
        // each matched no row.
        QVERIFY2(log.contains(R"([sync] PUSH dorvel_ecole (création/modification, filtre "sync = 0"): 0 ligne(s) locale(s).)"),
                 qPrintable(log));
        QVERIFY(log.contains(R"([sync] PUSH dorvel_ecole (création/modification, filtre "sync < 0 AND id > 0"): 0 ligne(s) locale(s).)"));
        QVERIFY(env->server().requestsTo(QStringLiteral("/demo/dorvel/ecole")).isEmpty());
    }

    // Zoé already has an assignment for this user, school and role, so of the three pupils chosen
    // only two are sent, and the message counts three with one existing.
    void partlyExistingAssignmentsAreCounted()
    {
        seedStore();
        env->server().answerJson("POST", kAffectation, 200, R"({"data": []})");
        StoreSql::execute("INSERT INTO dorvel_ecole (uuid, id, sync, nom) VALUES ('e-mwanga', 7, 41, 'Institut Mwanga')");
        // Must match what the wizard would write for Zoé, down to droit_uuid and the pupil's uuid
        // in "code"; otherwise she would count as new and three objects would be sent.
        StoreSql::execute("INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, code) "
                          "VALUES ('a-old', 1, 3, 'u-local', 'e-mwanga', 'd-parent', 'el-3')");
        showPage();
        chooseSchool();
        next();
        chooseRole(RoleUtilisateur::parent);
        next();
        auto* pupils = stepView<JoinWizardPupilStep>();
        // The canned answer ignores the text, so any search that is not blank lists the three
        // pupils.
        search(pupils, QStringLiteral("a"));
        for (const QString& title : {QStringLiteral("Zoé"), QStringLiteral("Tshala Ngoy Paul"), QStringLiteral("Kabila Mbuyi Anne")})
            clickLine(pupils, title);
        next();
        submit();
        QVERIFY(pagePopped());
        QCOMPARE(parsed(env->server().requestsTo(kAffectation).first().body)["affectations"].size(), 2u);
        QCOMPARE(messages.first().text, QStringLiteral("Demande envoyée pour \"Institut Mwanga\" — rôle : Parent — élèves : "
                                                       "3 (1 déjà existant)."));
    }

    // Closes the page while the server still holds its answer. The row written before sending
    // stays with sync 0, and no message may appear for a page that is gone.
    void answerAfterCloseWritesNoStamp()
    {
        seedStore();
        env->server().handle("POST", kAffectation, [](const LocalTestServer::Request& request) {
            const Json sent = Json::parse(request.body.toStdString());
            LocalTestServer::Answer answer;
            answer.body = QByteArray::fromStdString(
                Json{{"data", Json::array({{{"uuid", sent["affectations"][0]["uuid"]}, {"new_sync", 77}}})}}.dump());
            // Long enough for the page to be closed before the answer arrives; the 600 ms run
            // below in turn outlasts it.
            answer.delay = 300ms;
            return answer;
        });
        showPage();
        submitAsTeacher();
        // While the request is under way there is no way back through the wizard, and the submit
        // button shows that it is busy.
        QVERIFY(!page->bottomBar()->precedentButton()->isVisible());
        QVERIFY(page->bottomBar()->soumettreButton()->isBusy());
        // The pop must come after the request has reached the server, or the test would cover a
        // request that was never sent.
        QVERIFY(waitUntil([&] { return !env->server().requestsTo(kAffectation).isEmpty(); }));
        root->navigator()->pop();
        runFor(600);
        QVERIFY(messages.isEmpty());
        QCOMPARE(assignments().size(), 1);
        QCOMPARE(assignments().first().integer("sync"), 0);
    }

    // Only "Parent" is seeded, so the prefect's role has no row in dorvel_droit. The lookup fails
    // before anything is written or sent: no row, no request, and only the error message.
    void storeRefusalStopsBeforeSending()
    {
        seedStore({"Parent"});
        showPage();
        chooseSchool();
        next();
        chooseRole(RoleUtilisateur::prefet);
        next();
        submit();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.first().text,
                 QStringLiteral("Erreur enregistrement : Bad state: Rôle \"Préfet\" introuvable dans dorvel_droit."));
        QCOMPARE(messages.first().durationMs, 4000);
        QVERIFY(env->server().requestsTo(kAffectation).isEmpty());
        QVERIFY(assignments().isEmpty());
        // The sending state must end after a local failure too, so that the summary can be used
        // again.
        QVERIFY(waitUntil([&] { return !page->envoi(); }));
    }
};

QTEST_MAIN(TestRejoindrEcolePage)
#include "test_rejoindr_ecole_page.moc"
