/*
 * Runs the identification form from typed text to stored row, server request and next page, with a
 * local test server on the other side. The page tests set the server's answer first, show a new
 * page, fill it and click submit, then turn the event loop until the code page is on top or the
 * submitting flag has dropped. Only then do they read the results: the rows in the database, the
 * requests the server recorded, the snack bars and the navigator. The two rule tests skip all this
 * and call the validators directly. Window, environment, snack bars and callback count are shared
 * through fields, renewed or released around each test.
 */
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/start/code_validation_page.h"
#include "pages/start/identification_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/text_form_field.h"
#include "services/json.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString kUsers = QStringLiteral("/demo/dorvel/utilisateur");
// Background expected when a submission fails. QColor::name() gives lowercase "#rrggbb", so the
// constant must stay in lowercase to compare equal.
const QString kRed = QStringLiteral("#d32f2f");

} // namespace

// Qt Test runs all the slots on one object, so whatever a test leaves in these fields reaches the
// next one unless init or cleanup deals with it.
class TestIdentificationPage : public QObject {
    Q_OBJECT

private:
    // Created before the store is initialised and released after the window, so the server is
    // still there for as long as a page may talk to it.
    std::unique_ptr<ServerTestEnvironment> env;
    std::unique_ptr<MyApp> root;
    // The application-wide instance, not one made for the test: it outlives each test, and init
    // initialises it again for the next one.
    AppDatabase& store = AppDatabase::instance();
    // Handed to showRoot with the page; the tests read it as the snack bars shown since init
    // cleared it.
    QList<SnackBarMessage> messages;
    // Counts the calls of the callback given to the page. Reaching the code page must leave it at
    // 0.
    int doneCalls = 0;

    // The page is handed to showRoot and no test deletes it. The returned pointer is for use
    // within the test, before cleanup resets the window.
    IdentificationPage* showPage()
    {
        auto* page = new IdentificationPage(store, [this] { ++doneCalls; });
        showRoot(root, page, {900, 900}, messages);
        return page;
    }

    // The name and the email carry outer blanks on purpose, so that a test can tell the trimmed
    // text in the row and the request from the untouched text in the field. Text typed earlier in
    // these four fields is replaced.
    static void fill(IdentificationPage* page, const QString& nom = QStringLiteral("  Mbuyi Jean "))
    {
        page->nomField()->setText(nom);
        page->adresseField()->setText(QStringLiteral("Limete 12"));
        page->telephoneField()->setText(QStringLiteral("0612345678"));
        page->emailField()->setText(QStringLiteral(" jean@exemple.cd "));
    }

    // Returns null when the code page has not come up before the wait ends, so callers check the
    // result before going on.
    CodeValidationPage* pushedCodePage()
    {
        // The cast gives null while another page is on top, which keeps the wait going. It is
        // repeated below because the wait reports only success or failure.
        const bool pushed = waitUntil([&] { return qobject_cast<CodeValidationPage*>(root->navigator()->top()); });
        return pushed ? qobject_cast<CodeValidationPage*>(root->navigator()->top()) : nullptr;
    }

    // Reads the table itself rather than asking the page. The query sets no order, so a test that
    // takes the first row counts on there being just one.
    SqlRows users()
    {
        auto db = await(store.database());
        return await(db->query(QStringLiteral("SELECT uuid, id, sync, nom, telephone FROM dorvel_utilisateur")));
    }

    // Writes a picture twice as wide as the 512 pixels expected of the chosen photo, and as PNG,
    // while the photo is later decoded as JPEG. Both the scaling and the conversion therefore
    // show.
    QString pickablePicture()
    {
        QImage image(1024, 600, QImage::Format_RGB32);
        image.fill(QColor(0x51, 0x5b, 0x92));
        const QString path = env->path(QStringLiteral("photo.png"));
        image.save(path);
        return path;
    }

    // Chooses the gallery in the source dialog as soon as it opens.
    void chooseGallerySoon()
    {
        // Must be called before the photo capture is awaited, because that wait ends only once a
        // source has been chosen. The timer fires a single time, so the dialog has to be visible
        // after 50 ms.
        QTimer::singleShot(50, this, [] {
            // The dialog is made inside the page and no pointer to it comes out, so it is looked
            // for among the top-level windows; hidden ones are passed over.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    if (auto* gallery = dialog->findChild<QToolButton*>(QStringLiteral("choice0")))
                        gallery->click();
                }
            }
        });
    }

private Q_SLOTS:
    // Called before each test function and, in data-driven tests, before each data row, so two
    // rows never share a window or a list of snack bars. The environment has to exist before the
    // store is initialised.
    void init()
    {
        env = std::make_unique<ServerTestEnvironment>();
        await(store.initialize());
        messages.clear();
        doneCalls = 0;
    }

    // Also runs after a failed check. The file chooser is a static hook that would otherwise carry
    // over to the next test; the window goes before the environment, the reverse of their
    // creation.
    void cleanup()
    {
        ImagePicker::setFileChooser({});
        root.reset();
        env.reset();
    }

    // Each refused value breaks a single rule, so its message can come from that rule alone. An
    // empty optional means the value is accepted.
    void telephoneRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QString>>("message");

        QTest::newRow("blank") << "   " << std::optional<QString>(QStringLiteral("Le champ telephone est obligatoire."));
        QTest::newRow("nine digits") << "061234567"
                                     << std::optional<QString>(QStringLiteral("Le numéro de téléphone doit contenir 10 chiffres."));
        QTest::newRow("ten digits starting with 1")
            << "1612345678" << std::optional<QString>(QStringLiteral("Le numéro de téléphone doit commencer par 0."));
        // Ten characters long and starting with 0, so neither the length nor the first digit can
        // account for the refusal.
        QTest::newRow("a letter inside")
            << "06123a5678" << std::optional<QString>(QStringLiteral("Le numéro de téléphone ne doit contenir que des chiffres."));
        QTest::newRow("ten digits starting with 0") << "0612345678" << std::optional<QString>();
        QTest::newRow("surrounding blanks are trimmed") << " 0612345678 " << std::optional<QString>();
    }

    void telephoneRule()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(IdentificationPage::_validateTelephone(value), message);
    }

    void emailRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<QString>>("message");

        const std::optional<QString> invalid(QStringLiteral("Saisissez une adresse email valide."));
        QTest::newRow("blank") << "" << std::optional<QString>(QStringLiteral("Le champ email est obligatoire."));
        QTest::newRow("no dot") << "jean@exemple" << invalid;
        QTest::newRow("no at") << "jean.exemple.cd" << invalid;
        // Accepted: a dot and an at sign must both be present, but the dot need not follow the at
        // sign.
        QTest::newRow("dot before at") << "a.b@c" << std::optional<QString>();
        QTest::newRow("usual address") << "jean@exemple.cd" << std::optional<QString>();
    }

    void emailRule()
    {
        QFETCH(QString, value);
        QFETCH(std::optional<QString>, message);
        QCOMPARE(IdentificationPage::_validateEmail(value), message);
    }

    // Of the fourteen keys, the letter is dropped without using up one of the ten places, and the
    // last three digits no longer fit: "06a12345678999" leaves "0612345678". Real key events are
    // sent so that the input's own filtering takes part.
    void telephoneInputTakesTenDigitsAtMost()
    {
        IdentificationPage* page = showPage();
        QTest::keyClicks(page->telephoneField()->input(), QStringLiteral("06a12345678999"));
        QCOMPARE(page->telephoneField()->text(), QStringLiteral("0612345678"));
        QCOMPARE(page->telephoneField()->counterText(), QStringLiteral("10/10"));
    }

    // The form is checked within the click itself, so the error and the lowered flag can be read
    // at once. Only the blank field gets an error.
    void blankNameStopsBeforeAnythingIsWritten()
    {
        IdentificationPage* page = showPage();
        fill(page, QStringLiteral("   "));
        page->submitButton()->click();
        QCOMPARE(page->nomField()->errorText(), std::optional<QString>(QStringLiteral("Le champ nom est obligatoire.")));
        QCOMPARE(page->telephoneField()->errorText(), std::optional<QString>());
        QVERIFY(!page->isSubmitting());
        // A write or a request started by mistake would come from the event loop, so it gets time
        // to appear before its absence is checked.
        runFor(100);
        QVERIFY(!await(store.hasUtilisateur()));
        QVERIFY(env->server().requests().isEmpty());
    }

    // Follows a whole registration: the local row is made, sent with stamp 0, then given the stamp
    // from the answer before the code page opens.
    void registrationWithoutPhotoDeclaresTheUserAndOpensTheCodePage()
    {
        env->server().answerJson(QStringLiteral("POST"), kUsers, 201, R"({"status":"ok","data":{"sync":42}})");
        IdentificationPage* page = showPage();
        fill(page);
        page->submitButton()->click();
        // Read straight after the click, with no event loop in between: the flag and the disabled
        // button must already be set, or a second click could submit again.
        QVERIFY(page->isSubmitting());
        QVERIFY(!page->submitButton()->isEnabled());
        CodeValidationPage* codePage = pushedCodePage();
        QVERIFY(codePage);

        const SqlRows rows = users();
        QCOMPARE(rows.size(), 1);
        // 42 comes from the server's answer. It is read right after the code page appears, so the
        // stamp has to be stored before the push.
        QCOMPARE(rows.first().integer("sync"), 42);
        QCOMPARE(rows.first().text("nom"), QStringLiteral("Mbuyi Jean"));
        const auto sent = env->server().requestsTo(kUsers);
        QCOMPARE(sent.size(), 1);
        const Json body = Json::parse(sent.first().body.toStdString());
        // Gathered as a list, so the comparison covers the order of the keys in the body as well
        // as their presence.
        QStringList keys;
        for (const auto& item : body.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, QStringList({"uuid", "id", "sync", "nom", "adresse", "telephone", "email", "type_utilisateur",
                                    "date_enregistrement"}));
        // The uuid and the id are given on this side and sent along, so the body must carry the
        // same ones as the row.
        QCOMPARE(QString::fromStdString(body["uuid"].get<std::string>()), rows.first().text("uuid").value());
        QCOMPARE(body["id"].get<qint64>(), rows.first().integer("id").value());
        // The body was built before the answer came, so it holds 0 although the row now holds 42.
        QCOMPARE(body["sync"].get<int>(), 0);
        QCOMPARE(body["nom"].get<std::string>(), std::string("Mbuyi Jean"));
        QCOMPARE(body["email"].get<std::string>(), std::string("jean@exemple.cd"));
        QCOMPARE(body["type_utilisateur"].get<int>(), 1);
        QVERIFY(env->server().requests().size() == 1);  // no photo upload

        QCOMPARE(codePage->findChild<QLabel*>(QStringLiteral("telephoneLabel"))->text(), QStringLiteral("0612345678"));
        QVERIFY(messages.isEmpty());
        QCOMPARE(doneCalls, 0);

        // Back from the code page: the form is there again, ready for another submission.
        root->navigator()->pop();
        // Waited for rather than read at once, since the submission may still have to resume after
        // the code page is gone.
        QVERIFY(waitUntil([&] { return bool(!page->isSubmitting()); }));
        // The outer blanks are still there: trimming applies to what is stored and sent, not to
        // the field.
        QCOMPARE(page->nomField()->text(), QStringLiteral("  Mbuyi Jean "));
    }

    // A 409 is not treated as a failure: the user goes on to the code page, with a blue notice in
    // place of the red one.
    void knownTelephoneGoesOnToTheCodePage()
    {
        env->server().answerJson(QStringLiteral("POST"), kUsers, 409, R"({"message":"exists","data":{"sync":9}})");
        IdentificationPage* page = showPage();
        fill(page);
        page->submitButton()->click();
        QVERIFY(pushedCodePage());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Ce numéro de téléphone est déjà enregistré. Saisissez le code de "
                                                       "validation reçu pour continuer."));
        QCOMPARE(messages.first().background->name(), QStringLiteral("#1976d2"));
        QCOMPARE(messages.first().durationMs, 6000);
        QVERIFY(messages.first().floating);
        // The stamp 9 in the 409 answer is not taken over; the local row keeps 0.
        QCOMPARE(users().first().integer("sync"), 0);
    }

    // Only the beginning is given here, since the reason after the dash varies. Status 0 stands
    // for a request that got no HTTP answer.
    void refusedRegistrationStaysOnThePage_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("start");

        QTest::newRow("server error") << true << QStringLiteral("Échec envoi utilisateur au serveur (HTTP 500) — ");
        QTest::newRow("no server") << false << QStringLiteral("Échec envoi utilisateur au serveur (HTTP 0) — ");
    }

    void refusedRegistrationStaysOnThePage()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, start);
        // Either the server answers 500, or the address is pointed at a closed port so that the
        // connection itself fails. Both are settled before the page is shown.
        if (reachable)
            env->server().answerJson(QStringLiteral("POST"), kUsers, 500, R"({"message":"Panne du serveur"})");
        else
            qputenv("DORVEL_SERVER_URL", QStringLiteral("http://127.0.0.1:%1").arg(LocalTestServer::closedPort()).toUtf8());
        IdentificationPage* page = showPage();
        fill(page);
        page->submitButton()->click();
        QVERIFY(waitUntil([&] { return bool(!page->isSubmitting()); }));
        QCOMPARE(messages.size(), 1);
        const QString text = messages.first().text;
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(".\nVeuillez vérifier votre connexion et réessayer.")), qPrintable(text));
        QCOMPARE(messages.first().background->name(), kRed);
        QCOMPARE(messages.first().durationMs, 7000);
        // With nothing to pop, the identification page is the only one on the stack, so no code
        // page was pushed.
        QVERIFY(!root->navigator()->canPop());
        QVERIFY(page->submitButton()->isEnabled());
        // The row is written before the server is asked, so it remains after a refusal and the
        // next attempt can reuse it.
        QCOMPARE(users().size(), 1);
    }

    // The window's closing asks before typed identification goes, and not once the store holds
    // what is typed (the server may have refused it: the next start finds the user there); typed
    // over since, it asks again. "Annuler" keeps the window and the text.
    void typingIsAskedAboutWhenTheWindowCloses_data()
    {
        // The columns are the steps of one scenario: type a name, submit it, type over the
        // address, then pick a button. The last column matters only in rows where the question
        // comes up.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("typedOver");
        QTest::addColumn<bool>("quitter");
        QTest::newRow("nothing typed") << false << false << QString() << true;
        QTest::newRow("typed, stay") << true << false << QString() << false;
        QTest::newRow("typed, leave") << true << false << QString() << true;
        QTest::newRow("written") << true << true << QString() << true;
        QTest::newRow("written, then typed over, stay") << true << true << QStringLiteral("Limete 14") << false;
    }

    void typingIsAskedAboutWhenTheWindowCloses()
    {
        QFETCH(bool, typed);
        QFETCH(bool, written);
        QFETCH(QString, typedOver);
        QFETCH(bool, quitter);
        env->server().answerJson(QStringLiteral("POST"), kUsers, 500, R"({"message":"Panne"})");
        IdentificationPage* page = showPage();
        // The test tells a closed window from an open one by its visibility, so the window must
        // really be on screen before anything is typed or closed.
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        if (typed)
            QTest::keyClicks(page->nomField()->input(), QStringLiteral("Mbuyi Jean"));
        // The server answers 500 here, yet the row is in the store. That is enough for the typed
        // text to count as kept.
        if (written) {
            fill(page);
            page->submitButton()->click();
            QVERIFY(waitUntil([&] { return !page->isSubmitting(); }));
            QCOMPARE(users().size(), 1);
        }
        if (!typedOver.isEmpty()) {
            // Emptied first, because the submitted "Limete 12" is still in the field and the new
            // keys would otherwise be added to it.
            page->adresseField()->input()->clear();
            QTest::keyClicks(page->adresseField()->input(), typedOver);
        }
        root->close();
        // For the "written" row this gives true && (false || false), so the window closes without
        // a question. With "Limete 14" typed over, it gives true && (false || true), and the
        // question must come.
        const bool asked = typed && (!written || !typedOver.isEmpty());
        if (!asked) {
            QVERIFY(waitUntil([&] { return !root->isVisible(); }));
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
            return;
        }
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications de l'identification ne sont pas enregistrées. Fermer la fenêtre les abandonne."));
        QTest::mouseClick(question->findChild<QPushButton*>(quitter ? QStringLiteral("confirmButton") : QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        if (quitter) {
            QVERIFY(waitUntil([&] { return !root->isVisible(); }));
            return;
        }
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        // A close that comes late would pass unnoticed if visibility were read at once, so the
        // event loop runs a little longer.
        runFor(50);
        QVERIFY(root->isVisible());
        // After a submission the name field holds the blank-padded text from fill, so in that row
        // the address, typed last, is the field to compare.
        if (typedOver.isEmpty())
            QCOMPARE(page->nomField()->text(), QStringLiteral("Mbuyi Jean"));
        else
            QCOMPARE(page->adresseField()->text(), typedOver);
    }

    void repeatedSubmissionReusesTheLocalUser()
    {
        env->server().answerJson(QStringLiteral("POST"), kUsers, 500, R"({"message":"Panne"})");
        IdentificationPage* page = showPage();
        fill(page);
        page->submitButton()->click();
        QVERIFY(waitUntil([&] { return bool(!page->isSubmitting()); }));
        // Replaces the 500 set above for the same path, so the second click meets a server that
        // accepts.
        env->server().answerJson(QStringLiteral("POST"), kUsers, 200, R"({"status":"ok","data":{"sync":7}})");
        page->submitButton()->click();
        QVERIFY(pushedCodePage());

        const auto sent = env->server().requestsTo(kUsers);
        QCOMPARE(sent.size(), 2);
        const Json first = Json::parse(sent[0].body.toStdString());
        const Json second = Json::parse(sent[1].body.toStdString());
        // Same uuid and id in both bodies: the second attempt sends the row the first one left
        // instead of making another, so the table still holds one user, now with stamp 7.
        QVERIFY(first["uuid"] == second["uuid"]);
        QVERIFY(first["id"] == second["id"]);
        QCOMPARE(users().size(), 1);
        QCOMPARE(users().first().integer("sync"), 7);
    }

    void malformedAnswerEndsTheSubmission_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");

        QTest::newRow("data not an object")
            << QByteArray(R"({"data":"oui"})")
            << QStringLiteral("Erreur enregistrement : type 'String' is not a subtype of type 'Map<String, dynamic>?'");
        // A stamp written as a number ("12") is read as every received number is: that number.
        QTest::newRow("sync not a number") << QByteArray(R"({"data":{"sync":"douze"}})")
                                           << QStringLiteral("Erreur enregistrement : type 'String' is not a subtype of type 'num?'");
    }

    // The status is 200, so the failure comes from the content alone. The submitting flag must
    // drop on this path too, or the form would stay locked.
    void malformedAnswerEndsTheSubmission()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        env->server().answerJson(QStringLiteral("POST"), kUsers, 200, answer);
        IdentificationPage* page = showPage();
        fill(page);
        page->submitButton()->click();
        QVERIFY(waitUntil([&] { return bool(!page->isSubmitting()); }));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, message);
        QCOMPARE(messages.first().background->name(), kRed);
        QCOMPARE(messages.first().durationMs, 7000);
        QVERIFY(!root->navigator()->canPop());
    }

    void photoIsChosenAndSentWithItsStamp_data()
    {
        // The status and the body are the server's answer to the upload. The stamp is what the
        // photo's row must hold afterwards, and an empty warning means no snack bar at all.
        QTest::addColumn<int>("photoStatus");
        QTest::addColumn<QByteArray>("photoAnswer");
        QTest::addColumn<qint64>("photoSync");
        QTest::addColumn<QString>("warning");

        // When both stamps are present, new_sync wins over sync: 77 is stored, not 5. The next row
        // shows sync used when it stands alone.
        QTest::newRow("new_sync") << 200 << QByteArray(R"({"data":{"new_sync":77,"sync":5}})") << qint64(77) << QString();
        QTest::newRow("sync only") << 200 << QByteArray(R"({"data":{"sync":5}})") << qint64(5) << QString();
        // A number written as text, blanks included, is still read as that number.
        QTest::newRow("new_sync written as a number") << 200 << QByteArray(R"({"data":{"new_sync":" 77 ","sync":5}})")
                                                      << qint64(77) << QString();
        // A stamp no row may hold is not written, nor the older one beside it: the photo stays unsent.
        QTest::newRow("unsigned new_sync") << 200 << QByteArray(R"({"data":{"new_sync":18446744073709551615,"sync":5}})")
                                           << qint64(0) << QString();
        // A refused photo leaves stamp 0 and brings a warning, but the registration itself still
        // goes through.
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"Trop lourd"})") << qint64(0)
                                 << QStringLiteral("Avertissement : échec envoi photo (HTTP 500) — ");
    }

    void photoIsChosenAndSentWithItsStamp()
    {
        QFETCH(int, photoStatus);
        QFETCH(QByteArray, photoAnswer);
        QFETCH(qint64, photoSync);
        QFETCH(QString, warning);

        const QString picture = pickablePicture();
        ImagePicker::setFileChooser([picture](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return picture; });
        env->server().answerJson(QStringLiteral("POST"), kUsers, 200, R"({"data":{"sync":3}})");
        // The pattern stands in for the user's uuid, which does not exist until the form is
        // submitted. The handler reads the row's values by reference, so it must not be called
        // after this function ends.
        env->server().handle(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/utilisateur/.*/photo"),
                             [&](const LocalTestServer::Request&) {
                                 LocalTestServer::Answer answer;
                                 answer.status = photoStatus;
                                 answer.body = photoAnswer;
                                 return answer;
                             });
        IdentificationPage* page = showPage();
        chooseGallerySoon();
        await(page->_capturerPhoto());
        QVERIFY(page->photo());
        const QImage chosen = QImage::fromData(*page->photo(), "JPEG");
        // 1024 pixels wide before, 512 after: the picture is scaled down when it is chosen, not
        // when it is sent.
        QCOMPARE(chosen.width(), 512);

        fill(page);
        // Started just before the click, so that it gathers the lines written during the
        // submission.
        StdoutCapture output;
        page->submitButton()->click();
        // The code page is expected in all the rows, the refused photo included.
        QVERIFY(pushedCodePage());
        const SqlRows rows = users();
        const QString uuid = rows.first().text("uuid").value();
        // The upload is written as the other requests are, the picture left out.
        const QString url = env->server().baseUrl() + QStringLiteral("/demo/dorvel/utilisateur/") + uuid + QStringLiteral("/photo");
        QVERIFY(output.lines().contains("[sync] → POST " + url));
        QVERIFY(output.lines().contains("[sync] ← POST " + url + " HTTP " + QString::number(photoStatus)));
        const auto uploads = env->server().requestsTo(QStringLiteral("/demo/dorvel/utilisateur/") + uuid + QStringLiteral("/photo"));
        QCOMPARE(uploads.size(), 1);
        const LocalTestServer::Request& upload = uploads.first();
        auto db = await(store.database());
        const SqlRows photos = await(db->query(QStringLiteral("SELECT uuid, id, sync FROM dorvel_photo_utilisateur")));
        QCOMPARE(photos.size(), 1);
        QCOMPARE(upload.part("id")->content, QByteArray::number(photos.first().integer("id").value()));
        // The form was built before the answer, so it carries 0 even where the row ends up with 77
        // or 5.
        QCOMPARE(upload.part("sync")->content, QByteArray("0"));
        QCOMPARE(upload.part("uuid")->content, photos.first().text("uuid")->toUtf8());
        QCOMPARE(upload.part("utilisateur_uuid")->content, uuid.toUtf8());
        // The file is named after the user's uuid, not the photo's own, which travels in the
        // "uuid" part.
        QCOMPARE(upload.part("photo")->filename, uuid + QStringLiteral(".jpg"));
        // The bytes sent are those the page holds; the picture is not encoded again on the way.
        QCOMPARE(upload.part("photo")->content, *page->photo());
        QCOMPARE(photos.first().integer("sync"), photoSync);
        if (warning.isEmpty()) {
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().text.startsWith(warning), qPrintable(messages.first().text));
            QCOMPARE(messages.first().background->name(), QStringLiteral("#f57c00"));
            QCOMPARE(messages.first().durationMs, 6000);
        }
    }
};

// Supplies a main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestIdentificationPage)
#include "test_identification_page.moc"
