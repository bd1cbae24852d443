#include "school_fixture.h"

#include "pages/course/cours_detail_page.h"
#include "pages/course/tab_lecons.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_message.h"
#include "platform/ui/lazy_card_grid.h"

#include <QComboBox>
#include <QFrame>
#include <QTest>
#include <QToolButton>

namespace {

const QString kEcole = QStringLiteral("e-umoja");
const QString kAnnee = QStringLiteral("an-2024");
const QString kSection = QStringLiteral("s-sci");
const QString kClasse = QStringLiteral("c-1a");
const QString kSalle = QStringLiteral("r-12a");

// The drop-downs' pop-up frames in the window that the style sheet style does not style, so that
// what it computed for them stays once they are gone.
QStringList popupsKeptByTheStyle(const QWidget* window)
{
    QStringList kept;
    for (const QComboBox* box : window->findChildren<QComboBox*>())
        for (const QFrame* frame : box->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            if (frame->isWindow() && !frame->testAttribute(Qt::WA_StyleSheet))
                kept << (box->objectName().isEmpty() ? box->accessibleName() : box->objectName());
    return kept;
}

} // namespace

// Opening a pupil's record or a course file through the school page and leaving it leaves
// nothing behind in the toolkit's style: its records of the screens' drop-downs go with them.
class TestScreensLeftBehind : public QObject, private SchoolFixture {
    Q_OBJECT

private:
    void seed()
    {
        row(QStringLiteral("dorvel_ecole"), {{"uuid", kEcole}, {"id", 1}, {"sync", 0}, {"nom", "Institut Umoja"}});
        row(QStringLiteral("dorvel_annee_scolaire"), {{"uuid", kAnnee}, {"id", 1}, {"sync", 1}, {"annee", "2024-2025"}});
        row(QStringLiteral("dorvel_section"), {{"uuid", kSection}, {"id", 1}, {"sync", 1}, {"nom", "Scientifique"}});
        row(QStringLiteral("dorvel_section_ecole"), {{"uuid", "se"}, {"id", 1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"section_uuid", kSection}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", kClasse}, {"id", 1}, {"sync", 1}, {"section_uuid", kSection}, {"nom", "1ère A"}});
        row(QStringLiteral("dorvel_salle"),
            {{"uuid", kSalle}, {"id", 1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"classe_uuid", kClasse}, {"num_salle", "12 A"}});
        row(QStringLiteral("dorvel_eleve"), {{"uuid", "el-1"}, {"id", 1}, {"sync", 0}, {"nom", "Amisi"}, {"postnom", "Po"},
                                             {"prenom", "Grâce"}, {"sexe", "F"}});
        row(QStringLiteral("dorvel_eleve_salle_annee"),
            {{"uuid", "esa-1"}, {"id", 1}, {"sync", 0}, {"eleve_uuid", "el-1"}, {"annee_scolaire_uuid", kAnnee},
             {"ecole_uuid", kEcole}, {"classe_uuid", kClasse}, {"salle_uuid", kSalle}});
        row(QStringLiteral("dorvel_cours"), {{"uuid", "co-1"}, {"id", 1}, {"sync", 1}, {"nom", "Mathématiques"}});
        row(QStringLiteral("dorvel_cours_classe"),
            {{"uuid", "cc-1"}, {"id", 1}, {"sync", 1}, {"cours_uuid", "co-1"}, {"classe_uuid", kClasse},
             {"annee_scolaire_uuid", kAnnee}, {"coefficient", 2}, {"nombre_heure_semaine", 4}});
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p-1"}, {"id", 1}, {"sync", 1}, {"nom", "Première période"}});
    }

    EcoleDetailPage* showPage()
    {
        EcoleAvecRole ecole;
        ecole.uuid = kEcole;
        ecole.nom = QStringLiteral("Institut Umoja");
        ecole.role = RoleUtilisateur::administrateur;
        ecole.approuve = true;
        auto* page = new EcoleDetailPage(ecole);
        showRoot(root, page, {1280, 860}, messages);
        if (!waitUntil([&] { return !page->chargementFiltres() && settled(page); }))
            return nullptr;
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kSection);
        if (!waitUntil([&] { return page->classes().size() == 1 && settled(page); }))
            return nullptr;
        auto classe = page->_onClasseChanged(kClasse);
        if (!waitUntil([&] { return page->salles().size() == 1 && settled(page); }))
            return nullptr;
        page->_onSalleChanged(kSalle);
        return waitUntil([&] { return settled(page); }) ? page : nullptr;
    }

    static void chooseOption(EcoleDetailPage* page, OngletConfig::Onglet onglet)
    {
        QTest::mouseClick(page->panel()->tabEntries().at(int(onglet)), Qt::LeftButton);
    }

    // The pupil's card clicked, the record shown with its fees and messages read, and its back
    // button clicked: the list is back.
    static bool openAndLeaveRecord(EcoleDetailPage* page)
    {
        if (!waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid() && page->tabEleves()->grid()->builtCount() > 0; }))
            return false;
        QTest::mouseClick(page->tabEleves()->grid()->cardAt(0), Qt::LeftButton);
        EleveDetailPage* dossier = nullptr;
        if (!waitUntil([&] {
                dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
                return dossier && dossier->isVisible() && !dossier->tabFrais()->isLoading() && !dossier->tabMessage()->isLoading();
            }))
            return false;
        QTest::mouseClick(dossier->backButton(), Qt::LeftButton);
        return waitUntil([&] { return !page->eleveSelectionne() && page->tabEleves() && page->tabEleves()->grid(); });
    }

    // "Cours", the course's card, the file shown with its lessons read, then its back button
    // and "Élèves" again. What the style does not let go is read while the file is shown.
    static bool openAndLeaveCourseFile(EcoleDetailPage* page, QStringList& keptByTheStyle)
    {
        chooseOption(page, OngletConfig::Onglet::cours);
        if (!waitUntil([&] { return page->tabCours() && page->tabCours()->grid() && page->tabCours()->grid()->builtCount() > 0; }))
            return false;
        QTest::mouseClick(page->tabCours()->grid()->cardAt(0), Qt::LeftButton);
        CoursDetailPage* dossier = nullptr;
        if (!waitUntil([&] {
                dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
                return dossier && dossier->isVisible() && dossier->isPeriodesChargees() && dossier->tabLecons()
                    && !dossier->tabLecons()->isChargement();
            }))
            return false;
        keptByTheStyle << popupsKeptByTheStyle(page->window());
        QTest::mouseClick(dossier->backButton(), Qt::LeftButton);
        if (!waitUntil([&] { return !page->coursSelectionne() && settled(page) && page->tabCours(); }))
            return false;
        chooseOption(page, OngletConfig::Onglet::eleves);
        return waitUntil([&] { return page->tabEleves() != nullptr; });
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }
    void init() { startTest([this] { seed(); }); }
    void cleanup() { endTest(); }

    void openingsLeaveNothingBehind()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QStringList keptByTheStyle;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(openAndLeaveRecord(page));
            QVERIFY(openAndLeaveCourseFile(page, keptByTheStyle));
        }
        // The side panel's drop-downs, built again at each redraw, and the course file's
        // period filter: the style lets each one's records go with it.
        QCOMPARE(keptByTheStyle, QStringList());
    }
};

QTEST_MAIN(TestScreensLeftBehind)
#include "test_screens_left_behind.moc"
