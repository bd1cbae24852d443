#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/course/course_fixture.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/parent/parent_ecole_page.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/statistics/saisie_statistiques_ecole_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"
#include "support/store_hold.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using StoreSql::execute;
using StoreSql::query;

namespace {

const QString kEcole = QStringLiteral("e1");

EcoleAvecRole ecole(RoleUtilisateur role)
{
    EcoleAvecRole ecole;
    ecole.uuid = kEcole;
    ecole.nom = QStringLiteral("Institut Umoja");
    ecole.role = role;
    ecole.approuve = true;
    return ecole;
}

} // namespace

// A page closed (popped and deleted) while its load or its save waits on a busy store: when the
// store answers, nothing of the page is touched any more, and what was being saved still lands.
class TestClosedWhileWaiting : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;

    template <typename Page>
    Page* push(Page* page)
    {
        showRoot(root, new QWidget, {1280, 800}, messages);
        UnawaitedTask::start(root->navigator()->push(page));
        return page;
    }

    // Pops the page and lets its deletion happen now, while the store is still held.
    void close(QWidget* page)
    {
        const QPointer<QWidget> watched(page);
        QVERIFY(root->navigator()->top() == page);
        QVERIFY(root->navigator()->pop());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        await(AppDatabase::instance().initialize());
        messages.clear();
    }

    void cleanup()
    {
        root.reset();
        StoreHold::drain();
        env.reset();
    }

    // The school page's first load reads the years, then the school's sections; the parent's
    // page reads the years, then the children.
    void pageClosedDuringItsFirstLoad_data()
    {
        QTest::addColumn<bool>("parent");
        QTest::newRow("school page") << false;
        QTest::newRow("parent's page") << true;
    }

    void pageClosedDuringItsFirstLoad()
    {
        QFETCH(bool, parent);
        auto* hold = new StoreHold;
        if (parent) {
            auto* page = push(new ParentEcolePage(ecole(RoleUtilisateur::parent)));
            QVERIFY(page->isLoading());
            close(page);
        } else {
            auto* page = push(new EcoleDetailPage(ecole(RoleUtilisateur::administrateur)));
            QVERIFY(page->chargementFiltres());
            close(page);
        }
        hold->release();
        StoreHold::drain();
        delete hold;
        QVERIFY(messages.isEmpty());
    }

    // The draft is written all the same; the page that asked for it is gone.
    void statisticsEntryClosedDuringItsSave()
    {
        const SqlRow fiche{{"uuid", "fiche"}, {"nom_etablissement", "Lycée Tuendelee"},
                           {"niveau_option", "Enseignement primaire"}};
        auto* page = push(new SaisieStatistiquesEcolePage(fiche, std::nullopt));
        StoreHold::drain();
        auto* hold = new StoreHold;
        page->brouillonBouton()->click();
        QVERIFY(page->enregistrementEnCours());
        close(page);
        hold->release();
        StoreHold::drain();
        delete hold;
        QCOMPARE(query("SELECT info_ecole_uuid FROM statistiques_ecole").size(), 1);
    }

    // The new type is written, then the form would read the school's types again.
    void evaluationFormClosedWhileItsNewTypeIsWritten()
    {
        CourseFixture::seedCourse();
        auto* form = push(new NouvelleEvaluationPage({.ecoleUuid = kEcole,
                                                      .classeUuid = QStringLiteral("k1"),
                                                      .anneeUuid = QStringLiteral("a1"),
                                                      .cours = CourseFixture::cours(),
                                                      .periodeUuid = QStringLiteral("p1"),
                                                      .periodeNom = QStringLiteral("1re période")}));
        QVERIFY(waitUntil([&] { return !form->isChargement(); }));
        QTest::mouseClick(form->findChild<QToolButton*>("ajouterType"), Qt::LeftButton);
        QDialog* dialog = shownDialog("ajoutTypeEvaluationDialog");
        QVERIFY(dialog);
        dialog->findChild<TextFormField*>("nomType")->setText("Interrogation");
        auto* hold = new StoreHold;
        const QPointer<QDialog> answered(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        // The dialog goes once its answer is read: the form then waits on the type's insert.
        QVERIFY(waitUntil([&] { return answered.isNull(); }));
        close(form);
        hold->release();
        StoreHold::drain();
        delete hold;
        QCOMPARE(query("SELECT nom FROM dorvel_type_evaluation WHERE ecole_uuid = 'e1'").size(), 1);
    }

    // The course file closes the form from the callback that receives the saved evaluation:
    // the form goes while its own save still runs.
    void evaluationFormDeletedByItsSaveCallback()
    {
        CourseFixture::seedCourse();
        execute("INSERT INTO dorvel_type_evaluation (uuid, id, sync, ecole_uuid, nom) VALUES ('t1', 1, 1, 'e1', 'Examen')");
        showRoot(root, new QWidget, {1280, 800}, messages);
        QPointer<NouvelleEvaluationPage> form;
        QStringList received;
        form = new NouvelleEvaluationPage(
            {.ecoleUuid = kEcole,
             .classeUuid = QStringLiteral("k1"),
             .anneeUuid = QStringLiteral("a1"),
             .cours = CourseFixture::cours(),
             .periodeUuid = QStringLiteral("p1"),
             .periodeNom = QStringLiteral("1re période"),
             .onEnregistre = [&form, &received](const EvaluationItem& saved) {
                 delete form.data();
                 received << saved.matiere;
             }});
        form->show();
        QVERIFY(waitUntil([&] { return !form->isChargement(); }));
        form->matiereField()->setText("Algèbre");
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form.isNull(); }));
        QCOMPARE(received, QStringList{"Algèbre"});
        QCOMPARE(query("SELECT matiere FROM dorvel_evaluation").size(), 1);
    }
};

QTEST_MAIN(TestClosedWhileWaiting)
#include "test_closed_while_waiting.moc"
