/*
 * Drives the code entry page through typing, clicks and Enter against a local HTTP server that
 * gives canned answers. Before each test a fresh environment is built and one user is inserted in
 * the store; showPage() then puts a page for that user under a MyApp root. Answers come back
 * through the event loop, so tests wait on the page's state before they compare anything. Results
 * are read from the page's error text, the requests the server recorded, the store, the ApiClient
 * token, and the snack bars and callback count gathered in members.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/start/code_validation_page.h"
#include "platform/core/credential_protector.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/text_form_field.h"
#include "services/api_client.h"
#include "store/app_database.h"
#include "support/file_size_limit.h"
#include "support/server_test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Each path serves twice: to register the canned answer and to look up the recorded requests, so
// it must match exactly what the page posts to.
const QString kVerify = QStringLiteral("/demo/dorvel/utilisateur/verify");
const QString kResend = QStringLiteral("/demo/dorvel/utilisateur/code_validation");
const QString kTelephone = QStringLiteral("0612345678");
} // namespace

// Qt Test calls init() and cleanup() around each test slot and around each row of its _data slot,
// all on this one object.
class TestCodeValidationPage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    AppDatabase& store = AppDatabase::instance();
    QList<SnackBarMessage> messages;
    QString uuid;
    // Counts calls of the page's success callback, so a refusal can be checked as zero calls.
    int validations = 0;

    // The page as the gate shows it, or pushed over another page as identification does.
    CodeValidationPage* showPage(bool pushed = false, const QString& telephone = kTelephone)
    {
        // The callback captures this, and the uuid is the one init() stored, so a page can only be
        // built after init() has run.
        auto* page = new CodeValidationPage(store, telephone, uuid, [this] { ++validations; });
        // When pushed, a plain widget lies at the bottom of the navigator, so the page has
        // something to pop back to; otherwise the page is itself the bottom one.
        showRoot(root, pushed ? new QWidget : page, {800, 800}, messages);
        if (pushed)
            root->navigator()->push(page);
        // The pointer is not the caller's to delete. After an accepted code a pushed page is
        // destroyed, so a test that goes that far must watch it with a QPointer.
        return page;
    }

    static void type(CodeValidationPage* page, const QString& code)
    {
        // Keys are added to what the field already holds, and it stops at seven characters:
        // without the clear, typing "abc" after "ABC1234" would leave the old code in place.
        page->codeField()->input()->clear();
        QTest::keyClicks(page->codeField()->input(), code);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        await(store.initialize());
        uuid = await(store.insertUtilisateur({.nom = "Mbuyi", .adresse = "Limete", .telephone = kTelephone,
                                              .email = "m@exemple.cd"}))
                   .uuid;
        // The test object lives through the whole run, so what one test collected would otherwise
        // be counted in the next.
        messages.clear();
        validations = 0;
    }

    void cleanup()
    {
        // The widgets go first, while the server and folders they may still use exist.
        root.reset();
        env.reset();
    }

    void validCodeStoresTheTokenAndTheCode_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::newRow("shown by the gate") << false;
        QTest::newRow("pushed by identification") << true;
    }

    void validCodeStoresTheTokenAndTheCode()
    {
        QFETCH(bool, pushed);
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, R"({"status":"ok","data":{"verified":true,"token":"jeton"}})");
        CodeValidationPage* page = showPage(pushed);
        // The pushed page is deleted on success, so the failure text below has to check that it
        // still exists before reading its error.
        QPointer<CodeValidationPage> guard(page);
        type(page, QStringLiteral("abc1234"));
        page->validateButton()->click();
        QVERIFY2(waitUntil([&] { return validations == 1; }),
                 qPrintable(guard ? guard->errorText().value_or(QString()) : QString()));
        // Compared byte for byte, so key order and spacing count too. The typed "abc1234" must
        // leave as "ABC1234", and the same upper-case form is expected in the store.
        QCOMPARE(env->server().requestsTo(kVerify).first().body,
                 QByteArray(R"({"code_validation":"ABC1234","telephone":"0612345678","uuid":")") + uuid.toUtf8() + "\"}");
        QCOMPARE(ApiClient::instance().token, std::optional<QString>(QStringLiteral("jeton")));
        QCOMPARE(await(store.getUtilisateurCodeValidation()), std::optional<QString>(QStringLiteral("ABC1234")));
        QCOMPARE(await(store.needsCodeValidation()), false);
        // Holds for both rows: the pushed page has been popped, and the page shown as root was
        // never above another.
        QCOMPARE(root->navigator()->canPop(), false);
        if (pushed)
            QVERIFY(waitUntil([&] { return bool(guard.isNull()); }));
        QVERIFY(messages.isEmpty());
    }

    // The server takes the code but the key cannot be written (a full disk): the page says so,
    // in French, and keeps no code sealed with a key that is not kept.
    void unwritableKeyIsSaidAsSuch()
    {
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, R"({"status":"ok","data":{"verified":true,"token":"jeton"}})");
        // With no key file left, sealing the code has to write a new one, which is the step meant
        // to fail.
        QFile::remove(CredentialProtector::keyPath());
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("abc1234"));
        {
            // The limit must last until validation has ended, because the key is written only
            // after the server's answer; the block then lifts it before the store is queried.
            FileSizeLimit fullDisk(10);
            page->validateButton()->click();
            QVERIFY(waitUntil([&] { return !page->isValidating(); }));
        }
        QCOMPARE(page->errorText(), QStringLiteral("La clé de protection des identifiants ne peut pas être écrite : ")
                                        + CredentialProtector::keyPath() + QStringLiteral("."));
        QCOMPARE(validations, 0);
        // A partly written key must not stay behind either.
        QVERIFY(!QFile::exists(CredentialProtector::keyPath()));
        QCOMPARE(await(store.needsCodeValidation()), true);
    }

    void codeOfWrongLengthIsRefusedWithoutRequest()
    {
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("abc12"));
        page->validateButton()->click();
        // Read straight after the click, without waiting: the length is checked before anything is
        // sent.
        QCOMPARE(page->errorText(), std::optional<QString>(QStringLiteral("Le code doit contenir exactement 7 caractères.")));
        QCOMPARE(page->codeField()->errorText(), page->errorText());
        // Leaves time for a request sent by mistake to arrive, so that the empty list below means
        // something.
        runFor(50);
        QVERIFY(env->server().requests().isEmpty());
        // Typing clears the message.
        QTest::keyClick(page->codeField()->input(), Qt::Key_3);
        // The field now holds "abc123", still one character short: editing alone clears the
        // message, not reaching a valid length.
        QCOMPARE(page->errorText(), std::optional<QString>());
    }

    void codeInputHoldsSevenCharacters()
    {
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(page->codeField()->text(), QStringLiteral("ABCDEFG"));
        QVERIFY(page->codeField()->counterText().isEmpty() || !page->codeField()->findChildren<QLabel*>().isEmpty());
    }

    void refusedValidation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");

        // Without a message from the server, the HTTP status stands in as the reason, even when it
        // is 200.
        QTest::newRow("verified false without message")
            << 200 << QByteArray(R"({"status":"ok","data":{"verified":false}})") << QStringLiteral("Code invalide : HTTP 200");
        QTest::newRow("server message") << 400 << QByteArray(R"({"message":"Code expiré"})")
                                        << QStringLiteral("Code invalide : Code expiré");
        // A status other than "ok" outweighs verified being true and a token being present.
        QTest::newRow("status not ok") << 200 << QByteArray(R"({"status":"ko","data":{"verified":true,"token":"t"}})")
                                       << QStringLiteral("Code invalide : HTTP 200");
        // A field of the wrong JSON type is reported under the network error prefix, not as an
        // invalid code.
        QTest::newRow("message not a text") << 400 << QByteArray(R"({"message":5})")
                                            << QStringLiteral("Erreur réseau : type 'int' is not a subtype of type 'String?'");
        QTest::newRow("token not a text")
            << 200 << QByteArray(R"({"status":"ok","data":{"verified":true,"token":["t"]}})")
            << QStringLiteral("Erreur réseau : type 'List<dynamic>' is not a subtype of type 'String?'");
    }

    void refusedValidation()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        env->server().answerJson(QStringLiteral("POST"), kVerify, status, answer);
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("ABC1234"));
        page->validateButton()->click();
        QVERIFY(waitUntil([&] { return page->errorText() == std::optional<QString>(error); }));
        QCOMPARE(page->errorText(), std::optional<QString>(error));
        QVERIFY(!page->isValidating());
        QVERIFY(page->validateButton()->isEnabled());
        QCOMPARE(validations, 0);
        // Nothing from a refused answer is kept, including in the rows whose answer carries a
        // token.
        QVERIFY(!ApiClient::instance().token);
        QCOMPARE(await(store.needsCodeValidation()), true);
    }

    // Enter in the code field validates; after a refusal, or a code of the wrong length sent with
    // the mouse, the keyboard is back in the code field to type it again.
    void enterValidatesAndARefusalGivesTheFieldBack()
    {
        env->server().answerJson(QStringLiteral("POST"), kVerify, 400, R"({"message":"Code expiré"})");
        CodeValidationPage* page = showPage();
        QLineEdit* input = page->codeField()->input();
        input->setFocus();
        QVERIFY(waitUntil([&] { return input->hasFocus(); }));
        type(page, QStringLiteral("ABC1234"));
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return page->errorText() == std::optional<QString>("Code invalide : Code expiré"); }));
        // One press of Enter must send one request, not one from the field and another from the
        // button.
        QCOMPARE(env->server().requestsTo(kVerify).size(), 1);
        QVERIFY(input->hasFocus());

        QTest::mouseClick(page->validateButton(), Qt::LeftButton);
        // The second refusal has the same text as the first, so the wait relies on the request
        // count, and on the page being idle because the request is recorded before its answer is
        // handled.
        QVERIFY(waitUntil([&] { return env->server().requestsTo(kVerify).size() == 2 && !page->isValidating(); }));
        QVERIFY2(input->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-"));

        type(page, QStringLiteral("abc"));
        QTest::mouseClick(page->validateButton(), Qt::LeftButton);
        QCOMPARE(page->errorText(), std::optional<QString>(QStringLiteral("Le code doit contenir exactement 7 caractères.")));
        QVERIFY(input->hasFocus());
    }

    void unreachableServerIsANetworkRefusal()
    {
        // Replaces the server address before the page sends anything, so the request meets a port
        // where nothing listens.
        qputenv("DORVEL_SERVER_URL", QStringLiteral("http://127.0.0.1:%1").arg(LocalTestServer::closedPort()).toUtf8());
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("ABC1234"));
        page->validateButton()->click();
        QVERIFY(waitUntil([&] { return bool(page->errorText().has_value()); }));
        // Status 0 stands for no HTTP answer at all. Only the start is compared, as the rest is
        // the network layer's own wording.
        QVERIFY2(page->errorText()->startsWith(QStringLiteral("Code invalide : HTTP 0 — ")), qPrintable(*page->errorText()));
    }

    void validationAndResendRunSideBySide()
    {
        // The delays make the two calls overlap: the resend answers after 300 ms, while the
        // validation is held for 600 ms.
        env->server().answerJson(QStringLiteral("POST"), kVerify, 200, R"({"status":"ok","data":{"verified":false}})", 600ms);
        env->server().answerJson(QStringLiteral("POST"), kResend, 200, R"({"status":"ok"})", 300ms);
        CodeValidationPage* page = showPage();
        type(page, QStringLiteral("ABC1234"));
        page->validateButton()->click();
        QVERIFY(page->isValidating());
        QVERIFY(!page->validateButton()->isEnabled());
        QVERIFY(page->resendButton()->isEnabled());
        page->resendButton()->click();
        QVERIFY(page->isResending());
        QVERIFY(!page->resendButton()->isEnabled());
        // A second press while validating starts nothing.
        QMetaObject::invokeMethod(page, [page] { page->_valider(); });
        // The direct call above is needed because a disabled button ignores clicks; the single
        // verify request counted below shows that the page itself turned the second press away.
        QVERIFY(waitUntil([&] { return bool(!page->isResending()); }));
        QVERIFY(waitUntil([&] { return bool(!page->isValidating()); }));
        QCOMPARE(env->server().requestsTo(kVerify).size(), 1);
        QCOMPARE(env->server().requestsTo(kResend).first().body,
                 QByteArray(R"({"telephone":"0612345678","uuid":")") + uuid.toUtf8() + "\"}");
        // Only the resend gives a snack bar; the refused validation is told through the error
        // text.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Code envoyé par SMS avec succès."));
        QVERIFY(!messages.first().background);
        QCOMPARE(messages.first().durationMs, 4000);
        QVERIFY(messages.first().floating);
    }

    void refusedResend_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("start");

        QTest::newRow("server message") << 404 << QByteArray(R"({"message":"Utilisateur inconnu"})")
                                        << QStringLiteral("Impossible de renvoyer le code : Utilisateur inconnu");
        QTest::newRow("status not ok") << 200 << QByteArray(R"({"status":"ko"})")
                                       << QStringLiteral("Impossible de renvoyer le code : HTTP 200");
        // An empty body leaves only the status to report.
        QTest::newRow("no reason") << 503 << QByteArray() << QStringLiteral("Impossible de renvoyer le code : HTTP 503");
    }

    void refusedResend()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, start);
        env->server().answerJson(QStringLiteral("POST"), kResend, status, answer);
        CodeValidationPage* page = showPage();
        page->resendButton()->click();
        QVERIFY(waitUntil([&] { return bool(!page->isResending()); }));
        // A failed resend shows in the same error text as a failed validation, and no snack bar
        // appears.
        QVERIFY(page->errorText());
        QVERIFY2(page->errorText()->startsWith(start), qPrintable(*page->errorText()));
        QVERIFY(messages.isEmpty());
    }

    void telephoneLineOnlyWithATelephone()
    {
        // With an empty telephone the label is not created at all, rather than left blank.
        CodeValidationPage* page = showPage(false, QString());
        QVERIFY(!page->findChild<QLabel*>(QStringLiteral("telephoneLabel")));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestCodeValidationPage)
#include "test_code_validation_page.moc"
