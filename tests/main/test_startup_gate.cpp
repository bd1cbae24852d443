/*
 * Runs the startup gate against a local HTTP server and the application's store, and checks the
 * page it settles on: identification, code validation, home or error. A test first puts the user,
 * the code, the key file and the server's answers in place, because startGate() sets the sequence
 * going. settledPage() then runs the event loop until the splash gives way, and the test looks at
 * the page, the requests received, the token and the snack bar messages. The store, SyncService
 * and ApiClient are singletons shared by the tests, so init() and cleanup() surround each one with
 * a new environment and a reset sync service.
 */
#include "main/error_page.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/splash_page.h"
#include "main/startup_gate.h"
#include "main/ui_wait.h"
#include "pages/start/code_validation_page.h"
#include "pages/start/identification_page.h"
#include "platform/core/credential_protector.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/text_form_field.h"
#include "services/api_client.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"
#include "support/without_root_override.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QScopeGuard>

#include <future>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The splash's shortest stay for gates started without a minimum of their own; short enough for
// quick tests, long enough to be measured against a clock.
constexpr auto kMinimum = 600ms;
const QString kVerify = QStringLiteral("/demo/dorvel/utilisateur/verify");

// The answer that grants a token. The tests look for this same token in ApiClient, and the
// "refused" row sends this body with a 401 to show that the body alone is not enough.
const QByteArray kVerified(R"({"status":"ok","data":{"verified":true,"token":"jeton-1"}})");

// A bare widget in place of the schools home, known by its object name, so that reaching the home
// can be checked without building its real contents.
QWidget* homePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("home"));
    return page;
}

// Accepts the null that settledPage() gives on a timeout, so that the comparison fails with a
// readable text instead of reading through a null pointer.
QString nameOf(const QWidget* page)
{
    return page ? page->objectName() : QStringLiteral("<still the splash>");
}

LocalTestServer::Answer answerOf(int status, const QByteArray& body, std::chrono::milliseconds delay = 0ms)
{
    LocalTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.delay = delay;
    return answer;
}

} // namespace

class TestStartupGate : public QObject {
    Q_OBJECT

private:
    // Declared before root, so that root, with the pages that talk to the server, is also
    // destroyed first if cleanup() has not released them.
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    AppDatabase& store = AppDatabase::instance();
    // Filled by the root that showRoot() sets up, and emptied in init(), so that a count of
    // messages concerns the current test alone.
    QList<SnackBarMessage> messages;

    // Call it once the store and the server's answers are ready: the gate reads them as soon as it
    // runs. A test may call it again to start over with another minimum, as the one about a late
    // failure does.
    StartupGate* startGate(std::chrono::milliseconds minimum = kMinimum)
    {
        auto* gate = new StartupGate(store, {minimum, homePage});
        showRoot(root, gate, {1000, 700}, messages);
        return gate;
    }

    // Waits for the gate to leave its splash; answers the page it shows then.
    QWidget* settledPage(StartupGate* gate)
    {
        // Any page other than the splash ends the wait, an error page included, so callers must
        // still check its type. A timeout gives null, which qobject_cast passes on as null.
        const bool settled = waitUntil(
            [&] { return gate->currentPage() && !qobject_cast<SplashPage*>(gate->currentPage()); });
        return settled ? gate->currentPage() : nullptr;
    }

    // Adds the local user without a validation code. Tests that need a code store it afterwards
    // with updateCodeValidation(), using the uuid returned here and the same telephone number.
    InsertUtilisateurResult registerLocalUser()
    {
        return await(store.insertUtilisateur({.nom = "Mbuyi", .adresse = "Limete", .telephone = "0612345678",
                                              .email = "m@exemple.cd"}));
    }

    // A newcomer fills the identification form, then types the code the server sent; answers
    // whether the code page closed.
    bool registerAndValidate(StartupGate* gate)
    {
        auto* identification = qobject_cast<IdentificationPage*>(settledPage(gate));
        if (!identification)
            return false;
        identification->nomField()->setText(QStringLiteral("Mbuyi"));
        identification->adresseField()->setText(QStringLiteral("Limete"));
        identification->telephoneField()->setText(QStringLiteral("0612345678"));
        identification->emailField()->setText(QStringLiteral("m@exemple.cd"));
        identification->submitButton()->click();
        // The code page opens on the navigator above the gate, so it is looked for at the top of
        // the stack and not in gate->currentPage().
        if (!waitUntil([&] { return qobject_cast<CodeValidationPage*>(root->navigator()->top()) != nullptr; }))
            return false;
        auto* code = qobject_cast<CodeValidationPage*>(root->navigator()->top());
        // Typed in lower case on purpose: the callers expect Q7W8E9R in the store and in what is
        // searched for in the output.
        code->codeField()->setText(QStringLiteral("q7w8e9r"));
        code->validateButton()->click();
        // Nothing left to pop means that the code page has closed and that the gate's own route is
        // the only one on the stack.
        return waitUntil([&] { return !root->navigator()->canPop(); });
    }

    // Reference and geographic lists the server answers empty, so that the start is quiet.
    void answerStartupListsQuietly()
    {
        // One pattern covers both downloads, get_reference_data and get_etd_data. An "ok" with an
        // empty object counts as a success, so no snack bar message comes from it.
        env->server().handle(QStringLiteral("GET"), QStringLiteral(".*/get_(reference|etd)_data"),
                             [](const LocalTestServer::Request&) {
                                 return answerOf(200, R"({"status":"ok","data":{}})");
                             });
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        SyncService::instance().resetForTests();
        SyncService::instance().setDurations(1s, 1200s);
        await(store.initialize());
        messages.clear();
    }

    // The pages go first, while the server and the store they use still exist. The short run of
    // the event loop lets work already queued finish before the sync service is reset and the
    // environment removed.
    void cleanup()
    {
        root.reset();
        runFor(20);
        SyncService::instance().resetForTests();
        env.reset();
    }

    void emptyUserTableLeadsToIdentificationAfterTheSplash()
    {
        QElapsedTimer clock;
        // Started before the gate: the time measured then includes the whole minimum, and a
        // reading under 600 ms can only mean that the splash left too early.
        clock.start();
        StartupGate* gate = startGate();
        QVERIFY(qobject_cast<SplashPage*>(gate->currentPage()));
        QWidget* page = settledPage(gate);
        QVERIFY(clock.elapsed() >= std::chrono::milliseconds(kMinimum).count());
        QVERIFY(qobject_cast<IdentificationPage*>(page));
        // Without a user there is nothing to verify, and the reference lists are not asked for
        // either.
        QVERIFY(env->server().requests().isEmpty());
        QVERIFY(!root->navigator()->canPop());
    }

    // The whole path of a first start: form, registration, code check, then the gate's sequence a
    // second time, now with a user and a code in the store.
    void newcomerRegistersValidatesAndReachesTheHome()
    {
        env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/utilisateur"), 201,
                                 R"({"status":"ok","data":{"sync":11}})");
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified);
        answerStartupListsQuietly();
        StartupGate* gate = startGate();
        // The code page closes, the gate plays its splash again and opens the schools home.
        QVERIFY(registerAndValidate(gate));
        // Checked without waiting: by the time the code page has closed, the gate must already be
        // back on its splash.
        QVERIFY(qobject_cast<SplashPage*>(gate->currentPage()));
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        QCOMPARE(await(store.getUtilisateurCodeValidation()), std::optional<QString>(QStringLiteral("Q7W8E9R")));
        // One request comes from the code page to check the code, the other from the gate's second
        // run to get the token.
        QCOMPARE(env->server().requestsTo(kVerify).size(), 2);
        QCOMPARE(ApiClient::instance().token, std::optional<QString>(QStringLiteral("jeton-1")));
        QVERIFY(messages.isEmpty());
    }

    // Registration, the code check and the token at start are written as the cycle's requests
    // are, and no secret with them: neither the typed code (also inside an answer's text) nor
    // the token.
    void startRequestsAreWrittenWithoutSecrets()
    {
        env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/utilisateur"), 201,
                                 R"({"status":"ok","data":{"sync":11}})");
        // The message repeats the code in upper case while the form received it in lower case, so
        // hiding only the typed spelling would let it through.
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200,
                                 R"({"status":"ok","message":"Code Q7W8E9R accepté","data":{"verified":true,"token":"jeton-1"}})");
        answerStartupListsQuietly();
        // Capturing starts before the gate does, so that the first request's lines are not lost.
        StdoutCapture output;
        StartupGate* gate = startGate();
        QVERIFY(registerAndValidate(gate));
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        QCOMPARE(env->server().requestsTo(kVerify).size(), 2);

        const QStringList lines = output.lines();
        const QString base = env->server().baseUrl();
        const QString registration = base + QStringLiteral("/demo/dorvel/utilisateur");
        // QStringList::contains() compares whole lines, so each expected text must be complete,
        // from the arrow (→ sent, ← received) to the last character.
        QVERIFY(lines.contains("[sync] → POST " + registration));
        QVERIFY(lines.contains("[sync] ← POST " + registration + " HTTP 201"));
        QVERIFY(lines.contains("[sync] ← POST " + registration + R"( données reçues: {"status":"ok","data":{"sync":11}})"));
        // The body sent includes a uuid made during the registration, which the test does not
        // know; only the start of the line and the name are compared.
        const auto sent = std::find_if(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.startsWith(R"([sync] → données envoyées: {"uuid":)") && line.contains(R"("nom":"Mbuyi")");
        });
        QVERIFY2(sent != lines.cend(), qPrintable(lines.join('\n')));
        // The code check, then the token at start.
        QCOMPARE(lines.count("[sync] → POST " + base + kVerify), 2);
        QCOMPARE(lines.count("[sync] ← POST " + base + kVerify + " HTTP 200"), 2);
        // The two secrets are treated differently: the code inside the message becomes ***,
        // whereas the token's key is left out of the data altogether.
        QCOMPARE(lines.count("[sync] ← POST " + base + kVerify
                             + R"( données reçues: {"status":"ok","message":"Code *** accepté","data":{"verified":true}})"),
                 2);
        const QString text = output.text();
        // A last search through the whole output, in both spellings of the code, catches a leak on
        // a line that the checks above do not look at.
        for (const QString& secret : {"Q7W8E9R", "q7w8e9r", "jeton-1"})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
    }

    // A server that does not answer: the token request's line is out while the splash says
    // "Authentification…", before any answer.
    void unansweredTokenRequestIsWrittenAtOnce()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        std::promise<void> answered;
        const std::shared_future<void> release = answered.get_future().share();
        // A failed check returns from the test at once. The guard then sets the promise, so that
        // the handler is released on that path too.
        auto releaseOnExit = qScopeGuard([&answered] { answered.set_value(); });
        // The handler holds its own copy of the shared future and blocks on it: no answer to this
        // request leaves the server until the test sets the promise.
        env->server().handle(QStringLiteral("POST"), kVerify, [release](const LocalTestServer::Request&) {
            release.wait();
            return answerOf(200, kVerified);
        });
        answerStartupListsQuietly();
        StdoutCapture output;
        StartupGate* gate = startGate();
        auto* splash = qobject_cast<SplashPage*>(gate->currentPage());
        QVERIFY(splash);
        const QString request = "[sync] → POST " + env->server().baseUrl() + kVerify;
        // The answer is still held back here, so finding this line proves that it was written when
        // the request left and not once the exchange was over.
        QVERIFY(waitUntil([&] { return output.lines().contains(request); }));
        QCOMPARE(splash->message(), QStringLiteral("Authentification…"));
        QVERIFY(!output.text().contains("[sync] ← POST"));
        QVERIFY(!output.text().contains("XYZ7890"));

        // The guard must be dismissed first. A promise can be set only once, and a second
        // set_value() from the guard would throw while the test is being left.
        releaseOnExit.dismiss();
        answered.set_value();
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        QVERIFY(output.lines().contains("[sync] ← POST " + env->server().baseUrl() + kVerify + " HTTP 200"));
        QVERIFY(!output.text().contains("jeton-1"));
    }

    // Three ways of having no usable code. The row without a value skips updateCodeValidation()
    // and leaves the code as the insertion made it; the other two store an empty text and three
    // spaces.
    void blankCodeLeadsToCodeValidation_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::newRow("NULL") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   "));
    }

    void blankCodeLeadsToCodeValidation()
    {
        QFETCH(std::optional<QString>, code);
        const InsertUtilisateurResult user = registerLocalUser();
        if (code)
            await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), *code));

        StartupGate* gate = startGate();
        auto* page = qobject_cast<CodeValidationPage*>(settledPage(gate));
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("telephoneLabel"))->text(), QStringLiteral("0612345678"));
        // A blank code is never sent for verification. This must be checked before the button is
        // clicked below, which makes the first request.
        QVERIFY(env->server().requests().isEmpty());

        // The gate's page validates with the stored uuid.
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified);
        answerStartupListsQuietly();
        page->codeField()->setText(QStringLiteral("abc1234"));
        page->validateButton()->click();
        QVERIFY(waitUntil([&] { return env->server().requestsTo(kVerify).size() == 1; }));
        QCOMPARE(env->server().requestsTo(kVerify).size(), 1);
        // The body is compared byte for byte, keys in alphabetical order. It carries "abc1234" as
        // ABC1234 and the uuid of the user already stored, so the page validates that user and
        // does not register another.
        QCOMPARE(env->server().requestsTo(kVerify).first().body,
                 QByteArray(R"({"code_validation":"ABC1234","telephone":"0612345678","uuid":")") + user.uuid.toUtf8()
                     + "\"}");
        // The sequence runs again, splash first, and ends at the schools home.
        QVERIFY(waitUntil([&] { return bool(qobject_cast<SplashPage*>(gate->currentPage())); }));
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        // The page's check was the first request; the gate's new run adds the second, which brings
        // the token.
        QCOMPARE(env->server().requestsTo(kVerify).size(), 2);
        QCOMPARE(ApiClient::instance().token, std::optional<QString>(QStringLiteral("jeton-1")));
    }

    // A stored code that the credential key cannot open is no code: the gate asks for it again,
    // the page says why, and the sealed text never reaches the server.
    void unopenableStoredCodeIsAskedAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key deleted") << "deleted";
        QTest::newRow("key emptied") << "emptied";
        QTest::newRow("key of random bytes") << "random";
        QTest::newRow("another user's key") << "other";
    }

    // Each kind of damage must lead to the same outcome: the notice, no request, then a normal
    // start with the newly typed code.
    void unopenableStoredCodeIsAskedAgain()
    {
        QFETCH(QString, damage);
        const InsertUtilisateurResult user = registerLocalUser();
        // The code is stored while the key is still intact. Damaging the key first would test the
        // sealing of a code, not the opening of one already sealed.
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        const QString key = CredentialProtector::keyPath();
        if (damage == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(key));
        } else {
            // Opening with Truncate already empties the file, so "emptied" writes nothing more.
            // The file is closed at the end of this block, before the gate reads the key.
            QFile file(key);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == QLatin1String("random"))
                file.write(QByteArray(45, 'k'));
            else if (damage == QLatin1String("other"))
                file.write(QByteArray(32, 'o'));
        }

        StartupGate* gate = startGate();
        auto* page = qobject_cast<CodeValidationPage*>(settledPage(gate));
        QVERIFY(page);
        auto* notice = page->findChild<QLabel*>(QStringLiteral("storedCodeNotice"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), CodeValidationPage::kStoredCodeUnreadableText);
        QVERIFY(env->server().requests().isEmpty());

        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified);
        answerStartupListsQuietly();
        page->codeField()->setText(QStringLiteral("abc1234"));
        page->validateButton()->click();
        QVERIFY(waitUntil([&] { return bool(qobject_cast<SplashPage*>(gate->currentPage())); }));
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        // Goes over the page's request and the gate's alike: both must carry the typed code,
        // neither the old one nor its sealed text.
        for (const LocalTestServer::Request& request : env->server().requestsTo(kVerify))
            QVERIFY2(request.body.contains("\"code_validation\":\"ABC1234\""), request.body.constData());
        // The new code reads back in clear, so it was stored in a form that can be opened again in
        // spite of the damaged key.
        QCOMPARE(await(store.getUtilisateurCodeValidation()), std::optional<QString>(QStringLiteral("ABC1234")));
        // A key that belongs to someone else must not be replaced: after the new code is stored,
        // the file still holds the same 32 bytes.
        if (damage == QLatin1String("other")) {
            QFile file(key);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray(32, 'o'));
        }
    }

    // A key its owner may not read stops the start on a French page that says so.
    void unreadableKeyShowsWhyOnTheErrorPage()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        const QString key = CredentialProtector::keyPath();
        // Leaves the owner the right to write but not to read, so the file exists and yet opening
        // it for reading is refused.
        QVERIFY(QFile::setPermissions(key, QFileDevice::WriteOwner));
        WithoutRootOverride asAUser;
        // A process with root's rights can read a file whatever its mode. If the key still opens
        // here, the situation cannot be produced and the test is skipped instead of failing.
        if (QFile probe(key); probe.open(QIODevice::ReadOnly))
            QSKIP("this process reads files whatever their mode");
        StartupGate* gate = startGate();
        auto* error = qobject_cast<ErrorPage*>(settledPage(gate));
        QVERIFY(error);
        QCOMPARE(error->error(), QStringLiteral("La clé de protection des identifiants ne peut pas être lue : ") + key
                                     + QStringLiteral("."));
        QVERIFY(env->server().requests().isEmpty());
    }

    // A pipe in place of the key would hold the start in open() before the first page: the start
    // goes on to the same page as for a key its owner may not read.
    void keyThatIsAPipeShowsWhyOnTheErrorPage()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        const QString key = CredentialProtector::keyPath();
        QVERIFY(QFile::remove(key));
        // Mode 0600 lets the owner read, so the refusal can come only from the file being a pipe.
        // Opening a pipe for reading normally waits until something opens it for writing, which
        // nothing does here.
        QCOMPARE(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
        StartupGate* gate = startGate();
        auto* error = qobject_cast<ErrorPage*>(settledPage(gate));
        QVERIFY(error);
        QCOMPARE(error->error(), QStringLiteral("La clé de protection des identifiants ne peut pas être lue : ") + key
                                     + QStringLiteral("."));
        QVERIFY(env->server().requests().isEmpty());
        // Taken away so that no later opening of this path can block on it.
        QVERIFY(QFile::remove(key));
    }

    // The user table has a row, but not that of a local user. This is neither the newcomer's case,
    // which leads to identification, nor one with a code to verify: the gate goes home without a
    // token.
    void rowsWithoutLocalUserGoToTheHomeWithoutVerification()
    {
        auto db = await(store.database());
        await(db->execute(QStringLiteral("INSERT INTO dorvel_utilisateur (uuid, id, nom, telephone, type_utilisateur, sync) "
                                         "VALUES ('autre', 4, 'Autre', '0999999999', 2, 5)")));
        answerStartupListsQuietly();
        StartupGate* gate = startGate();
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        QVERIFY(env->server().requestsTo(kVerify).isEmpty());
        QVERIFY(!ApiClient::instance().token);
    }

    // A token is kept only for HTTP 200, status "ok", verified true and a token that is a
    // non-empty text. Each row after the first breaks exactly one of these conditions and expects
    // no token.
    void verificationAtStartUp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("token");

        QTest::newRow("verified") << 200 << kVerified << std::optional<QString>(QStringLiteral("jeton-1"));
        QTest::newRow("not verified") << 200 << QByteArray(R"({"status":"ok","data":{"verified":false,"token":"x"}})")
                                      << std::optional<QString>();
        QTest::newRow("empty token") << 200 << QByteArray(R"({"status":"ok","data":{"verified":true,"token":""}})")
                                     << std::optional<QString>();
        QTest::newRow("status not ok") << 200 << QByteArray(R"({"status":"ko","data":{"verified":true,"token":"x"}})")
                                       << std::optional<QString>();
        QTest::newRow("refused") << 401 << kVerified << std::optional<QString>();
        QTest::newRow("token not a text") << 200 << QByteArray(R"({"status":"ok","data":{"verified":true,"token":5}})")
                                          << std::optional<QString>();
    }

    void verificationAtStartUp()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, token);

        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        env->server().answerJson(QStringLiteral("POST"), kVerify, status, answer);
        answerStartupListsQuietly();

        StartupGate* gate = startGate();
        // The home is reached in every row: a failed verification costs the token but does not
        // stop the start.
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        // A single request, even after a refusal: the gate does not try again.
        QCOMPARE(env->server().requestsTo(kVerify).size(), 1);
        QCOMPARE(env->server().requestsTo(kVerify).first().body,
                 QByteArray(R"({"code_validation":"XYZ7890","telephone":"0612345678","uuid":")") + user.uuid.toUtf8()
                     + "\"}");
        QCOMPARE(ApiClient::instance().token, token);
        // The verification's failure is silent; the snack bar messages tested further down come
        // with downloads that failed.
        QVERIFY(messages.isEmpty());
    }

    void loadingMessageFollowsTheWork()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        // The 800 ms here and the 400 ms on the lists keep each message on the splash long enough
        // to be seen by a wait that polls. The first delay alone already exceeds the 600 ms
        // minimum.
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified, 800ms);
        env->server().handle(QStringLiteral("GET"), QStringLiteral(".*/get_(reference|etd)_data"),
                             [](const LocalTestServer::Request&) {
                                 return answerOf(200, R"({"status":"ok","data":{}})", 400ms);
                             });
        StartupGate* gate = startGate();
        auto* splash = qobject_cast<SplashPage*>(gate->currentPage());
        QVERIFY(splash);
        QVERIFY(waitUntil([&] { return splash->message() == QStringLiteral("Authentification…"); }));
        QCOMPARE(splash->message(), QStringLiteral("Authentification…"));
        QVERIFY(waitUntil([&] { return splash->message() == QStringLiteral("Chargement des données de référence…"); }));
        QCOMPARE(splash->message(), QStringLiteral("Chargement des données de référence…"));
        // The work outlasts the minimum: the splash stays until it ends.
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
    }

    // An error found early must not cut the splash short: it is kept until the minimum has passed,
    // then shown on the error page.
    void failureAfterAMomentWaitsForTheMinimum()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified, 300ms);
        auto db = await(store.database());
        // With its table gone, the loading of the reference data fails, which happens after the
        // verification's 300 ms answer and so well after the start.
        await(db->execute(QStringLiteral("DROP TABLE ") + SyncService::kReferenceTables.first()));

        // The failure must come before the minimum ends: a machine too slow for that starts again
        // with a longer minimum.
        std::chrono::milliseconds minimum = 2000ms;
        QElapsedTimer clock;
        StartupGate* gate = nullptr;
        // Each turn starts a new gate and doubles the minimum: 2000 ms, then 4000, then 8000. The
        // server keeps the requests of earlier turns, so the second start waits for a total of
        // two. The check on hungWaitMs() ends the loop on a machine that is never fast enough.
        for (qsizetype starts = 1;; ++starts, minimum *= 2) {
            QVERIFY(minimum.count() < hungWaitMs());
            clock.start();
            gate = startGate(minimum);
            QVERIFY(waitUntil([&] { return env->server().requestsTo(kVerify).size() == starts; }));
            // Twice the server's 300 ms delay, to leave time for the answer to arrive and the
            // failure to follow.
            runFor(600);
            // If 2100 ms have gone by with a minimum of 2000, the splash may rightly have left
            // already and the check below would prove nothing, so another turn is needed.
            if (clock.elapsed() < minimum.count())
                break;
        }
        // The sequence has failed by now, and the splash is still shown.
        QVERIFY(qobject_cast<SplashPage*>(gate->currentPage()));
        auto* error = qobject_cast<ErrorPage*>(settledPage(gate));
        QVERIFY(error);
        // The clock was restarted just before the last gate, so this measures that gate's splash
        // and not the earlier turns.
        QVERIFY(clock.elapsed() >= minimum.count());
        QVERIFY2(error->error().contains(SyncService::kReferenceTables.first()), qPrintable(error->error()));
    }

    void refusedDownloadShowsTheRedMessage()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, kVerified);
        // Only the reference list is refused while the other download succeeds, so exactly one
        // message is expected. The home opens all the same.
        env->server().handle(QStringLiteral("GET"), QStringLiteral(".*/get_reference_data"), [](const LocalTestServer::Request&) {
            return answerOf(500, R"({"message":"panne"})");
        });
        env->server().handle(QStringLiteral("GET"), QStringLiteral(".*/get_etd_data"), [](const LocalTestServer::Request&) {
            return answerOf(200, R"({"status":"ok","data":{}})");
        });
        StartupGate* gate = startGate();
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().text.startsWith(QStringLiteral("Référence : échec HTTP 500")));
        QCOMPARE(messages.first().background, std::optional<QColor>(QColor(0xD3, 0x2F, 0x2F)));
        QCOMPARE(messages.first().icon, std::optional<MaterialIcon::Kind>(MaterialIcon::Kind::error));
        QCOMPARE(messages.first().durationMs, 6000);
        QVERIFY(messages.first().floating);
    }

    void unreachableServerShowsTheGreyMessage()
    {
        const InsertUtilisateurResult user = registerLocalUser();
        await(store.updateCodeValidation(user.uuid, QStringLiteral("0612345678"), QStringLiteral("XYZ7890")));
        // Names under .invalid are reserved and never resolve, so the connection fails with or
        // without a network. The address is changed before the gate starts, as its requests must
        // already use it.
        qputenv("DORVEL_SERVER_URL", "https://serveur-introuvable.invalid");
        StartupGate* gate = startGate();
        QCOMPARE(nameOf(settledPage(gate)), QStringLiteral("home"));
        // The verification and the downloads all meet the same dead address, yet the user gets one
        // message and not one for each request.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text,
                 QStringLiteral("Pas de connexion internet — les données seront chargées au prochain démarrage."));
        QCOMPARE(messages.first().background, std::optional<QColor>(QColor(0x42, 0x42, 0x42)));
        QCOMPARE(messages.first().icon, std::optional<MaterialIcon::Kind>(MaterialIcon::Kind::wifiOff));
        QCOMPARE(messages.first().durationMs, 5000);
        QVERIFY(!ApiClient::instance().token);
    }

    // Fixes the exact texts, with the leading underscore that the C++ type's name does not have.
    void startStateTextForms()
    {
        QCOMPARE(appStartStateText(AppStartState::noUser), QStringLiteral("_AppStartState.noUser"));
        QCOMPARE(appStartStateText(AppStartState::needsValidation), QStringLiteral("_AppStartState.needsValidation"));
        QCOMPARE(appStartStateText(AppStartState::ready), QStringLiteral("_AppStartState.ready"));
    }
};

QTEST_MAIN(TestStartupGate)
#include "test_startup_gate.moc"
