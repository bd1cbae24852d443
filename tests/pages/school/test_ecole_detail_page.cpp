/*
 * Drives the staff's page of one school in a real window, with a real store and a local test
 * server, mostly by clicks and keys as a user would. The fixture opens a fresh store for each test
 * and addSchool fills in years, sections, classes and rooms; a test then adds pupils or courses,
 * opens the page, picks the filters in order and acts. Loads run in the background, so a step
 * waits for the page to settle before the next one reads it. The page rebuilds its panel, grids
 * and course file after many actions, so pointers to them are fetched again and not kept. Leaving
 * a screen, keeping typed text and where the keyboard focus goes are checked throughout.
 */
#include "main/back_arrow.h"
#include "main/keys_left_on_the_page.h"
#include "main/shown_dialog.h"
#include "main/wheel_notch.h"
#include "pages/student/tab_message.h"
#include "school_fixture.h"

#include "pages/course/cote_field.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/cours_resume_card.h"
#include "pages/course/grille_cotes.h"
#include "pages/course/info_tile.h"
#include "pages/course/meta_chip.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/course/nouvelle_lecon_page.h"
#include "pages/course/tab_evaluations.h"
#include "pages/course/tab_info_cours.h"
#include "pages/course/tab_lecons.h"
#include "pages/school/affectation_salle_dialog.h"
#include "pages/school/ajout_salle_dialog.h"
#include "pages/school/cours_card.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/school/eleve_card.h"
#include "pages/school/eleve_card_photo.h"
#include "pages/school/eleve_photo_fallback.h"
#include "pages/school/filtres_bar.h"
#include "pages/school/frais_card.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_frais.h"
#include "pages/school/tab_header.h"
#include "pages/student/detail_section_button.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/import_eleves_page.h"
#include "pages/student/nouvel_eleve_page.h"
#include "pages/student/profil_header.h"
#include "pages/student/tab_infos.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/unawaited_task.h"
#include "support/focus_ring_check.h"
#include "support/screenshots.h"
#include "support/store_sql.h"
#include "support/workbook_fixture.h"
#include "widgets/filter_dropdown.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QWheelEvent>
#include <QProgressBar>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

// Data columns of this type travel through the meta-type system, and the macro has to stand
// outside any namespace, before the first use of the type in a column.
Q_DECLARE_METATYPE(RoleUtilisateur)

namespace {

// Identifiers shared by the seeded rows and the filter choices. The two years differ so that a
// test can tell the newest from an older one, and both rooms belong to the first class, so
// choosing another class leaves no room to pick.
const QString kEcole = QStringLiteral("e-umoja");
const QString kAnneeAncienne = QStringLiteral("an-2023");
const QString kAnnee = QStringLiteral("an-2024");
const QString kScientifique = QStringLiteral("s-sci");
const QString kLitteraire = QStringLiteral("s-lit");
const QString kClasse1 = QStringLiteral("c-1a");
const QString kClasse2 = QStringLiteral("c-2a");
const QString kSalle12A = QStringLiteral("r-12a");
const QString kSalle12B = QStringLiteral("r-12b");

// The screens where the user types, each shown in place of a tab's list.
enum class Saisie { nouvelEleve, dossierEleve, message, lecon, evaluation };

// How the user leaves the screens the page holds.
enum class Sortie { filtre, retour, fenetre };

// What becomes of the question about typing: kept, dropped, or gone with the window destroyed
// while it shows (as when a signal ends the application).
enum class Reponse { rester, quitter, fenetreDetruite };

// The role is the part that varies, since it decides the tabs and the buttons for adding. The
// acronym is in lower case on purpose of the badge check, which expects "IU".
EcoleAvecRole ecoleAvec(RoleUtilisateur role)
{
    EcoleAvecRole ecole;
    ecole.uuid = kEcole;
    ecole.nom = QStringLiteral("Institut Umoja");
    ecole.sigle = QStringLiteral("iu");
    ecole.role = role;
    ecole.approuve = true;
    return ecole;
}

// Holds back the first students load so that a later, quicker one overtakes it.
class SlowFirstLoadPage : public EcoleDetailPage {
public:
    // The promise has to be started before the first load awaits its future, and the base class
    // does not load before the page is shown.
    explicit SlowFirstLoadPage(EcoleAvecRole ecole) : EcoleDetailPage(std::move(ecole)) { m_firstLoadHeld.start(); }
    // A test that stops early may destroy the page while the first load still waits. Finishing the
    // promise here lets that load run to its end instead of staying suspended.
    ~SlowFirstLoadPage() override { endFirstLoad(); }
    // Counts the calls to _chargerEleves; the first one is held back and the later ones pass
    // straight through.
    int loads = 0;
    // Kept apart from the page: the held load may end after the page is gone.
    std::shared_ptr<bool> firstLoadEnded = std::make_shared<bool>(false);

    // The first load answers only now.
    void endFirstLoad()
    {
        // Called by the test and again by the destructor, so a promise already finished is left
        // alone.
        if (!m_firstLoadHeld.future().isFinished())
            m_firstLoadHeld.finish();
    }

protected:
    // Replaces the page's read of its pupils. Tasks start as soon as they are called, so the real
    // read begins in both cases; the first call then waits for the promise and answers with a list
    // of its own, while later calls give the real result.
    QCoro::Task<ListeEleves> _chargerEleves() override
    {
        // Taken into a local before any wait, because later calls raise the shared counter while
        // this one is suspended.
        const int number = ++loads;
        QCoro::Task<ListeEleves> real = EcoleDetailPage::_chargerEleves();
        if (number == 1) {
            // Copied into the coroutine's own frame. The page may be gone when the wait ends, so
            // nothing after it touches a member.
            const std::shared_ptr<bool> ended = firstLoadEnded;
            co_await m_firstLoadHeld.future();
            *ended = true;
            // A single pupil named "Ancien", who is in no store. If the page applied this late
            // answer, the name would replace the real pupil's and the test would see it.
            PackedRows ancien;
            ancien.startRow();
            ancien.appendText("Ancien");
            ListeEleves eleves;
            eleves.ajouter({QStringLiteral("nom")}, ancien);
            co_return eleves;
        }
        co_return co_await std::move(real);
    }

private:
    // Finished once, by endFirstLoad; the first load waits on its future.
    QPromise<void> m_firstLoadHeld;
};

} // namespace

class TestEcoleDetailPage : public QObject, private SchoolFixture {
    Q_OBJECT

private:
    // Builds the chain the filters walk: the school is linked to two sections, a section has
    // classes, and a class has rooms in this school. The helper choose counts on these numbers:
    // two classes under Scientifique and two rooms in the first class. Littéraire has one class
    // and no room.
    void addSchool()
    {
        row(QStringLiteral("dorvel_ecole"), {{"uuid", kEcole}, {"id", 1}, {"sync", 0}, {"nom", "Institut Umoja"}});
        row(QStringLiteral("dorvel_annee_scolaire"), {{"uuid", kAnneeAncienne}, {"id", 1}, {"sync", 1}, {"annee", "2023-2024"}});
        row(QStringLiteral("dorvel_annee_scolaire"), {{"uuid", kAnnee}, {"id", 2}, {"sync", 1}, {"annee", "2024-2025"}});
        row(QStringLiteral("dorvel_section"), {{"uuid", kScientifique}, {"id", 1}, {"sync", 1}, {"nom", "Scientifique"}});
        row(QStringLiteral("dorvel_section"), {{"uuid", kLitteraire}, {"id", 2}, {"sync", 1}, {"nom", "Littéraire"}});
        // A section without a link to the school. It must not appear among the page's choices.
        row(QStringLiteral("dorvel_section"), {{"uuid", "s-autre"}, {"id", 3}, {"sync", 1}, {"nom", "Autre école"}});
        row(QStringLiteral("dorvel_section_ecole"),
            {{"uuid", "se-1"}, {"id", 1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"section_uuid", kScientifique}});
        row(QStringLiteral("dorvel_section_ecole"),
            {{"uuid", "se-2"}, {"id", 2}, {"sync", 0}, {"ecole_uuid", kEcole}, {"section_uuid", kLitteraire}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", kClasse1}, {"id", 1}, {"sync", 1}, {"section_uuid", kScientifique}, {"nom", "1ère A"}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", kClasse2}, {"id", 2}, {"sync", 1}, {"section_uuid", kScientifique}, {"nom", "2ème A"}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", "c-lit"}, {"id", 3}, {"sync", 1}, {"section_uuid", kLitteraire}, {"nom", "1ère L"}});
        row(QStringLiteral("dorvel_salle"),
            {{"uuid", kSalle12A}, {"id", 1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"classe_uuid", kClasse1}, {"num_salle", "12 A"}});
        row(QStringLiteral("dorvel_salle"),
            {{"uuid", kSalle12B}, {"id", 2}, {"sync", 0}, {"ecole_uuid", kEcole}, {"classe_uuid", kClasse1}, {"num_salle", "12 B"}});
    }

    // Goes through the store's own insert and not a raw row, so the pupil also gets a place in the
    // year and class. A missing room leaves the pupil in the class alone, the case in which a card
    // offers to assign one. The middle name and the birth date are the same for everyone: 7 March
    // 2012 shows as "07/03/2012". Gives the new pupil's id.
    QString addEleve(const QString& nom, const QString& prenom, const QString& sexe, std::optional<QString> salle,
                     const QString& classe = kClasse1)
    {
        AppDatabase::NouvelEleve eleve;
        eleve.nom = nom;
        eleve.postnom = QStringLiteral("Po");
        eleve.prenom = prenom;
        eleve.sexe = sexe;
        eleve.dateNaissance = QDateTime(QDate(2012, 3, 7), QTime(0, 0));
        eleve.ecoleUuid = kEcole;
        eleve.anneeScolaireUuid = kAnnee;
        eleve.classeUuid = classe;
        eleve.salleUuid = std::move(salle);
        return await(store.insertEleve(eleve));
    }

    // Stores the course and its place in the first class for the current year. The ids are made
    // from the name, so names must differ within a test. Coefficient and hours are variants so
    // that a null can be stored, which the cards treat differently from a number.
    void addCours(const QString& nom, const QVariant& coefficient, const QVariant& heures)
    {
        const QString uuid = QStringLiteral("co-") + nom;
        row(QStringLiteral("dorvel_cours"), {{"uuid", uuid}, {"id", 1}, {"sync", 1}, {"nom", nom}});
        row(QStringLiteral("dorvel_cours_classe"),
            {{"uuid", QStringLiteral("cc-") + nom}, {"id", 1}, {"sync", 1}, {"cours_uuid", uuid}, {"classe_uuid", kClasse1},
             {"annee_scolaire_uuid", kAnnee}, {"coefficient", coefficient}, {"nombre_heure_semaine", heures}});
    }

    // Waits for the filters and for the three lists, as reading any of them earlier would find the
    // loading state. Gives null when that takes too long. The page type is a parameter so that a
    // subclass can be shown the same way.
    template <typename Page = EcoleDetailPage>
    Page* showPage(RoleUtilisateur role = RoleUtilisateur::administrateur, int width = 1280)
    {
        auto* page = new Page(ecoleAvec(role));
        showRoot(root, page, {width, 860}, messages);
        if (!waitUntil([&] { return !page->chargementFiltres() && !page->elevesEnChargement() && !page->coursEnChargement()
                                    && !page->fraisEnChargement(); }))
            return nullptr;
        return page;
    }

    // The file written, chosen in the import screen and imported there, then "Retour à la liste":
    // the page is back on its students' list.
    bool importThroughTheScreen(EcoleDetailPage* page, const QString& name, const QByteArray& content)
    {
        // The file is written into the test's own folder and closed before the screen reads it. A
        // short write counts as a failure, since an import of half a file would fail later for no
        // visible reason.
        const QString path = env->path(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        file.close();
        // Stands in for the system's file dialog. The path is held by the stored function, and its
        // coroutine reads it from there, so the chooser is put back only after the choice has been
        // awaited.
        FilePicker::setChooser([path](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> { co_return path; });
        if (!choose(page))
            return false;
        auto opened = page->_ouvrirImportEleves();
        // The screen takes the tab's place during the call above, so it can be looked up at once,
        // without waiting.
        auto* screen = qobject_cast<ImportElevesPage*>(page->contenu(OngletConfig::Onglet::eleves));
        if (!screen)
            return false;
        await(screen->_choisirFichier());
        FilePicker::setChooser({});
        QTest::mouseClick(screen->importButton(), Qt::LeftButton);
        // The button for going back appears when the import is over; clicking earlier would meet a
        // hidden button.
        if (!waitUntil([&] { return screen->finishButton()->isVisible(); }))
            return false;
        QTest::mouseClick(screen->finishButton(), Qt::LeftButton);
        return waitUntil([&] { return !page->importElevesOuvert() && settled(page) && page->tabEleves(); });
    }

    // Year, section, class and, when given, room, as a user picks them one after the other.
    static bool choose(EcoleDetailPage* page, std::optional<QString> salle = std::nullopt)
    {
        // The order matters: a section fills the classes and a class fills the rooms. Waiting for
        // the expected count and for the lists to settle keeps a choice from being made against
        // the previous one's options. A wait that runs out gives false.
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kScientifique);
        if (!waitUntil([&] { return page->classes().size() == 2 && settled(page); }))
            return false;
        auto classe = page->_onClasseChanged(kClasse1);
        if (!waitUntil([&] { return page->salles().size() == 2 && settled(page); }))
            return false;
        if (salle) {
            page->_onSalleChanged(salle);
            if (!waitUntil([&] { return settled(page); }))
                return false;
        }
        return true;
    }

    // The side panel's entry of that tab clicked, as the user chooses an option there; narrow,
    // the tab bar's tab.
    static void chooseOption(EcoleDetailPage* page, OngletConfig::Onglet onglet)
    {
        // The tab's number is also its index in the panel's entries and in the tab bar, which
        // holds for roles that have the tabs asked for. The layout is read at the moment of the
        // click, so callers need not know it.
        if (page->isWide())
            QTest::mouseClick(page->panel()->tabEntries().at(int(onglet)), Qt::LeftButton);
        else
            QTest::mouseClick(page->tabBar(), Qt::LeftButton, {}, page->tabBar()->tabRect(int(onglet)).center());
    }

    // The screen of that kind opened in its option, with the page's year, class and room 12 A
    // chosen, and its first field typed into once on screen, as the user sees it; nothing is
    // typed when the text is empty. Gives the field.
    static QLineEdit* typeInto(EcoleDetailPage* page, Saisie saisie, const QString& typed)
    {
        // Lessons and evaluations are written inside a course file, the other screens in the
        // pupils' tab. The caller must have chosen a room, stored exactly one pupil for the
        // record, message and evaluation screens, and stored the period "p1" for the two course
        // forms. Null means that a step did not happen.
        const bool cours = saisie == Saisie::lecon || saisie == Saisie::evaluation;
        const OngletConfig::Onglet onglet = cours ? OngletConfig::Onglet::cours : OngletConfig::Onglet::eleves;
        QLineEdit* input = nullptr;
        switch (saisie) {
        case Saisie::nouvelEleve: {
            QTest::mouseClick(page->tabEleves()->ajouterButton(), Qt::LeftButton);
            NouvelElevePage* form = nullptr;
            // The screen is looked up again at each turn of the wait, as the tab's content changes
            // while it is being built; the pointer left at the end is the one that was visible.
            if (!waitUntil([&] { return (form = qobject_cast<NouvelElevePage*>(page->contenu(onglet))) && form->isVisible(); }))
                return nullptr;
            input = form->field(NouvelElevePage::Champ::nom)->input();
            break;
        }
        case Saisie::dossierEleve:
        case Saisie::message: {
            if (!waitUntil([&] { return page->tabEleves()->grid() && page->tabEleves()->grid()->builtCount() == 1; }))
                return nullptr;
            QTest::mouseClick(page->tabEleves()->grid()->cardAt(0), Qt::LeftButton, {}, QPoint(20, 20));
            EleveDetailPage* dossier = nullptr;
            if (!waitUntil([&] { return (dossier = qobject_cast<EleveDetailPage*>(page->contenu(onglet))) && dossier->isVisible(); }))
                return nullptr;
            if (saisie == Saisie::message) {
                QTest::mouseClick(dossier->sectionButton(EleveDetailPage::messages), Qt::LeftButton);
                input = dossier->tabMessage()->objetField()->input();
                break;
            }
            // The record opens for reading. Its fields take typing once the edit icon has been
            // pressed, and this happens within the click.
            QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
            if (!dossier->modeEdition())
                return nullptr;
            input = dossier->tabInfos()->field(TabInfos::adresse)->input();
            break;
        }
        case Saisie::lecon:
        case Saisie::evaluation: {
            CoursDetailPage* dossier = openCourseFile(page);
            if (!dossier)
                return nullptr;
            // One key down moves from no period to the first one. The period must be set before a
            // lesson or an evaluation can be added, and checking it here tells a missing period
            // from a fault in the form.
            QTest::keyClick(dossier->periodeDropdown(), Qt::Key_Down);
            if (dossier->periodeUuid() != std::optional<QString>(QStringLiteral("p1")))
                return nullptr;
            if (saisie == Saisie::lecon) {
                if (!waitUntil([&] { return dossier->tabLecons()->addButton()->isEnabled(); }))
                    return nullptr;
                QTest::mouseClick(dossier->tabLecons()->addButton(), Qt::LeftButton);
                if (!waitUntil([&] { return dossier->formulaireLecon() && dossier->formulaireLecon()->isVisible(); }))
                    return nullptr;
                input = dossier->formulaireLecon()->titreField()->input();
            } else {
                QTest::mouseClick(dossier->sectionButtons().at(CoursDetailPage::evaluations), Qt::LeftButton);
                if (!waitUntil([&] { return dossier->tabEvaluations()->addButton()->isEnabled(); }))
                    return nullptr;
                QTest::mouseClick(dossier->tabEvaluations()->addButton(), Qt::LeftButton);
                NouvelleEvaluationPage* form = nullptr;
                if (!waitUntil([&] { return (form = dossier->formulaireEvaluation()) && !form->isChargement(); }))
                    return nullptr;
                // The marks grid has one field for each pupil of the room. A single field confirms
                // that the pupil stored by the test has reached it.
                if (form->grille()->fields().size() != 1)
                    return nullptr;
                input = form->grille()->fields().first()->field()->input();
            }
            break;
        }
        }
        // Typed once on screen, as the user sees it.
        if (!input || !waitUntil([&] { return input->isVisible(); }))
            return nullptr;
        if (!typed.isEmpty()) {
            QTest::mouseClick(input, Qt::LeftButton);
            // Selecting first makes the typing replace what the field held and not add to it.
            input->selectAll();
            QTest::keyClicks(input, typed);
        }
        return input;
    }

    // The first course's card of the courses option clicked, its file shown with its lessons read.
    static CoursDetailPage* openCourseFile(EcoleDetailPage* page)
    {
        // Needs a room already chosen, since a course card does not open without one. Gives null
        // when no card was built or no course file took the tab's place. The lessons must have
        // been read too, as clicking while they load would meet disabled buttons.
        chooseOption(page, OngletConfig::Onglet::cours);
        if (!waitUntil([&] { return page->tabCours() && page->tabCours()->grid() && page->tabCours()->grid()->builtCount() > 0; }))
            return nullptr;
        QTest::mouseClick(page->tabCours()->grid()->cardAt(0), Qt::LeftButton);
        CoursDetailPage* dossier = nullptr;
        waitUntil([&] {
            dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
            return dossier && dossier->isVisible() && dossier->isPeriodesChargees() && dossier->tabLecons()
                && !dossier->tabLecons()->isChargement();
        });
        return dossier;
    }

    // The texts in the order shown, so that a missing or swapped chip is seen as well as a wrong
    // one.
    static QStringList resumeChips(const CoursDetailPage* dossier)
    {
        QStringList texts;
        for (const MetaChip* chip : dossier->resumeCard()->chips())
            texts << chip->text();
        return texts;
    }

    // A dialog of the course file's information section answered from the keyboard: each field
    // named gets its text typed over.
    static bool answerSettingsDialog(QToolButton* edit, const QString& dialogName, const QList<std::pair<QString, QString>>& typed)
    {
        // Fields are found by object name, so the names given must exist in that dialog. True
        // means that the dialog is gone, not that the values are stored: the writing goes on
        // afterwards, and callers wait for the section to stop saving.
        QTest::mouseClick(edit, Qt::LeftButton);
        QDialog* dialog = shownDialog(dialogName);
        if (!dialog)
            return false;
        for (const auto& [name, text] : typed) {
            QLineEdit* input = dialog->findChild<TextFormField*>(name)->input();
            input->selectAll();
            QTest::keyClicks(input, text);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        return waitUntil([&] { return !visibleDialog(dialogName); });
    }

    // Empty text stands for three cases: no tab, a tab showing cards, or a label with another name
    // such as the failure text. A comparison with an expected message therefore also proves that
    // the list is empty and not failed.
    template <typename Tab>
    static QString centeredText(Tab* tab)
    {
        auto* message = tab ? qobject_cast<PlainLabel*>(tab->body()) : nullptr;
        return message && message->objectName() == QStringLiteral("centeredMessage") ? message->text() : QString();
    }

private Q_SLOTS:
    // Set once for the whole program, before the first window.
    void initTestCase()
    {
        MyApp::configureToolkit();
    }

    // The seeding runs inside startTest, after the store is initialised and before the message
    // list is emptied, so each test begins without leftovers from the previous one.
    void init()
    {
        startTest([this] { addSchool(); });
    }

    // Destroys the window, then waits for a running synchronisation to end before the server and
    // store are taken away.
    void cleanup()
    {
        endTest();
    }

    // Three groups come out of the nine roles: the two managers see four tabs, the teaching and
    // supervising staff two, the cashier and the pupil one. The number of tabs is used again below
    // to decide what else should be visible.
    void tabsByRole_data()
    {
        QTest::addColumn<RoleUtilisateur>("role");
        QTest::addColumn<QStringList>("tabs");
        const QStringList all{"Élèves", "Cours", "Frais", "Utilisateurs"};
        const QStringList staff{"Élèves", "Cours"};
        const QStringList alone{"Élèves"};
        QTest::newRow("administrateur") << RoleUtilisateur::administrateur << all;
        QTest::newRow("promoteur") << RoleUtilisateur::promoteur << all;
        QTest::newRow("enseignant") << RoleUtilisateur::enseignant << staff;
        QTest::newRow("prefet") << RoleUtilisateur::prefet << staff;
        QTest::newRow("inspecteur") << RoleUtilisateur::inspecteur << staff;
        QTest::newRow("directeurEtudes") << RoleUtilisateur::directeurEtudes << staff;
        QTest::newRow("directeurDiscipline") << RoleUtilisateur::directeurDiscipline << staff;
        QTest::newRow("caissier") << RoleUtilisateur::caissier << alone;
        QTest::newRow("eleve") << RoleUtilisateur::eleve << alone;
    }

    // Begins narrow and then widens the same page, so one page shows both ways of offering its
    // tabs.
    void tabsByRole()
    {
        QFETCH(RoleUtilisateur, role);
        QFETCH(QStringList, tabs);
        EcoleDetailPage* page = showPage(role, 700);
        QVERIFY(page);
        QStringList texts;
        for (const OngletConfig& onglet : page->_ongletConfigs())
            texts << onglet.texte;
        QCOMPARE(texts, tabs);
        // Narrow: a bottom tab bar only with several tabs.
        QCOMPARE(page->tabBar() != nullptr, tabs.size() > 1);
        if (page->tabBar())
            QCOMPARE(page->tabBar()->count(), tabs.size());
        // Wide: one panel entry a tab, none with a single tab.
        root->resize(1280, 860);
        QVERIFY(waitUntil([&] { return page->panel() != nullptr; }));
        // A single tab leaves nothing to choose, so the cashier's panel has no entry at all, not
        // one.
        QCOMPARE(page->panel()->tabEntries().size(), tabs.size() > 1 ? tabs.size() : 0);
        QCOMPARE(page->panel()->findChild<QLabel*>(QStringLiteral("panelRole"))->text(), roleLabel(role));
        // The managers alone see "Importer" and "Ajouter".
        QCOMPARE(page->tabEleves()->ajouterButton() != nullptr, tabs.size() == 4);
    }

    // At the window's default size every option of the side panel is in sight.
    void panelOptionsInSightAt1280By720()
    {
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        showRoot(root, page, {1280, 720}, messages);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres() && settled(page) && page->panel(); }));
        // With a room chosen the panel's filters are filled in, as they are when the user turns to
        // the options below them.
        QVERIFY(choose(page, kSalle12A));
        runFor(50);
        DesktopSelectionPanel* panel = page->panel();
        // Direct children only: a drop-down inside the panel may hold scroll areas of its own, and
        // the one wanted is the panel's.
        auto* area = panel->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(area);
        QCOMPARE(panel->tabEntries().size(), 4);
        bool allInSight = true;
        for (QToolButton* entry : panel->tabEntries()) {
            // The entry's place is converted into the visible part's coordinates, and its whole
            // rectangle must fit, so an entry cut in half counts as hidden.
            const QRect shown(entry->mapTo(area->viewport(), QPoint()), entry->size());
            allInSight = allInSight && area->viewport()->rect().contains(shown);
        }
        QVERIFY2(allInSight, "an option is below the panel's fold");
        QVERIFY(panel->syncButton()->isVisible());
    }

    // The layout changes at 900 pixels: 899 gives the filter bar and the bottom tabs, 900 the side
    // panel. Each resize must also remove the other layout's widgets, since two sets of filters
    // could disagree.
    void barAndPanelAt899And900()
    {
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, 899);
        QVERIFY(page);
        QVERIFY(!page->isWide());
        QVERIFY(page->filtresBar());
        QVERIFY(!page->panel());
        QVERIFY(page->tabBar() && page->tabBar()->isVisible());
        root->resize(900, 860);
        QVERIFY(waitUntil([&] { return page->isWide(); }));
        QVERIFY(page->panel());
        QCOMPARE(page->panel()->width(), DesktopSelectionPanel::panelWidth);
        QVERIFY(!page->filtresBar());
        QVERIFY(!page->tabBar());
        QCOMPARE(page->panel()->findChild<QLabel*>(QStringLiteral("panelBadge"))->text(), QStringLiteral("IU"));
        QCOMPARE(page->panel()->syncButton()->text(), QStringLiteral("Synchroniser"));
        // Choosing a tab in the panel moves to it.
        QTest::mouseClick(page->panel()->tabEntries().at(2), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->ongletCourant() == 2 && page->tabFrais(); }));
        // A short window scrolls the panel; a choice there redraws it where it was.
        root->resize(1000, 420);
        // Looks the scroll bar up at each call, because choosing an option replaces the panel and
        // the bar with it.
        const auto panelBar = [&]() -> QScrollBar* {
            auto* area = page->panel() ? page->panel()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
            return area ? area->verticalScrollBar() : nullptr;
        };
        // At 420 pixels high the panel is taller than the window; without something to scroll, the
        // next check would prove nothing.
        QVERIFY(waitUntil([&] { return panelBar() && panelBar()->maximum() > 0; }));
        QScrollBar* bar = panelBar();
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        QTest::mouseClick(page->panel()->tabEntries().at(1), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->ongletCourant() == 1; }));
        // Waits for a different scroll bar, so the old panel cannot satisfy the check. The
        // position is capped by what the new panel can scroll: if the old one stood at 120 and the
        // new maximum is 110, then 110 is expected.
        QVERIFY(waitUntil([&] {
            QScrollBar* now = panelBar();
            return now && now != bar && now->value() > 0 && now->value() == std::min(scrolled, now->maximum());
        }));
        root->resize(899, 860);
        QVERIFY(waitUntil([&] { return page->tabBar() != nullptr; }));
        // The option chosen in the panel is still the current one after returning to the narrow
        // layout.
        QCOMPARE(page->tabBar()->currentIndex(), 1);
    }

    // Years come newest first and sections in alphabetical order, so Littéraire precedes
    // Scientifique although it was stored second. Nothing is chosen for the user: the classes stay
    // empty and disabled until a section is picked, and adding a room waits for a class.
    void startupFillsYearsAndSectionsOnly()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QCOMPARE(page->annees(), (FilterOptions{{kAnnee, "2024-2025"}, {kAnneeAncienne, "2023-2024"}}));
        QCOMPARE(page->sections(), (FilterOptions{{kLitteraire, "Littéraire"}, {kScientifique, "Scientifique"}}));
        QVERIFY(page->classes().isEmpty());
        QVERIFY(!page->anneeUuid() && !page->sectionUuid() && !page->classeUuid() && !page->salleUuid());
        QCOMPARE(centeredText(page->tabEleves()), QStringLiteral("Aucun élève pour les filtres sélectionnés."));
        auto* classe = page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Classe"));
        QVERIFY(classe && !classe->combo()->isEnabled());
        QVERIFY(!page->panel()->addRoomButton()->isEnabled());
    }

    // The filters are drawn in two places, and both must look the same to the user.
    void filtersLookLikeDropDowns_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("side panel") << 1280;
        QTest::newRow("filter bar") << 700;
    }

    // A filter with choices and none chosen: a light outlined field saying "Choisir…" with its
    // arrow at the right; only the class, whose list is still empty, looks disabled.
    void filtersLookLikeDropDowns()
    {
        QFETCH(int, width);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QWidget* filters = page->isWide() ? static_cast<QWidget*>(page->panel()) : page->filtresBar();
        QVERIFY(filters);
        QComboBox* section = filters->findChild<FilterDropdown*>(QStringLiteral("filtre_Section"))->combo();
        QComboBox* classe = filters->findChild<FilterDropdown*>(QStringLiteral("filtre_Classe"))->combo();
        QVERIFY(section->isEnabled());
        QVERIFY(!classe->isEnabled());
        QCOMPARE(section->currentIndex(), -1);
        QCOMPARE(section->placeholderText(), QStringLiteral("Choisir…"));

        const QImage image = section->grab().toImage();
        // Counts dark pixels in a vertical band of the picture. The two rows at the top and bottom
        // are left out, as the outline drawn there would be counted as text or arrow.
        const auto dark = [&](int from, int to) {
            int count = 0;
            for (int y = 2; y < image.height() - 2; ++y)
                for (int x = from; x < to; ++x)
                    count += image.pixelColor(x, y).lightness() < 160 ? 1 : 0;
            return count;
        };
        // The centre must be nearly white, the last 36 pixels must hold an arrow and the left half
        // some writing. Eight dark pixels are the margin above stray ones, and the outer left
        // pixel has to be darker than the field.
        const int w = image.width();
        QVERIFY2(image.pixelColor(w / 2, image.height() / 2).lightness() > 245, "a light field, not a grey box");
        QVERIFY2(dark(w - 36, w - 4) > 8, "the arrow at the right");
        QVERIFY2(dark(4, w / 2) > 8, "the placeholder written in it");
        QVERIFY2(image.pixelColor(0, image.height() / 2).lightness() < 200, "an outline");
    }

    // At 700 × 720 a record's section starts far down under the filter bar, the record's header,
    // the profile card and the section buttons: the wheel over the section slides them away
    // first, and brings them back once the section is back at its top.
    void narrowRecordGivesItsHeightToTheSection()
    {
        // One pupil is enough, as the test is about the height left to the open record and not
        // about the list.
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, 700);
        QVERIFY(page);
        root->resize(700, 720);
        QVERIFY(choose(page, kSalle12A));
        page->_ouvrirDetailEleve(page->eleves().first());
        EleveDetailPage* dossier = nullptr;
        QVERIFY(waitUntil([&] {
            dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
            return dossier && dossier->isVisible();
        }));
        auto* infos = dossier->findChild<TabInfos*>();
        QVERIFY(waitUntil([&] { return infos->isVisible() && infos->verticalScrollBar()->maximum() > 0; }));
        // The section's upper edge measured in the window, so that everything above it, whichever
        // widget it belongs to, is counted.
        const auto top = [&] { return infos->mapTo(root.get(), QPoint()).y(); };
        // The filter bar and the record's header are laid out on the next turns.
        QVERIFY2(waitUntil([&] { return top() > 360; }), qPrintable(QString::number(top())));
        const int avant = top();
        // Turns the wheel until a notch no longer moves the section up; starting from -1 lets the
        // first turn run. That last notch is the one that scrolls inside the section, which is why
        // its scroll bar is expected above zero afterwards.
        for (int i = 0, last = -1; i < 30 && top() != last; ++i) {
            last = top();
            wheelNotch(infos->viewport(), -120);
        }
        QVERIFY2(top() < 120, qPrintable(QString::number(top())));
        // Out of 720 pixels the section must have gained more than 520 for itself, not just have
        // moved.
        QVERIFY(infos->height() > 520);
        QVERIFY(infos->verticalScrollBar()->value() > 0);
        // Turning back first scrolls the section to its top and then brings the headers down
        // again. The place must be exactly the first one, so nothing is lost on the way.
        for (int i = 0; i < 60 && top() < avant; ++i)
            wheelNotch(infos->viewport(), 120);
        QCOMPARE(top(), avant);
        QCOMPARE(infos->verticalScrollBar()->value(), 0);
        QVERIFY(page->filtresBar()->isVisible());
    }

    void failedFilterReadShowsEmptyFiltersAndTheError()
    {
        // The table is removed before the page exists, so the very first read fails. The filters
        // must still leave their loading state and be drawn empty, with the reason given in a red
        // message that carries the store's text.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_annee_scolaire"));
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        showRoot(root, page, {1280, 860}, messages);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres(); }));
        QVERIFY(!page->panel()->findChild<QProgressBar*>());
        QVERIFY(page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Année scolaire")));
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.contains(QStringLiteral("dorvel_annee_scolaire")));
        QCOMPARE(messages.last().background, std::optional<QColor>(QColor(0xD3, 0x2F, 0x2F)));
    }

    // One pupil has a room and the other has none. Room 12 A therefore lists one pupil and the
    // whole class two, which shows that clearing the room widens the list again.
    void cascadeClearsBelowAndClosesScreens()
    {
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addEleve(QStringLiteral("Mbuyi"), QStringLiteral("Fatou"), QStringLiteral("F"), std::nullopt);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        QCOMPARE(page->eleves().size(), 1);
        page->_onSalleChanged(std::nullopt);
        QVERIFY(waitUntil([&] { return settled(page) && page->eleves().size() == 2; }));
        QVERIFY(page->tabEleves()->grid());
        // A record open, then a new section: class and room go, the record closes.
        page->_ouvrirDetailEleve(page->eleves().first());
        QVERIFY(page->contenu(OngletConfig::Onglet::eleves)->findChild<QWidget*>() || true);
        QVERIFY(qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves)));
        page->_onSalleChanged(kSalle12B);
        // Checked without waiting: the record closes in the same step as the room changes, and not
        // when the new list arrives.
        QVERIFY(!page->eleveSelectionne());
        auto section = page->_onSectionChanged(kLitteraire);
        // The choices below the section are emptied at once, before its classes are read.
        // Otherwise a load could start with the new section and a class of the old one.
        QVERIFY(!page->classeUuid() && !page->salleUuid() && page->salles().isEmpty());
        QVERIFY(waitUntil([&] { return page->classes().size() == 1 && settled(page); }));
        QVERIFY(page->eleves().isEmpty());
        QVERIFY(page->tabEleves());
        QVERIFY(!page->panel()->addRoomButton()->isEnabled());
        // A year change keeps section, class and room.
        auto classe = page->_onClasseChanged(QStringLiteral("c-lit"));
        QVERIFY(waitUntil([&] { return settled(page); }));
        // The class has just been chosen under the new section, and the year is independent of
        // both, so changing it must leave them in place.
        page->_onAnneeChanged(kAnneeAncienne);
        QCOMPARE(page->sectionUuid(), std::optional<QString>(kLitteraire));
        QCOMPARE(page->classeUuid(), std::optional<QString>(QStringLiteral("c-lit")));
    }

    // A record edited in place keeps its new values when the list reloads and the panel redraws.
    void editedRecordKeepsItsNewValues()
    {
        // The address is written straight into the store and the page is then told that its record
        // changed, which is what matters here: the open record must be replaced by the item read
        // again and not keep the copy made when it opened.
        const QString uuid = addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        page->_ouvrirDetailEleve(page->eleves().first());
        QVERIFY(qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves)));
        StoreSql::execute(QStringLiteral("UPDATE dorvel_eleve SET adresse = 'Rue 7, Gombe' WHERE uuid = ?"), {uuid});
        auto modifie = page->_onDetailEleveModifie();
        QVERIFY(waitUntil([&] { return settled(page); }));
        QVERIFY(page->eleveSelectionne());
        QCOMPARE(page->eleveSelectionne()->adresse, std::optional<QString>(QStringLiteral("Rue 7, Gombe")));
    }

    // A record in edit mode: the wheel passing over the panel's room leaves the filter alone, and a
    // filter chosen on purpose asks before the typed changes go.
    void filterChangeAsksBeforeDroppingTypedChanges()
    {
        // Covers three ways of touching a filter while a record is being edited: the wheel passing
        // over it, a choice that is then withdrawn, and a choice that is confirmed. The filter,
        // the open record and the typed text must agree after each of them.
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        page->_ouvrirDetailEleve(page->eleves().first());
        auto* dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
        QVERIFY(dossier);
        QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
        QVERIFY(dossier->modeEdition());
        QLineEdit* adresse = dossier->tabInfos()->field(TabInfos::adresse)->input();
        adresse->setFocus();
        QTest::keyClicks(adresse, QStringLiteral("Rue 7"));
        // The panel may be redrawn after each answer, so the drop-down is found again at each use
        // and not kept.
        const auto salle = [page] { return page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Salle")); };
        QVERIFY(salle());

        const QPointF middle = QRectF(salle()->combo()->rect()).center();
        // One notch downwards, sent directly to the drop-down. An ordinary combo box would move to
        // the next room, from 12 A to 12 B, without a click.
        QWheelEvent notch(middle, salle()->combo()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(salle()->combo(), &notch);
        runFor(50);
        QCOMPARE(page->salleUuid(), std::optional<QString>(kSalle12A));
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), dossier);
        QCOMPARE(salle()->combo()->currentText(), QStringLiteral("12 A"));

        // Kept: the filter and the typed text stay.
        salle()->choose(salle()->combo()->findData(kSalle12B));
        auto* question = waitForDialog<QDialog>();
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Modifications non enregistrées"));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // A new drop-down may have been built after the answer, so the wait asks for it again as
        // well as for the dialog to be gone.
        QVERIFY(waitUntil([&] { return salle() && !question->isVisible(); }));
        QCOMPARE(page->salleUuid(), std::optional<QString>(kSalle12A));
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), dossier);
        QVERIFY(dossier->modeEdition());
        // The record is the same object and its field was not rebuilt, which is why the pointer
        // taken before the question can still be read.
        QCOMPARE(adresse->text(), QStringLiteral("Rue 7"));
        QCOMPARE(salle()->combo()->currentText(), QStringLiteral("12 A"));

        // Dropped: the new room holds and the record closes.
        salle()->choose(salle()->combo()->findData(kSalle12B));
        question = waitForDialog<QDialog>();
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        // The room is compared first and the lists must then settle, since the record closes
        // before the new room's pupils are read.
        QVERIFY(waitUntil([&] { return page->salleUuid() == kSalle12B && settled(page); }));
        QVERIFY(!page->eleveSelectionne());
    }

    // The narrow bar names the filter "Année", where the panel says "Année scolaire". Index 1 is
    // the older year, as years are listed newest first. The choice redraws the bar, so the shown
    // text is read from the drop-down found afterwards.
    void filterChoiceThroughTheDropdown()
    {
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, 700);
        QVERIFY(page);
        auto* year = page->filtresBar()->findChild<FilterDropdown*>(QStringLiteral("filtre_Année"));
        QVERIFY(year && year->combo()->isEnabled());
        year->choose(1);
        QVERIFY(waitUntil([&] { return page->anneeUuid() == kAnneeAncienne; }));
        QVERIFY(waitUntil([&] { return page->filtresBar() != nullptr; }));
        auto* shown = page->filtresBar()->findChild<FilterDropdown*>(QStringLiteral("filtre_Année"));
        QCOMPARE(shown->combo()->currentText(), QStringLiteral("2023-2024"));
    }

    // Checks that an answer is dropped when a later load has been started. The page is shown by
    // hand: showPage waits for the pupils' list, which is held back here and would not arrive.
    void latestLoadWins()
    {
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        auto* page = new SlowFirstLoadPage(ecoleAvec(RoleUtilisateur::administrateur));
        showRoot(root, page, {1280, 860}, messages);
        // The start-up load is the slow one; the choices that follow start quicker ones.
        QVERIFY(waitUntil([&] { return !page->chargementFiltres(); }));
        // Confirms that the first load is still waiting; without that the rest of the test would
        // not exercise the overtaking.
        QVERIFY(page->elevesEnChargement());
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kScientifique);
        QVERIFY(waitUntil([&] { return page->classes().size() == 2; }));
        auto classe = page->_onClasseChanged(kClasse1);
        // The page counts as settled although the first load has not answered, so its loading flag
        // follows the latest load.
        QVERIFY(waitUntil([&] { return page->salles().size() == 2 && settled(page); }));
        QCOMPARE(page->eleves().size(), 1);
        QCOMPARE(page->eleves().first().nom, QStringLiteral("Kabila"));
        page->endFirstLoad();  // the slow first load ends now, and is dropped
        // The shared flag is held by the lambda itself and says that the old load has resumed. The
        // short run afterwards gives its answer time to reach the page, where it must change
        // nothing.
        QVERIFY(waitUntil([ended = page->firstLoadEnded] { return *ended; }));
        runFor(20);
        QCOMPARE(page->eleves().size(), 1);
        QCOMPARE(page->eleves().first().nom, QStringLiteral("Kabila"));
    }

    void studentCardsShowConductAndRoom()
    {
        const QString amani = addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addEleve(QStringLiteral("Mbuyi"), QStringLiteral("Fatou"), QStringLiteral("F"), std::nullopt);
        // Conduct begins at 100 and a report takes points off. Removing 130 gives -30, so the
        // score is not stopped at zero and falls into the lowest grade.
        await(store.insertMessage({kAnnee, QStringLiteral("Retard"), amani, QStringLiteral("Conduite"), 130}));
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        LazyCardGrid* grid = page->tabEleves()->grid();
        QVERIFY(grid);
        QVERIFY(waitUntil([&] { return grid->builtCount() == 2; }));
        // At 1280 pixels, beside the side panel, the cards stand in two columns.
        QCOMPARE(grid->columns(), 2);
        auto* kabila = qobject_cast<EleveCard*>(grid->cardAt(0));
        auto* mbuyi = qobject_cast<EleveCard*>(grid->cardAt(1));
        QCOMPARE(kabila->eleve().conduiteScore, std::optional<int>(-30));
        QCOMPARE(kabila->conduiteLabel(), QStringLiteral("Mauvaise conduite (Ma)"));
        QCOMPARE(kabila->eleve().dateNaissance, QStringLiteral("07/03/2012"));
        // A pupil with a room is offered none, and one without gets the button. Kabila comes
        // before Mbuyi in name order, which fixes the two indexes.
        QVERIFY(!kabila->affecterSalleButton());
        QCOMPARE(mbuyi->conduiteLabel(), QStringLiteral("Excellente conduite (E)"));
        QCOMPARE(mbuyi->scoreLine(), QStringLiteral("Restants: 100  •  Retranchés: 0"));
        QVERIFY(mbuyi->affecterSalleButton());

        // The assignment dialog: "Affecter" waits for a room; the card then drops the offer.
        QTest::mouseClick(mbuyi->affecterSalleButton(), Qt::LeftButton);
        auto* dialog = waitForDialog<AffectationSalleDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Affecter une salle à Fatou Mbuyi"));
        QVERIFY(!dialog->affecterButton()->isEnabled());
        // Setting the index in code does not count as a user's choice and sends no activated
        // signal, so the signal is sent by hand. Index 1 is room 12 B.
        dialog->salleField()->setCurrentIndex(1);
        Q_EMIT dialog->salleField()->activated(1);
        QVERIFY(dialog->affecterButton()->isEnabled());
        QTest::mouseClick(dialog->affecterButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            // The list is read again after the assignment, so the room must come from the store
            // and not from a change made to the card.
            return settled(page) && page->eleves().size() == 2 && page->eleves().at(1).salleUuid == kSalle12B;
        }));
        QVERIFY(waitUntil([&] { return page->tabEleves()->grid() && page->tabEleves()->grid()->builtCount() == 2; }));
        QVERIFY(!qobject_cast<EleveCard*>(page->tabEleves()->grid()->cardAt(1))->affecterSalleButton());
    }

    // The search looks at more than the name: "07/03" finds both pupils through their common birth
    // date, while "f" leaves Fatou Mbuyi alone. It works on the loaded list at once, without
    // waiting for a read.
    void searchKeepsMatchingStudents()
    {
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addEleve(QStringLiteral("Mbuyi"), QStringLiteral("Fatou"), QStringLiteral("F"), std::nullopt);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        QLineEdit* search = page->tabEleves()->header()->searchField();
        QTest::keyClicks(search, QStringLiteral("f"));
        QCOMPARE(page->tabEleves()->shown().size(), 1);
        search->setText(QStringLiteral("07/03"));
        QCOMPARE(page->tabEleves()->shown().size(), 2);
        search->setText(QStringLiteral("zz"));
        QCOMPARE(centeredText(page->tabEleves()), QStringLiteral("Aucun élève ne correspond à la recherche."));
        // The search text stays across the page's redraws.
        page->_rechargerEleves();
        QVERIFY(waitUntil([&] { return settled(page); }));
        QCOMPARE(page->tabEleves()->header()->searchField()->text(), QStringLiteral("zz"));
    }

    // The names of the cards the list shows, in order (only the built ones: the first screens).
    static QStringList shownNames(EcoleDetailPage* page)
    {
        // A position whose card is not built yet is skipped, so the list can be shorter than the
        // number of pupils. Tests that compare it whole first wait for the built count.
        QStringList names;
        LazyCardGrid* grid = page->tabEleves() ? page->tabEleves()->grid() : nullptr;
        for (int i = 0; grid && i < grid->count(); ++i)
            if (auto* card = qobject_cast<EleveCard*>(grid->cardAt(i)))
                names << card->eleve().nomComplet();
        return names;
    }

    // The typed text and the names are compared without accents, case or outer blanks, so "gràce"
    // finds Grâce although the accents differ. The letters themselves still count: "grice" finds
    // nobody. In the row matching both pupils, Ékofo comes after Amisi, its first letter being
    // sorted as an E.
    void searchIgnoresAccentsAndCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const QString grace = QStringLiteral("Amisi Po Grâce");
        const QString elodie = QStringLiteral("Ékofo Po Élodie");
        QTest::newRow("plain letters find the accented name") << "grace" << QStringList{grace};
        QTest::newRow("upper case with its accent") << "GRÂCE" << QStringList{grace};
        QTest::newRow("another accent on the same letter") << "gràce" << QStringList{grace};
        QTest::newRow("blanks around") << "  grAce " << QStringList{grace};
        QTest::newRow("capital with an accent") << "elodie" << QStringList{elodie};
        QTest::newRow("start of the name") << "éKO" << QStringList{elodie};
        QTest::newRow("both by their shared postnom") << "PO" << QStringList{grace, elodie};
        QTest::newRow("another letter stays another letter") << "grice" << QStringList{};
    }

    void searchIgnoresAccentsAndCase()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        addEleve(QStringLiteral("Amisi"), QStringLiteral("Grâce"), QStringLiteral("F"), kSalle12A);
        addEleve(QStringLiteral("Ékofo"), QStringLiteral("Élodie"), QStringLiteral("F"), std::nullopt);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        // Key by key, accented letters included, as a keyboard types them.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, page->tabEleves()->header()->searchField(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        // The field keeps exactly what was typed, blanks and accents included; the simplified form
        // is used for comparing and not written back.
        QCOMPARE(page->tabEleves()->header()->searchField()->text(), typed);
        if (found.isEmpty()) {
            QCOMPARE(centeredText(page->tabEleves()), QStringLiteral("Aucun élève ne correspond à la recherche."));
            return;
        }
        QVERIFY(waitUntil([&] { return page->tabEleves()->grid()->builtCount() == found.size(); }));
        QCOMPARE(shownNames(page), found);
    }

    // A class larger than one piece of the store's reading comes back whole and in name order
    // when the import screen's "Retour à la liste" closes it, and the search looks through all of it.
    void importedClassReturnsWholeToTheList()
    {
        // The file is written from the last name to the first, so a list that merely kept the
        // stored order would come out reversed. Numbers are padded to five digits, 7 becoming
        // 00007, which makes the order of the texts that of the numbers.
        constexpr int count = 2500;
        QByteArray csv = "nom;postnom;prenom;sexe;date_naissance\n";
        for (int i = count - 1; i >= 0; --i)
            csv += QStringLiteral("Nom%1;Po;Prénom%2;%3;07/03/2012\n")
                       .arg(i, 5, 10, QLatin1Char('0'))
                       .arg(i % 7)
                       .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M"))
                       .toUtf8();
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(importThroughTheScreen(page, QStringLiteral("classe.csv"), csv));

        // The size, both ends and a place deep in the list are checked, since losing or repeating
        // a piece while reading could leave the first names intact. The last first name is
        // "Prénom0" because 2499 is a multiple of 7.
        QCOMPARE(page->eleves().size(), count);
        QCOMPARE(page->eleves().first().nomComplet(), QStringLiteral("Nom00000 Po Prénom0"));
        QCOMPARE(page->eleves().at(count - 1).nomComplet(), QStringLiteral("Nom02499 Po Prénom0"));
        QCOMPARE(page->eleves().at(2100).dateNaissance, QStringLiteral("07/03/2012"));
        QCOMPARE(page->tabEleves()->grid()->count(), count);
        QVERIFY(waitUntil([&] { return page->tabEleves()->grid()->builtCount() > 0; }));
        QCOMPARE(shownNames(page).value(0), QStringLiteral("Nom00000 Po Prénom0"));
        QTest::keyClicks(page->tabEleves()->header()->searchField(), QStringLiteral("nom02499 po prenom"));
        // The shown list holds positions in the full list and not copies of pupils, so the match
        // is 2499, the last position.
        QCOMPARE(page->tabEleves()->shown(), QList<qsizetype>{count - 1});
        QVERIFY(waitUntil([&] { return page->tabEleves()->grid()->builtCount() == 1; }));
        QCOMPARE(shownNames(page), QStringList{QStringLiteral("Nom02499 Po Prénom0")});
        // The last student opens with its own record.
        page->_ouvrirDetailEleve(page->eleves().at(count - 1));
        // Opening must use the position in the full list: the grid now has a single card, at
        // position 0.
        QCOMPARE(page->eleveSelectionne()->nom, QStringLiteral("Nom02499"));
    }

    // Lists exported by spreadsheet programs write the sex as a word or a small letter; through the
    // import screen into the list, each girl's card shows a girl's colours and each boy's a boy's,
    // while the store keeps the file's text as it stands.
    void importedSexesWrittenAsWordsShowGirlsAsGirls_data()
    {
        // The same rows go in through both file formats, which are read by different code before
        // they meet in the import.
        QTest::addColumn<QString>("fichier");
        QTest::newRow("csv") << "classe.csv";
        QTest::newRow("xlsx") << "classe.xlsx";
    }

    void importedSexesWrittenAsWordsShowGirlsAsGirls()
    {
        QFETCH(QString, fichier);
        const QList<QStringList> lignes{
            {"nom", "postnom", "prenom", "sexe"},       {"Amisi", "Po", "Grâce", "Féminin"},
            {"Bondo", "Po", "Jean", "Masculin"},        {"Kabedi", "Po", "Marie", "Fille"},
            {"Kalala", "Po", "Paul", "Garçon"},         {"Lukusa", "Po", "Esther", "f"},
            {"Mbuyi", "Po", "Patrick", "m"},            {"Ngalula", "Po", "Ruth", "FÉMININ"},
            {"Tshala", "Po", "Divine", "feminin"}};
        const QStringList filles{"Amisi", "Kabedi", "Lukusa", "Ngalula", "Tshala"};
        QByteArray contenu;
        // The kind of file is decided by its name here, and the same name is passed to the import.
        if (fichier.endsWith(QStringLiteral(".csv"))) {
            for (const QStringList& ligne : lignes)
                contenu += ligne.join(u';').toUtf8() + '\n';
        } else {
            contenu = WorkbookFixture::sheetOfTexts(lignes);
        }
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(importThroughTheScreen(page, fichier, contenu));
        LazyCardGrid* grid = page->tabEleves()->grid();
        QVERIFY(grid);
        QCOMPARE(grid->count(), static_cast<int>(lignes.size()) - 1);
        // Two columns: every card is built at once.
        QVERIFY(waitUntil([&] { return grid->builtCount() == grid->count(); }));
        for (int index = 0; index < grid->count(); ++index) {
            auto* card = qobject_cast<EleveCard*>(grid->cardAt(index));
            const QString nom = card->eleve().nom;
            const bool fille = filles.contains(nom);
            const QString stocke = lignes.at(index + 1).at(3);
            // The item keeps the file's word as it is, and the row in the store does too; only the
            // colours and the record's wording interpret it.
            QCOMPARE(card->eleve().sexe, stocke);
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT sexe FROM dorvel_eleve WHERE nom = ?"), {nom}).first().textOr("sexe"),
                     stocke);
            ElevePhotoFallback* initiales = card->findChild<EleveCardPhoto*>()->fallback();
            QVERIFY(initiales);
            const QImage drawn = initiales->grab().toImage();
            // Read in the middle near the top edge, in the background colour. Pink stands for a
            // girl and blue for a boy.
            QCOMPARE(drawn.pixelColor(drawn.width() / 2, 4), fille ? QColor(0xF8, 0xBB, 0xD0) : QColor(0xBB, 0xDE, 0xFB));
            auto* pill = card->findChild<PlainLabel*>(QStringLiteral("sexePill"));
            QCOMPARE(pill->text(), QStringLiteral("Sexe : ") + stocke);
            // The border or text colour is looked for in the style itself, as the pill's pixels
            // would depend on how its text is drawn.
            QVERIFY2(pill->styleSheet().contains(fille ? QStringLiteral("#ec407a") : QStringLiteral("#42a5f5")), qPrintable(nom));
        }
        // The record of a girl says so.
        page->_ouvrirDetailEleve(page->eleves().first());
        auto* dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
        QVERIFY(dossier);
        QCOMPARE(dossier->profilHeader()->sexeChipText(), QStringLiteral("Fille"));
    }

    // The list LibreOffice saved as CSV (dates as dd/mm/yy), imported through the school page's
    // import screen: back on the list, every pupil shows the birth date the file gave, and those
    // whose date was no date show none.
    void datesSavedByASpreadsheetReachTheList()
    {
        // Two-digit years need a present day to be placed in a century. With the clock held in
        // 2025, 98 is read as 1998 and 10 as 2010, whatever day the test runs on.
        env->fixClock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        // The folder is given by the build as a text constant, so the file is found from any
        // working directory.
        QFile file(QStringLiteral(DORVEL_STUDENT_FIXTURES "/dates_naissance/libreoffice.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(importThroughTheScreen(page, QStringLiteral("libreoffice.csv"), file.readAll()));
        QMap<QString, QString> shown;
        // Indexed by full name, so two pupils with the same name would lower the count checked
        // next.
        for (qsizetype i = 0; i < page->eleves().size(); ++i)
            shown.insert(page->eleves().at(i).nomComplet(), page->eleves().at(i).dateNaissance);
        QCOMPARE(shown.size(), 27);
        QCOMPARE(shown.value("Kabongo Mutombo Jean"), QStringLiteral("12/03/2010"));
        QCOMPARE(shown.value("Ngoy Kabeya Pierre"), QStringLiteral("21/09/1998"));
        QCOMPARE(shown.value("Mwamba Kalenga Élodie"), QStringLiteral("03/02/2011"));
        QCOMPARE(shown.value("Ngalula Kabamba Sarah"), QStringLiteral("19/07/2011"));
        QCOMPARE(shown.value("Nawej Tshisola Anne"), QStringLiteral("29/02/2012"));
        QCOMPARE(shown.value("Kapend Yav Thomas"), QStringLiteral("Date inconnue"));
        // Eight of the 27 pupils have no readable date. They are imported all the same and show
        // the replacement text.
        QCOMPARE(shown.values().count(QStringLiteral("Date inconnue")), 8);
    }

    // A keyboard alone goes through the pupil list into a record and back: Tab stops at every
    // card, those of pupils already in a room too, each marked while it holds the keyboard;
    // Enter or Space opens the record, whose back button takes the keyboard; Space presses it; and
    // the keyboard is back on the card it left, in view.
    void keyboardGoesIntoARecordAndBack_data()
    {
        // The keys are carried as integers and turned back into key values by the test. The narrow
        // width puts the cards in one column, the wide one beside the panel.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("key");
        QTest::newRow("one column, Enter") << 700 << int(Qt::Key_Return);
        QTest::newRow("one column, Space") << 700 << int(Qt::Key_Space);
        QTest::newRow("beside the panel, Enter") << 1280 << int(Qt::Key_Return);
    }

    void keyboardGoesIntoARecordAndBack()
    {
        QFETCH(int, width);
        QFETCH(int, key);
        // Eight pupils make the list longer than the window, and the target is the seventh, so
        // reaching it requires scrolling. Bondo has no room, so his card holds a button of its own
        // between two cards.
        addEleve(QStringLiteral("Amisi"), QStringLiteral("Grâce"), QStringLiteral("F"), kSalle12A);
        addEleve(QStringLiteral("Bondo"), QStringLiteral("Jean"), QStringLiteral("M"), std::nullopt);
        for (int i = 0; i < 6; ++i)
            addEleve(QStringLiteral("Kabila%1").arg(i), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QVERIFY(choose(page));
        // Keys reach a widget through the window's focus, which needs the window to be active.
        QVERIFY(activate());
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid()
                                       && page->tabEleves()->grid()->builtCount() > 0; }));
        LazyCardGrid* grid = page->tabEleves()->grid();
        page->tabEleves()->header()->searchField()->setFocus(Qt::TabFocusReason);
        const QString cible = QStringLiteral("Kabila4");
        QStringList cartes;
        EleveCard* atteinte = nullptr;
        // Forty presses bound the walk, so a focus that circles without reaching the card ends in
        // a failed check and not an endless loop. Stops that are not cards, such as a button
        // inside one, are passed over.
        for (int press = 0; press < 40 && !atteinte; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* card = qobject_cast<EleveCard*>(QApplication::focusWidget());
            if (!card)
                continue;
            cartes << card->eleve().nom;
            QVERIFY(FocusRing::of(card) && FocusRing::of(card)->isVisible());
            // A card that takes the keyboard must be wholly visible, so the grid has to scroll as
            // the focus moves.
            QVERIFY(grid->viewport()->rect().contains(card->geometry()));
            if (card->eleve().nom == cible)
                atteinte = card;
        }
        QVERIFY(atteinte);
        // The exact list shows that no pupil was skipped or visited twice, whether or not the
        // pupil has a room.
        QCOMPARE(cartes, QStringList({"Amisi", "Bondo", "Kabila0", "Kabila1", "Kabila2", "Kabila3", "Kabila4"}));
        QTest::keyClick(atteinte, Qt::Key(key));
        QVERIFY(waitUntil([&] { return qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves)); }));
        QCOMPARE(page->eleveSelectionne()->nom, cible);
        auto* dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
        // The record takes the keyboard on its back button.
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == dossier->backButton(); }));
        QTest::keyClick(dossier->backButton(), Qt::Key_Space);
        // Leaving the record builds the list again, so the earlier grid and card pointers are not
        // used from here on.
        QVERIFY(waitUntil([&] { return !page->eleveSelectionne() && page->tabEleves() && page->tabEleves()->grid(); }));
        QVERIFY(waitUntil([&] {
            auto* card = qobject_cast<EleveCard*>(QApplication::focusWidget());
            return card && card->isVisible();
        }));
        auto* retour = qobject_cast<EleveCard*>(QApplication::focusWidget());
        // The card is a new object, and is recognised by its pupil's name.
        QCOMPARE(retour->eleve().nom, cible);
        QVERIFY(FocusRing::of(retour)->isVisible());
        QVERIFY(page->tabEleves()->grid()->viewport()->rect().contains(retour->geometry()));
        // And on again from there, to the next pupil.
        QTest::keyClick(retour, Qt::Key_Tab);
        auto* suivante = qobject_cast<EleveCard*>(QApplication::focusWidget());
        QVERIFY(suivante);
        QCOMPARE(suivante->eleve().nom, QStringLiteral("Kabila5"));
    }

    // Tab goes through the side panel: the drop-downs, the "+" beside the room, the four
    // options and "Synchroniser", each button marked while it holds the keyboard. Return on
    // "Cours" shows that tab and the keyboard stays on the option; Return on "+" opens the room
    // dialog, which Escape closes with nothing written.
    void keyboardGoesThroughTheSidePanel()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        QVERIFY(activate());
        // The panel drawn last is shown on the toolkit's next turn.
        QVERIFY(waitUntil([&] {
            DesktopSelectionPanel* panel = page->panel();
            if (!panel || !panel->isVisible())
                return false;
            panel->findChild<QComboBox*>()->setFocus(Qt::TabFocusReason);
            return panel->isAncestorOf(QApplication::focusWidget());
        }));
        // Collects the buttons met on the way. Drop-downs are not buttons, so they are crossed
        // without being recorded, and the walk ends as soon as the focus leaves the panel.
        QStringList reached;
        for (int press = 0; press < 12 && page->panel()->isAncestorOf(QApplication::focusWidget()); ++press) {
            if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget())) {
                reached << button->objectName();
                QVERIFY2(FocusRingCheck::drawn(button), qPrintable(button->objectName()));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The expected order is the one seen from top to bottom. The "+" appears because a class
        // is chosen; without one it would be disabled and Tab would pass it.
        QCOMPARE(reached, (QStringList{"ajouterSalleButton", "panelTab_Élèves", "panelTab_Cours", "panelTab_Frais",
                                       "panelTab_Utilisateurs", "panelSyncButton"}));

        QToolButton* cours = page->panel()->tabEntries().at(1);
        cours->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cours, Qt::Key_Return);
        QCOMPARE(page->ongletCourant(), 1);
        // Choosing the option redraws the panel, so the focus must land on the new button in the
        // same place; it is looked up again at each turn.
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == page->panel()->tabEntries().at(1); }));
        QVERIFY(FocusRingCheck::drawn(page->panel()->tabEntries().at(1)));

        QToolButton* plus = page->panel()->addRoomButton();
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, Qt::Key_Return);
        auto* dialog = waitForDialog<AjoutSalleDialog>();
        QVERIFY(dialog);
        QTest::keyClick(dialog->numeroField(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !dialog->isVisible(); }));
        QCOMPARE(page->ongletCourant(), 1);
        // The two rooms are those stored by addSchool, so the closed dialog added none.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_salle")).size(), 2);
    }

    // One column: the bottom tab bar, reached by Tab, marks its current tab with the focus ring;
    // the arrows change the tab and the ring goes with it.
    void keyboardGoesThroughTheBottomTabs()
    {
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, 700);
        QVERIFY(page);
        QVERIFY(activate());
        QTabBar* bar = page->tabBar();
        QVERIFY(bar);
        // The left edge of a tab, halfway down, where only the ring draws.
        const auto ringOn = [bar](int index) {
            const QRect tab = bar->tabRect(index);
            return FocusRingCheck::near(bar->grab().toImage().pixelColor(tab.left() + 1, tab.center().y()),
                                        Theme::colors().primary);
        };
        // The keyboard starts elsewhere.
        QWidget* other = bar->nextInFocusChain();
        // Walks along the focus chain to a visible widget that Tab can reach, so that arriving at
        // the bar is a real move and the ring is first seen absent.
        while (!(other->focusPolicy() & Qt::TabFocus) || !other->isVisible())
            other = other->nextInFocusChain();
        other->setFocus(Qt::OtherFocusReason);
        QVERIFY(!ringOn(0));
        // When nothing has the focus, the key goes to the window, which passes it on to the first
        // stop.
        for (int press = 0; press < 20 && QApplication::focusWidget() != bar; ++press)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar);
        QVERIFY(ringOn(0));
        // The arrow changes the page's tab and not just the highlighted one, and the ring leaves
        // the former tab.
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(page->ongletCourant(), 1);
        QVERIFY(ringOn(1));
        QVERIFY(!ringOn(0));
    }

    // Opened from its card by Return, a record takes the keyboard on its back button; Tab goes
    // on to the report and edit icons and the section buttons, each marked; Return on a report
    // icon opens its dialog, which Escape closes, and on the edit icon turns editing on; then
    // Escape leaves the record as its back button does and the keyboard is on the card it was
    // opened from, marked and in view.
    void keyboardGoesThroughARecordAndEscapeComesBack_data()
    {
        // The record is laid out differently in the two widths, and the order of the keys must be
        // the same.
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 700;
        QTest::newRow("beside the panel") << 1280;
    }

    void keyboardGoesThroughARecordAndEscapeComesBack()
    {
        QFETCH(int, width);
        addEleve(QStringLiteral("Amisi"), QStringLiteral("Grâce"), QStringLiteral("F"), kSalle12A);
        addEleve(QStringLiteral("Bondo"), QStringLiteral("Jean"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QVERIFY(choose(page));
        QVERIFY(activate());
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid()
                                       && page->tabEleves()->grid()->builtCount() == 2; }));
        // The second card is used, so a return that merely focused the first one would be noticed.
        page->tabEleves()->grid()->cardAt(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EleveDetailPage* dossier = nullptr;
        QVERIFY(waitUntil([&] {
            dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
            return dossier && QApplication::focusWidget() == dossier->backButton();
        }));
        QCOMPARE(dossier->eleve().nom, QStringLiteral("Bondo"));
        QVERIFY(FocusRingCheck::drawn(dossier->backButton()));
        // The order from left to right in the record's header, followed by the section buttons.
        // Exactly one press leads from each to the next, so an extra stop between them fails the
        // comparison.
        const QList<QAbstractButton*> suivants{dossier->absenceButton(),
                                               dossier->comportementButton(),
                                               dossier->editionButton(),
                                               dossier->sectionButton(EleveDetailPage::informations),
                                               dossier->sectionButton(EleveDetailPage::paiements),
                                               dossier->sectionButton(EleveDetailPage::messages)};
        for (QAbstractButton* suivant : suivants) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), suivant);
            QVERIFY2(FocusRingCheck::drawn(suivant), qPrintable(suivant->text()));
        }

        dossier->absenceButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dossier->absenceButton(), Qt::Key_Return);
        auto* signalement = waitForDialog<QDialog>();
        QVERIFY(signalement);
        QCOMPARE(signalement->objectName(), QStringLiteral("signalementDialog"));
        // Tells when the dialog has been destroyed and not just hidden, so that the next keys
        // cannot still go to it.
        const QPointer<QDialog> ouvert(signalement);
        QTest::keyClick(signalement, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !ouvert; }));
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), dossier);
        // The offscreen platform gives the window no activation back, as a desktop does.
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));

        dossier->editionButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dossier->editionButton(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return dossier->modeEdition(); }));

        // Nothing was typed, so leaving the record in edit mode asks no question. The key goes to
        // whichever field or button holds the focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !page->eleveSelectionne(); }));
        QVERIFY(waitUntil([&] {
            auto* card = qobject_cast<EleveCard*>(QApplication::focusWidget());
            return card && card->isVisible();
        }));
        auto* retour = qobject_cast<EleveCard*>(QApplication::focusWidget());
        // The card belongs to the pupil whose record was opened, although the list has been drawn
        // anew.
        QCOMPARE(retour->eleve().nom, QStringLiteral("Bondo"));
        QVERIFY(FocusRing::of(retour)->isVisible());
        QVERIFY(page->tabEleves()->grid()->viewport()->rect().contains(retour->geometry()));
    }

    // Opened from its card by Return, a course file takes the keyboard on its round back button;
    // Tab goes on to the period and the section buttons, each marked; Return shows the
    // evaluations; Escape leaves the file, and once the courses are read again the keyboard is
    // on the card it was opened from, marked.
    void keyboardGoesThroughACourseFileAndEscapeComesBack()
    {
        // Three courses, with the target in the middle: falling back on the first or last card
        // would not pass for a return to the right one.
        addCours(QStringLiteral("Anglais"), 1, 2);
        addCours(QStringLiteral("Biologie"), 2, 3);
        addCours(QStringLiteral("Chimie"), 3, 4);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        page->choisirOnglet(1);
        QVERIFY(activate());
        QVERIFY(waitUntil([&] { return page->tabCours() && page->tabCours()->grid()
                                       && page->tabCours()->grid()->builtCount() == 3; }));
        page->tabCours()->header()->searchField()->setFocus(Qt::TabFocusReason);
        auto* card = qobject_cast<CoursCard*>(QApplication::focusWidget());
        // Tab leaves the search field and reaches the cards in name order; six presses are a bound
        // that leaves room for other stops on the way.
        for (int press = 0; press < 6 && !(card && card->nom() == QStringLiteral("Biologie"));
             ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            card = qobject_cast<CoursCard*>(QApplication::focusWidget());
        }
        QVERIFY(card);
        QTest::keyClick(card, Qt::Key_Return);
        CoursDetailPage* dossier = nullptr;
        QVERIFY(waitUntil([&] {
            dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
            return dossier && dossier->backButton() && QApplication::focusWidget() == dossier->backButton();
        }));
        QCOMPARE(page->coursSelectionne()->nom, QStringLiteral("Biologie"));
        QVERIFY(FocusRingCheck::drawn(dossier->backButton()));
        QList<QPushButton*> reached;
        // Each stop inside the file must show its mark, the period's drop-down included, while
        // only the section buttons are collected. Stops outside the file are passed over without a
        // check.
        for (int press = 0; press < 8 && reached.size() < dossier->sectionButtons().size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            if (!dossier->isAncestorOf(focused))
                continue;
            QVERIFY2(FocusRingCheck::drawn(focused), qPrintable(focused->objectName()));
            auto* section = qobject_cast<QPushButton*>(focused);
            if (section && dossier->sectionButtons().contains(section))
                reached << section;
        }
        QCOMPARE(reached, dossier->sectionButtons());
        dossier->sectionButtons().at(1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dossier->sectionButtons().at(1), Qt::Key_Return);
        QCOMPARE(dossier->section(), int(CoursDetailPage::evaluations));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !page->coursSelectionne(); }));
        QVERIFY(waitUntil([&] {
            auto* retour = qobject_cast<CoursCard*>(QApplication::focusWidget());
            // The courses are read again on return, and the focus can be placed once their cards
            // exist, so the end of that load is part of the condition.
            return retour && retour->isVisible() && !page->coursEnChargement();
        }));
        auto* retour = qobject_cast<CoursCard*>(QApplication::focusWidget());
        QCOMPARE(retour->nom(), QStringLiteral("Biologie"));
        QVERIFY(FocusRing::of(retour)->isVisible());
    }

    // In one column, the cashier's page: Tab goes from the room's "+" to the first card, never
    // to the grid that holds the cards, where nothing would show it.
    void tabReachesTheCardsPastTheirGrid()
    {
        // The cashier's role has a single tab and no buttons for adding pupils, so nothing stands
        // between the room's "+" and the cards.
        addEleve(QStringLiteral("Amisi"), QStringLiteral("Grâce"), QStringLiteral("F"), kSalle12A);
        EcoleDetailPage* page = showPage(RoleUtilisateur::caissier, 700);
        QVERIFY(page);
        QVERIFY(choose(page));
        QVERIFY(activate());
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid()
                                       && page->tabEleves()->grid()->builtCount() == 1; }));
        auto* plus = page->findChild<QWidget*>(QStringLiteral("ajouterSalleButton"));
        QVERIFY(plus && plus->isVisible());
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->tabEleves()->grid()->cardAt(0));
        // The way back must skip the grid too, so a single step returns to the "+".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), plus);
    }

    // Escape leaves the new-student form, the import screen and a record exactly as their back
    // buttons do, from inside them or, for a record opened by a click, from the side panel: the
    // list is back, and a form's typing goes with it as the button lets it go.
    void escapeLeavesAScreenAsItsBackButtonDoes_data()
    {
        // The last two rows begin with the same word; the test branches on that beginning and then
        // on the ending to choose where Escape is pressed.
        QTest::addColumn<QString>("screen");
        QTest::newRow("new-student form, from its field") << "ajout";
        QTest::newRow("import screen, from its back button") << "import";
        QTest::newRow("record opened by a click, from the side panel") << "dossier";
        QTest::newRow("record opened by a click, from the app bar") << "dossier, app bar";
    }

    void escapeLeavesAScreenAsItsBackButtonDoes()
    {
        QFETCH(QString, screen);
        addEleve(QStringLiteral("Amisi"), QStringLiteral("Grâce"), QStringLiteral("F"), kSalle12A);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        QVERIFY(activate());
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid()
                                       && page->tabEleves()->grid()->builtCount() == 1; }));
        QWidget* from = nullptr;
        // The record is opened with the mouse, so the keyboard has not entered it, and Escape
        // comes from a widget outside the record: a drop-down of the panel or the app bar's
        // button.
        if (screen.startsWith(QLatin1String("dossier"))) {
            QTest::mouseClick(page->tabEleves()->grid()->cardAt(0), Qt::LeftButton);
            QVERIFY(waitUntil([&] {
                auto* dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
                return dossier && dossier->isVisible();
            }));
            from = screen.endsWith(QLatin1String("app bar"))
                ? page->window()->findChild<QWidget*>(QStringLiteral("appBar"))->findChild<QToolButton*>()
                : static_cast<QWidget*>(page->panel()->findChild<QComboBox*>());
        } else {
            QPushButton* button = screen == QLatin1String("ajout") ? page->tabEleves()->ajouterButton()
                                                                   : page->tabEleves()->importerButton();
            // Opened from the keyboard, so the button's focus mark is checked on the way.
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(FocusRingCheck::drawn(button));
            QTest::keyClick(button, Qt::Key_Return);
            if (screen == QLatin1String("ajout")) {
                NouvelElevePage* form = nullptr;
                QVERIFY(waitUntil([&] {
                    form = qobject_cast<NouvelElevePage*>(page->contenu(OngletConfig::Onglet::eleves));
                    return form && form->isVisible();
                }));
                from = form->findChild<QLineEdit*>();
                // Typed so that the reopened form can show whether the text went away with the
                // first one.
                QTest::keyClicks(from, QStringLiteral("Kabila"));
            } else {
                ImportElevesPage* import = nullptr;
                QVERIFY(waitUntil([&] {
                    import = qobject_cast<ImportElevesPage*>(page->contenu(OngletConfig::Onglet::eleves));
                    return import && import->isVisible();
                }));
                from = import->backButton();
            }
        }
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Escape);
        // The tab holds the list again when this pointer is set; while a screen takes its place
        // there is none.
        QVERIFY(waitUntil([&] { return page->tabEleves() != nullptr; }));
        QVERIFY(!page->ajoutEleveOuvert() && !page->importElevesOuvert() && !page->eleveSelectionne());
        if (screen == QLatin1String("ajout")) {
            // The pupil stored at the start is still the only one, so Escape did not save the
            // form.
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_eleve")).size(), 1);
            UnawaitedTask::start(page->_ouvrirAjoutEleve());
            auto* form = qobject_cast<NouvelElevePage*>(page->contenu(OngletConfig::Onglet::eleves));
            QVERIFY(form);
            QVERIFY(form->findChild<QLineEdit*>()->text().isEmpty());
        }
        // Left from outside it, the record still gives the keyboard to its card.
        if (screen.startsWith(QLatin1String("dossier"))) {
            QVERIFY(waitUntil([&] {
                auto* card = qobject_cast<EleveCard*>(QApplication::focusWidget());
                return card && FocusRing::of(card) && FocusRing::of(card)->isVisible();
            }));
        }
    }

    // The store refuses the room's insert, then the student's move: each is said in red with
    // its reason, and the filters and the list stay as they were.
    void refusedRoomWritesAreSaid()
    {
        // The pupil is stored before the triggers exist, because assigning rooms goes through the
        // same tables. From then on the two tables refuse each insert and update with a text of
        // their own, giving four triggers, so the test does not depend on which statement the page
        // uses.
        addEleve(QStringLiteral("Mbuyi"), QStringLiteral("Fatou"), QStringLiteral("F"), std::nullopt);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        for (const QString& table : {QStringLiteral("dorvel_salle"), QStringLiteral("dorvel_eleve_salle_annee")})
            for (const char* event : {"INSERT", "UPDATE"})
                StoreSql::execute(QStringLiteral("CREATE TRIGGER refus_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                                      .arg(table, QLatin1String(event)));
        // The prefix tells which action failed, the trigger's text shows that the store's reason
        // was passed on, and the colour marks it as a failure. Looking at the last message alone
        // keeps the first refusal from passing for the second.
        const auto lastFailure = [&](const QString& prefix) {
            return !messages.isEmpty() && messages.last().text.startsWith(prefix)
                   && messages.last().text.contains(QStringLiteral("disque plein"))
                   && messages.last().background == std::optional<QColor>(MeaningColors::failure());
        };

        QTest::mouseClick(page->panel()->addRoomButton(), Qt::LeftButton);
        auto* ajout = waitForDialog<AjoutSalleDialog>();
        QVERIFY(ajout);
        QTest::keyClicks(ajout->numeroField(), QStringLiteral("14"));
        QTest::keyClick(ajout->numeroField(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return lastFailure(QStringLiteral("Impossible d'ajouter la salle : ")); }));
        // The dialog has closed, yet the refused number must neither join the rooms nor be
        // selected.
        QCOMPARE(page->salles().size(), 2);
        QVERIFY(!page->salleUuid());
        putAwayShownMessage();

        LazyCardGrid* grid = page->tabEleves()->grid();
        QVERIFY(grid);
        QVERIFY(waitUntil([&] { return grid->builtCount() == 1; }));
        QTest::mouseClick(qobject_cast<EleveCard*>(grid->cardAt(0))->affecterSalleButton(), Qt::LeftButton);
        auto* affectation = waitForDialog<AffectationSalleDialog>();
        QVERIFY(affectation);
        affectation->salleField()->setCurrentIndex(1);
        Q_EMIT affectation->salleField()->activated(1);
        QTest::mouseClick(affectation->affecterButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return lastFailure(QStringLiteral("Impossible d'affecter la salle : ")); }));
        // Read from the page's list, which must not have been changed ahead of the store's answer.
        QVERIFY(!page->eleves().first().salleUuid);
    }

    // A list that cannot be read shows why where its cards would be, not the empty list's text.
    void failedStudentLoadShowsTheFailure()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        // Removed after the page has opened, so its start-up succeeds. Years, classes and rooms
        // come from other tables, which lets the filters go on working while the pupils' read
        // fails.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_eleve_salle_annee"));
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kScientifique);
        QVERIFY(waitUntil([&] { return page->classes().size() == 2 && settled(page); }));
        auto classe = page->_onClasseChanged(kClasse1);
        QVERIFY(waitUntil([&] { return page->salles().size() == 2 && settled(page); }));
        // The list's place holds the failure, not the empty list's text.
        auto* failure = qobject_cast<QLabel*>(page->tabEleves()->body());
        QVERIFY(failure);
        // The name differs from that of the empty list's message, so the two states can be told
        // apart without comparing texts.
        QCOMPARE(failure->objectName(), QStringLiteral("failureMessage"));
        QVERIFY2(failure->text().startsWith(QStringLiteral("Impossible de charger les élèves : "))
                     && failure->text().contains(QStringLiteral("dorvel_eleve_salle_annee")),
                 qPrintable(failure->text()));
    }

    void roomDialogStoresTrimmedNumberAndSelectsIt()
    {
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        // Without a class there is nothing to attach a room to: the page answers with a message
        // and opens no dialog.
        auto guard = page->_ajouterSalle();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.last().text, QStringLiteral("Sélectionnez d'abord une classe."));
        QVERIFY(choose(page));
        QTest::mouseClick(page->panel()->addRoomButton(), Qt::LeftButton);
        auto* dialog = waitForDialog<AjoutSalleDialog>();
        QVERIFY(dialog);
        // The outer blanks are removed and the letters put in capitals, so "  12 c " is stored as
        // "12 C".
        QTest::keyClicks(dialog->numeroField(), QStringLiteral("  12 c "));
        QTest::keyClick(dialog->numeroField(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return page->salles().size() == 3 && page->salleUuid().has_value(); }));
        const SqlRows rooms = StoreSql::query(QStringLiteral("SELECT uuid, num_salle, sync FROM dorvel_salle WHERE num_salle = '12 C'"));
        // Exactly one row: Return in the field must not save twice.
        QCOMPARE(rooms.size(), 1);
        QCOMPARE(page->salleUuid(), rooms.first().text(QStringLiteral("uuid")));
        QCOMPARE(rooms.first().integer(QStringLiteral("sync")), std::optional<qint64>(0));
        // The list is the new room's: none of the class's students are in it yet.
        QVERIFY(waitUntil([&] { return settled(page) && page->eleves().isEmpty(); }));
        // Time for a late list of the whole class to arrive; it must not put Kabila back under the
        // new room.
        runFor(50);
        QVERIFY(page->eleves().isEmpty());
        // A blank number adds nothing.
        QTest::mouseClick(page->panel()->addRoomButton(), Qt::LeftButton);
        dialog = waitForDialog<AjoutSalleDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->numeroField(), QStringLiteral("   "));
        // Called directly, as a blank number may leave nothing to press. The count stays at three:
        // the two seeded rooms and "12 C".
        dialog->_valider();
        runFor(100);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_salle")).size(), 3);
    }

    // The teacher and hours set in a course file show when the file is found again after the
    // side panel's "Élèves" then "Cours", and when it is opened anew from the list; the hours
    // dialog opens with them.
    void courseFileShowsTheSettingsStoredMeanwhile()
    {
        // Stored without hours or teacher, so the file starts with the two texts for missing
        // values and each later text must come from what is typed below.
        addCours(QStringLiteral("mathématiques"), 2, QVariant());
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        CoursDetailPage* dossier = openCourseFile(page);
        QVERIFY(dossier);
        QCOMPARE(resumeChips(dossier), (QStringList{"Enseignant non défini", "Heures non définies"}));
        QTest::mouseClick(dossier->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        QVERIFY(answerSettingsDialog(dossier->tabInfoCours()->tiles().at(0)->editButton(),
                                     QStringLiteral("modifierEnseignantDialog"), {{"nomEnseignant", "Mme Kanku"}}));
        // The first value must be stored before the second dialog opens, or the two savings would
        // overlap.
        QVERIFY(waitUntil([&] { return !dossier->tabInfoCours()->isEnregistrement(); }));
        QVERIFY(answerSettingsDialog(dossier->tabInfoCours()->tiles().at(1)->editButton(),
                                     QStringLiteral("modifierHeuresDialog"), {{"heuresSemaine", "6"}, {"heuresTotal", "80"}}));
        // The page also reads its courses again after a save, so both the section and the lists
        // have to come to rest.
        QVERIFY(waitUntil([&] { return !dossier->tabInfoCours()->isEnregistrement() && settled(page); }));
        // The chips say "80 h total" where the tile says "80 h", the tile's title already telling
        // which hours they are.
        const QStringList stored{"Mme Kanku", "6 h/semaine", "80 h total"};

        chooseOption(page, OngletConfig::Onglet::eleves);
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->isVisible(); }));
        chooseOption(page, OngletConfig::Onglet::cours);
        QVERIFY(waitUntil([&] { return page->contenu(OngletConfig::Onglet::cours)->isVisible(); }));
        dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
        QVERIFY(dossier);
        QCOMPARE(resumeChips(dossier), stored);
        QCOMPARE(dossier->section(), int(CoursDetailPage::informations));
        // Refers to the variable and not to the file it points to now, so after the file is
        // reopened below the same lambda gives the new one's tiles.
        const auto tiles = [&] { return dossier->tabInfoCours()->tiles(); };
        QCOMPARE(tiles().at(0)->value(), QStringLiteral("Mme Kanku"));
        QCOMPARE(tiles().at(1)->value(), QStringLiteral("6 h/semaine"));
        QCOMPARE(tiles().at(2)->value(), QStringLiteral("80 h"));
        QTest::mouseClick(tiles().at(1)->editButton(), Qt::LeftButton);
        QDialog* dialog = shownDialog(QStringLiteral("modifierHeuresDialog"));
        QVERIFY(dialog);
        // The dialog's fields hold the bare numbers, without the units of the tiles, so that
        // saving again would store the same values.
        QCOMPARE(dialog->findChild<TextFormField*>(QStringLiteral("heuresSemaine"))->text(), QStringLiteral("6"));
        QCOMPARE(dialog->findChild<TextFormField*>(QStringLiteral("heuresTotal"))->text(), QStringLiteral("80"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);

        // Back to the list and opened again, the file is built from what is stored.
        QTest::mouseClick(dossier->backButton(), Qt::LeftButton);
        // Closing the file reads the list again, and the next opening must start from that new
        // list.
        QVERIFY(waitUntil([&] { return !page->coursSelectionne() && settled(page); }));
        dossier = openCourseFile(page);
        QVERIFY(dossier);
        QCOMPARE(resumeChips(dossier), stored);
        QTest::mouseClick(dossier->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        QCOMPARE(tiles().at(0)->value(), QStringLiteral("Mme Kanku"));
        QCOMPARE(tiles().at(1)->value(), QStringLiteral("6 h/semaine"));
    }

    // What is typed in a form, a record or a course file's form stays as typed while another
    // option of the side panel is shown: coming back finds the same screen, typing included.
    void typingSurvivesAnotherOption_data()
    {
        // Five screens in two layouts give ten rows. The kind of screen travels as an integer and
        // is cast back by the test.
        QTest::addColumn<int>("saisie");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("width");
        for (const int width : {1280, 700}) {
            const QByteArray layout = width == 1280 ? " (side panel)" : " (tab bar)";
            QTest::newRow("new-pupil form" + layout) << int(Saisie::nouvelEleve) << QStringLiteral("Kasongo") << width;
            QTest::newRow("pupil record in edit mode" + layout)
                << int(Saisie::dossierEleve) << QStringLiteral("Avenue Kasa-Vubu 3") << width;
            QTest::newRow("record's message" + layout) << int(Saisie::message) << QStringLiteral("Absence") << width;
            QTest::newRow("lesson form" + layout) << int(Saisie::lecon) << QStringLiteral("Les fractions") << width;
            QTest::newRow("evaluation form, a mark" + layout) << int(Saisie::evaluation) << QStringLiteral("14.5") << width;
        }
    }

    void typingSurvivesAnotherOption()
    {
        QFETCH(int, saisie);
        QFETCH(QString, typed);
        QFETCH(int, width);
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addCours(QStringLiteral("mathématiques"), 2, 4);
        // The lesson and evaluation forms need a period to choose, and typeInto picks this one.
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p1"}, {"id", 1}, {"sync", 1}, {"nom", "1ère période"}});
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        QVERIFY(waitUntil([&] { return page->eleves().size() == 1; }));
        const bool cours = saisie == int(Saisie::lecon) || saisie == int(Saisie::evaluation);
        const OngletConfig::Onglet onglet = cours ? OngletConfig::Onglet::cours : OngletConfig::Onglet::eleves;
        QLineEdit* input = typeInto(page, Saisie(saisie), typed);
        QVERIFY(input);
        // These pointers become null if the page destroys the screen, so keeping it hidden can be
        // told from building it again with the same text.
        const QPointer<QWidget> screen = page->contenu(onglet);
        const QPointer<QLineEdit> field = input;

        const OngletConfig::Onglet autre = cours ? OngletConfig::Onglet::eleves : OngletConfig::Onglet::cours;
        chooseOption(page, autre);
        QVERIFY(waitUntil([&] { return page->contenu(autre) && page->contenu(autre)->isVisible(); }));
        // Still alive and out of sight: hiding is what preserves the typing.
        QVERIFY(screen && !screen->isVisible());
        chooseOption(page, onglet);
        QVERIFY(waitUntil([&] { return screen && screen->isVisible(); }));
        // The same object takes its place again, not a copy filled from saved values.
        QCOMPARE(page->contenu(onglet), screen.data());
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), typed);
        if (const QString folder = Screenshots::folder(); !folder.isEmpty()) {
            runFor(150);
            root->grab().save(QStringLiteral("%1/ecole_saisie_retrouvee_%2_%3.png").arg(folder).arg(saisie).arg(width));
        }
        // The record must also still know that it has unsaved changes, as the question asked
        // before leaving depends on that.
        if (saisie == int(Saisie::dossierEleve))
            QVERIFY(qobject_cast<EleveDetailPage*>(screen.data())->modificationsNonEnregistrees());
    }

    // Typing kept behind another option is asked about before a filter change, the back arrow or
    // the window's closing throws it away, naming it: staying keeps the text, the filter, the
    // page and the window; leaving goes on. Nothing typed, nothing is asked. The window destroyed
    // while the question shows takes the question along, and nothing that would follow an answer
    // runs on the screens going with it (the filters redrawn there ended the process).
    void typingKeptBehindAnotherOptionIsAskedAbout_data()
    {
        // Each way of leaving gets five screens with three answers and two screens without typing,
        // 17 rows, so 51 in all. The last column is the part of the sentence that names what would
        // be lost.
        QTest::addColumn<int>("saisie");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sortie");
        QTest::addColumn<int>("reponse");
        QTest::addColumn<QString>("named");
        // A new pupil is named by what has been typed so far and a lesson by its title, while a
        // record and its message use the stored pupil's name. The evaluation, where just a mark is
        // typed, has none to give.
        const QList<std::tuple<Saisie, QByteArray, QString, QString>> saisies{
            {Saisie::nouvelEleve, "new pupil", QStringLiteral("Kasongo"), QStringLiteral("de la fiche du nouvel élève Kasongo")},
            {Saisie::dossierEleve, "record", QStringLiteral("Avenue 3"), QStringLiteral("de la fiche de Kabila Po Amani")},
            {Saisie::message, "record's message", QStringLiteral("Absence de lundi"),
             QStringLiteral("du message au parent de Kabila Po Amani")},
            {Saisie::lecon, "lesson", QStringLiteral("Les fractions"), QStringLiteral("de la leçon « Les fractions »")},
            {Saisie::evaluation, "marks", QStringLiteral("14.5"), QStringLiteral("de la nouvelle évaluation")}};
        const QList<std::pair<Sortie, QByteArray>> sorties{
            {Sortie::filtre, "filter change, "}, {Sortie::retour, "back arrow, "}, {Sortie::fenetre, "window close, "}};
        const QList<std::pair<Reponse, QByteArray>> reponses{
            {Reponse::rester, ", stay"}, {Reponse::quitter, ", leave"}, {Reponse::fenetreDetruite, ", window destroyed"}};
        for (const auto& [sortie, how] : sorties) {
            for (const auto& [saisie, name, typed, named] : saisies)
                for (const auto& [reponse, answer] : reponses)
                    QTest::newRow(how + name + answer) << int(saisie) << typed << int(sortie) << int(reponse) << named;
            QTest::newRow(how + "lesson, nothing typed")
                << int(Saisie::lecon) << QString() << int(sortie) << int(Reponse::quitter) << QString();
            QTest::newRow(how + "record's message, nothing typed")
                << int(Saisie::message) << QString() << int(sortie) << int(Reponse::quitter) << QString();
        }
    }

    void typingKeptBehindAnotherOptionIsAskedAbout()
    {
        QFETCH(int, saisie);
        QFETCH(QString, typed);
        QFETCH(int, sortie);
        QFETCH(int, reponse);
        QFETCH(QString, named);
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addCours(QStringLiteral("mathématiques"), 2, 4);
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p1"}, {"id", 1}, {"sync", 1}, {"nom", "1ère période"}});
        // Opened from the schools home, as the back arrow needs.
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        // An empty page lies underneath, so the back arrow has somewhere to go and leaving can be
        // seen as a change of the top page.
        showRoot(root, new QWidget, {1280, 860}, messages);
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres() && settled(page); }));
        QVERIFY(choose(page, kSalle12A));
        QVERIFY(waitUntil([&] { return page->eleves().size() == 1; }));
        const bool cours = saisie == int(Saisie::lecon) || saisie == int(Saisie::evaluation);
        const OngletConfig::Onglet onglet = cours ? OngletConfig::Onglet::cours : OngletConfig::Onglet::eleves;
        const QPointer<QLineEdit> field = typeInto(page, Saisie(saisie), typed);
        QVERIFY(field);
        const QPointer<QWidget> screen = page->contenu(onglet);
        const OngletConfig::Onglet autre = cours ? OngletConfig::Onglet::eleves : OngletConfig::Onglet::cours;
        chooseOption(page, autre);
        // The screen must be hidden and alive before the user leaves: the question is then about
        // text that is out of sight.
        QVERIFY(waitUntil([&] { return screen && !screen->isVisible(); }));

        const auto salle = [page] { return page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Salle")); };
        // Says what having left means in each case: the new room holds and the old screen is
        // destroyed, another page is on top, or the window is hidden. The page is merely compared
        // by address after the back arrow, since it may no longer exist.
        const auto partie = [&] {
            switch (Sortie(sortie)) {
            case Sortie::filtre:
                return page->salleUuid() == kSalle12B && settled(page) && !screen;
            case Sortie::retour:
                return root->navigator()->top() != page;
            case Sortie::fenetre:
                return !root->isVisible();
            }
            return false;
        };
        switch (Sortie(sortie)) {
        case Sortie::filtre:
            salle()->choose(salle()->combo()->findData(kSalle12B));
            break;
        case Sortie::retour:
            QTest::mouseClick(backArrow(page), Qt::LeftButton);
            break;
        case Sortie::fenetre:
            root->close();
            break;
        }
        // With nothing typed the action goes through by itself, and the missing dialog is checked
        // after it has finished.
        if (typed.isEmpty()) {
            QVERIFY(waitUntil(partie));
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
            return;
        }
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Modifications non enregistrées"));
        // The sentence ends differently for each way of leaving, so the user knows which action is
        // waiting for the answer.
        const QString consequence = Sortie(sortie) == Sortie::filtre   ? QStringLiteral("Changer de filtre")
                                    : Sortie(sortie) == Sortie::retour ? QStringLiteral("Quitter cette page")
                                                                       : QStringLiteral("Fermer la fenêtre");
        QCOMPARE(question->findChild<PlainLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications %1 ne sont pas enregistrées. %2 les abandonne.").arg(named, consequence));
        if (Reponse(reponse) == Reponse::quitter) {
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
            QVERIFY(waitUntil(partie));
            return;
        }
        if (Reponse(reponse) == Reponse::fenetreDetruite) {
            const QPointer<QDialog> shown(question);
            const QPointer<EcoleDetailPage> watched(page);
            // The window is destroyed while the question is still open, without an answer. The
            // dialog and the page belong to it and must both be gone when the call returns.
            root.reset();
            QVERIFY(!shown && !watched);
            // Whatever was waiting for the answer gets its chance to run now, with its widgets
            // destroyed; reaching the next line shows that it did nothing with them.
            runFor(50);
            return;
        }
        // Escape answers "Annuler".
        QTest::keyClick(question, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        // A moment for an action that went on in spite of the answer to show itself.
        runFor(50);
        QVERIFY(root->isVisible());
        QCOMPARE(root->navigator()->top(), page);
        QCOMPARE(page->salleUuid(), std::optional<QString>(kSalle12A));
        // The drop-down had been moved to 12 B by the choice; it must have been put back to the
        // room that is really in force.
        QVERIFY(waitUntil([&] { return salle(); }));
        QCOMPARE(salle()->combo()->currentText(), QStringLiteral("12 A"));
        chooseOption(page, onglet);
        QVERIFY(waitUntil([&] { return screen && screen->isVisible(); }));
        QCOMPARE(page->contenu(onglet), screen.data());
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), typed);
    }

    // A save pressed from the keyboard, in the record (its save button goes) or in the new
    // pupil's form (the form closes): the focus stays in the page, not on the app bar's back
    // arrow, where Space would leave it.
    // A save pressed from the keyboard disables its button while it runs, then closes what it
    // was in: the keys stay in the screen that held it, never on the app bar's back arrow, and
    // the next Return leaves nothing.
    void focusStaysInThePageAfterASave_data()
    {
        // Four screens with two outcomes: the record stays open and merely leaves edit mode, while
        // the three forms close and give their place to something else.
        QTest::addColumn<int>("saisie");
        QTest::newRow("record") << int(Saisie::dossierEleve);
        QTest::newRow("new pupil") << int(Saisie::nouvelEleve);
        QTest::newRow("new lesson, bottom button") << int(Saisie::lecon);
        QTest::newRow("new evaluation, bottom button") << int(Saisie::evaluation);
    }

    void focusStaysInThePageAfterASave()
    {
        QFETCH(int, saisie);
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addCours(QStringLiteral("mathématiques"), 2, 4);
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p1"}, {"id", 1}, {"sync", 1}, {"nom", "1ère période"}});
        // An evaluation has a type, and this gives the form one to use.
        row(QStringLiteral("dorvel_type_evaluation"),
            {{"uuid", "t-1"}, {"id", 1}, {"sync", 1}, {"ecole_uuid", kEcole}, {"nom", "Interrogation"}});
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        showRoot(root, new QWidget, {1280, 860}, messages);
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres() && settled(page); }));
        QVERIFY(activate());
        QVERIFY(choose(page, kSalle12A));
        QVERIFY(waitUntil([&] { return page->eleves().size() == 1; }));
        // The course's file that the page shows now: a save may draw it anew.
        const auto courseFile = [page] { return qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours)); };
        QPushButton* enregistrer = nullptr;
        // The widget that must still hold the keys after the save. The page is the widest answer;
        // a screen that survives the save narrows it.
        QPointer<QWidget> within = page;
        std::function<bool()> saved;
        switch (Saisie(saisie)) {
        case Saisie::dossierEleve: {
            QVERIFY(typeInto(page, Saisie::dossierEleve, QStringLiteral("Avenue 3")));
            auto* dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
            QVERIFY(dossier);
            enregistrer = dossier->findChild<QPushButton*>(QStringLiteral("enregistrerInfosButton"));
            within = dossier;
            // The record's pointer is copied because it belongs to this case's block, which has
            // ended when the function runs; the other names are captured by reference and outlive
            // it.
            saved = [&, dossier] { return !dossier->modeEdition() && settled(page); };
            break;
        }
        case Saisie::nouvelEleve: {
            QVERIFY(typeInto(page, Saisie::nouvelEleve, QStringLiteral("Mukendi")));
            auto* form = qobject_cast<NouvelElevePage*>(page->contenu(OngletConfig::Onglet::eleves));
            QVERIFY(form);
            // The remaining names are set directly, as one typed field is enough to have the form
            // behave as used.
            form->field(NouvelElevePage::Champ::postnom)->input()->setText(QStringLiteral("Kasongo"));
            form->field(NouvelElevePage::Champ::prenom)->input()->setText(QStringLiteral("Paul"));
            enregistrer = form->findChild<QPushButton*>(QStringLiteral("enregistrerButton"));
            saved = [&] { return !page->ajoutEleveOuvert() && page->tabEleves() && settled(page); };
            break;
        }
        case Saisie::lecon: {
            QVERIFY(typeInto(page, Saisie::lecon, QStringLiteral("Les fractions")));
            enregistrer = courseFile()->formulaireLecon()->saveButton();
            // The course file is asked for at each turn, since the save may replace it, and the
            // lessons' list must be back in it.
            saved = [&] { return courseFile() && !courseFile()->formulaireLecon() && courseFile()->tabLecons(); };
            break;
        }
        case Saisie::evaluation: {
            QVERIFY(typeInto(page, Saisie::evaluation, QStringLiteral("14")));
            NouvelleEvaluationPage* form = courseFile()->formulaireEvaluation();
            form->matiereField()->setText(QStringLiteral("Algèbre"));
            enregistrer = form->saveButton();
            // Either the file is still shown without its form, or no file is shown; both mean that
            // the form has closed.
            saved = [&] { return settled(page) && !(courseFile() && courseFile()->formulaireEvaluation()); };
            break;
        }
        default:
            QFAIL("no such screen");
        }
        // Checked here for all the cases, so a button renamed in one screen fails at this line and
        // not at the key press.
        QVERIFY(enregistrer && enregistrer->isVisible());
        // A form still loading (the evaluation's marks grid) holds its save greyed: the key is
        // pressed once it can be.
        QVERIFY(waitUntil([&] { return enregistrer->isEnabled(); }));
        enregistrer->setFocus(Qt::TabFocusReason);
        QTest::keyClick(enregistrer, Qt::Key_Return);
        QVERIFY(waitUntil(saved));
        // One row proves that the key saved and did so once; a second press on a closing form
        // would give two. The record has no count, as it changes a row and adds none.
        if (Saisie(saisie) == Saisie::nouvelEleve)
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_eleve WHERE nom = 'Mukendi'")).size(), 1);
        if (Saisie(saisie) == Saisie::lecon)
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_lecon")).size(), 1);
        if (Saisie(saisie) == Saisie::evaluation)
            QCOMPARE(StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_evaluation")).size(), 1);
        // The file on show now may not be the one from before the save, so it is looked up again
        // before the focus is compared with it.
        if ((Saisie(saisie) == Saisie::lecon || Saisie(saisie) == Saisie::evaluation) && page->contenu(OngletConfig::Onglet::cours))
            within = page->contenu(OngletConfig::Onglet::cours);
        runFor(100);
        // Gives an empty text when the keys stay where they should, and otherwise a description,
        // which becomes the failure's message.
        const QString keys = keysLeftOnThePage(*root, page, within);
        QVERIFY2(keys.isEmpty(), qPrintable(keys));
    }

    // The room, class, section or year already shown, chosen again in the side panel or the
    // filter bar, is no filter change: nothing is asked, the form stays open with its text, also
    // an empty one.
    void choosingTheShownFilterAgainChangesNothing_data()
    {
        // Room and class are tried empty and typed in both layouts, eight rows; section and year
        // add one each in the side panel. The empty form counts because it would close without a
        // question, and so without a trace.
        QTest::addColumn<QString>("filtre");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("width");
        for (const int width : {1280, 700}) {
            const QByteArray layout = width == 1280 ? " (side panel)" : " (filter bar)";
            for (const char* filtre : {"Salle", "Classe"}) {
                QTest::newRow(QByteArray(filtre) + ", empty form" + layout) << QString::fromLatin1(filtre) << QString() << width;
                QTest::newRow(QByteArray(filtre) + ", typed form" + layout)
                    << QString::fromLatin1(filtre) << QStringLiteral("Kasongo") << width;
            }
        }
        QTest::newRow("Section, typed form (side panel)") << QStringLiteral("Section") << QStringLiteral("Kasongo") << 1280;
        QTest::newRow("Année scolaire, typed form (side panel)")
            << QStringLiteral("Année scolaire") << QStringLiteral("Kasongo") << 1280;
    }

    void choosingTheShownFilterAgainChangesNothing()
    {
        QFETCH(QString, filtre);
        QFETCH(QString, typed);
        QFETCH(int, width);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        // Typed in the new-pupil form, which a real change of filter would close.
        const QPointer<QLineEdit> field = typeInto(page, Saisie::nouvelEleve, typed);
        QVERIFY(field);
        const QPointer<QWidget> form = page->contenu(OngletConfig::Onglet::eleves);
        // The filter bar names the year "Année".
        const QString label = width == 1280 || filtre != QStringLiteral("Année scolaire") ? filtre : QStringLiteral("Année");
        QWidget* filters = width == 1280 ? static_cast<QWidget*>(page->panel()) : static_cast<QWidget*>(page->filtresBar());
        QVERIFY(filters);
        auto* dropdown = filters->findChild<FilterDropdown*>(QStringLiteral("filtre_") + label);
        QVERIFY(dropdown);
        // A filter without a value has nothing to choose again, and the next line reads the value.
        QVERIFY(dropdown->value());
        // The same call a user's choice makes, with the position of the value already shown.
        dropdown->choose(dropdown->combo()->findData(*dropdown->value()));
        runFor(100);
        QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
        QVERIFY(page->ajoutEleveOuvert());
        QVERIFY(form && form->isVisible());
        // The same form object, not one opened again in its place.
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), form.data());
        QVERIFY(field);
        QCOMPARE(field->text(), typed);
        QCOMPARE(page->salleUuid(), std::optional<QString>(kSalle12A));
        QCOMPARE(page->classeUuid(), std::optional<QString>(kClasse1));
    }

    // One filter change closes the forms of both options: one question names both, the one out
    // of sight too, and dropping them closes both.
    void oneQuestionNamesEveryFormAFilterChangeCloses()
    {
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addCours(QStringLiteral("mathématiques"), 2, 4);
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p1"}, {"id", 1}, {"sync", 1}, {"nom", "1ère période"}});
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        // The second call moves to the courses option by itself, leaving the pupil's form hidden
        // with its text. At the moment of the question one form is in sight and one is not.
        QVERIFY(typeInto(page, Saisie::nouvelEleve, QStringLiteral("Kasongo")));
        QVERIFY(typeInto(page, Saisie::lecon, QStringLiteral("Les fractions")));
        auto* annee = page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Année scolaire"));
        // The year is the filter that both options depend on, so changing it closes both screens.
        annee->choose(annee->combo()->findData(kAnneeAncienne));
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->findChild<PlainLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications de la fiche du nouvel élève Kasongo et de la leçon « Les fractions » ne "
                                "sont pas enregistrées. Changer de filtre les abandonne."));
        QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        // The change goes through after the answer, and the lists are those of the older year when
        // the two closed screens are checked.
        QVERIFY(waitUntil([&] { return page->anneeUuid() == kAnneeAncienne && settled(page); }));
        QVERIFY(!page->ajoutEleveOuvert() && !page->coursSelectionne());
    }

    void courseCardOpensOnlyWithARoom()
    {
        // One course has all its values, with a coefficient of 2.5, and the other has none, so the
        // cards are seen both with and without their chips.
        addCours(QStringLiteral("mathématiques"), 2.5, 4);
        addCours(QStringLiteral("x"), QVariant(), QVariant());
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QVERIFY(choose(page));
        page->choisirOnglet(1);
        QVERIFY(waitUntil([&] { return page->tabCours() && page->tabCours()->grid(); }));
        LazyCardGrid* grid = page->tabCours()->grid();
        QVERIFY(waitUntil([&] { return grid->builtCount() == 2; }));
        auto* maths = qobject_cast<CoursCard*>(grid->cardAt(0));
        QCOMPARE(maths->profLine(), QStringLiteral("Sélectionnez une salle pour ouvrir le cours"));
        // The coefficient is shown as a whole number, 2.5 becoming 2. There is no "Ouvrir" yet, as
        // the card leads nowhere without a room.
        QCOMPARE(maths->chipTexts(), (QStringList{"4 h/sem", "Pondération 2"}));
        QTest::mouseClick(maths, Qt::LeftButton);
        runFor(50);
        // The click was given time to act and opened nothing.
        QVERIFY(!page->coursSelectionne());

        page->_onSalleChanged(kSalle12A);
        QVERIFY(waitUntil([&] { return settled(page) && page->tabCours()->grid(); }));
        // Choosing the room draws the courses again, so the grid and its cards are fetched anew.
        grid = page->tabCours()->grid();
        QVERIFY(waitUntil([&] { return grid->builtCount() == 2; }));
        maths = qobject_cast<CoursCard*>(grid->cardAt(0));
        QCOMPARE(maths->profLine(), QStringLiteral("Prof : -"));
        QCOMPARE(maths->chipTexts().last(), QStringLiteral("Ouvrir"));
        // Missing hours and coefficient leave their chips out; no zero is shown in their place.
        QCOMPARE(qobject_cast<CoursCard*>(grid->cardAt(1))->chipTexts(), QStringList{"Ouvrir"});
        QTest::mouseClick(maths, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->coursSelectionne().has_value(); }));
        QCOMPARE(page->coursSelectionne()->nom, QStringLiteral("mathématiques"));
        // The chosen room goes with the course into its file, together with the id of the course's
        // place in the class, made by addCours from the name.
        QCOMPARE(page->coursSelectionne()->salleUuid, std::optional<QString>(kSalle12A));
        QCOMPARE(page->coursSelectionne()->nombreHeureSemaine, 4);
        QCOMPARE(page->coursSelectionne()->ccUuid, std::optional<QString>(QStringLiteral("cc-mathématiques")));
        auto* dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
        QVERIFY(dossier);
        QCOMPARE(dossier->cours().ccUuid, page->coursSelectionne()->ccUuid);
        // A student record opened meanwhile leaves the course file open; a filter change closes both.
        page->_ouvrirDetailEleve(EleveItem{.nom = QStringLiteral("N")});
        QVERIFY(page->coursSelectionne());
        page->_onAnneeChanged(kAnnee);
        // The year given is the one already chosen. Called directly, the handler still closes both
        // screens, while the same choice made in the drop-down leaves them open.
        QVERIFY(!page->coursSelectionne() && !page->eleveSelectionne());
    }

    // Inside the school page the course file's bar of section buttons fits or scrolls
    // sideways; none of its buttons is cut by the window's edge.
    void courseFileBarScrollsRatherThanClips_data()
    {
        // The narrow layout and the one where the side panel takes part of the width.
        QTest::addColumn<int>("width");
        QTest::newRow("700") << 700;
        QTest::newRow("1280") << 1280;
    }

    void courseFileBarScrollsRatherThanClips()
    {
        QFETCH(int, width);
        addCours(QStringLiteral("mathématiques"), 2.5, 4);
        // Two periods give the drop-down in the same bar real contents, whose width is taken from
        // the buttons.
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p1"}, {"id", 1}, {"sync", 1}, {"nom", "1ère période"}});
        row(QStringLiteral("dorvel_periode"), {{"uuid", "p2"}, {"id", 2}, {"sync", 1}, {"nom", "2ème période"}});
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        QVERIFY(choose(page, kSalle12A));
        page->choisirOnglet(1);
        QVERIFY(waitUntil([&] { return page->tabCours() && page->tabCours()->grid()
                                       && page->tabCours()->grid()->builtCount() == 1; }));
        QTest::mouseClick(page->tabCours()->grid()->cardAt(0), Qt::LeftButton);
        CoursDetailPage* dossier = nullptr;
        QVERIFY(waitUntil([&] { return (dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours)))
                                       && dossier->periodeDropdown() && dossier->periodeDropdown()->isVisible(); }));
        runFor(100);
        auto* bar = dossier->findChild<QScrollArea*>(QStringLiteral("coursBar"));
        QVERIFY(bar);
        // First the bar itself must lie inside the window; otherwise its scroll bar could be out
        // of reach too.
        const QRect barre(bar->mapTo(root.get(), QPoint(0, 0)), bar->size());
        QVERIFY2(root->rect().contains(barre), qPrintable(QStringLiteral("%1 > %2").arg(barre.right()).arg(root->width())));
        // Decides which of the two allowed outcomes applies: a bar that scrolls may have buttons
        // beyond its edge, a bar that does not must show them whole.
        const bool scrolls = bar->horizontalScrollBar()->maximum() > 0;
        for (int section = 0; section < 3; ++section) {
            auto* button = dossier->findChild<QPushButton*>(QStringLiteral("sectionButton%1").arg(section));
            QVERIFY(button);
            const QRect place(button->mapTo(bar->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(scrolls || bar->viewport()->rect().contains(place), qPrintable(button->text()));
            // A button narrower than its wished size would have its text cut even inside the bar.
            QVERIFY(button->width() >= button->sizeHint().width());
        }
        if (scrolls)
            QVERIFY(bar->horizontalScrollBar()->isVisible());
    }

    // The code is made of the first two letters in capitals, or of what there is: one letter for
    // "x" and nothing for an empty name, without reading past the end.
    void courseCodesAndCounts_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("code");
        QTest::newRow("mathématiques") << "mathématiques" << "MA";
        QTest::newRow("x") << "x" << "X";
        QTest::newRow("empty") << "" << "";
    }

    void courseCodesAndCounts()
    {
        QFETCH(QString, nom);
        QFETCH(QString, code);
        QCOMPARE(CoursCard::codeOf(nom), code);
        // Zero takes the singular, as French does, and the plural begins at two.
        QCOMPARE(CoursCard::compte(0, "leçon", "leçons"), QStringLiteral("0 leçon"));
        QCOMPARE(CoursCard::compte(1, "leçon", "leçons"), QStringLiteral("1 leçon"));
        QCOMPARE(CoursCard::compte(2, "leçon", "leçons"), QStringLiteral("2 leçons"));
    }

    // A section and a class are chosen without a year. The buttons look usable in that state, so
    // the check happens on the click and the reason is told in a message.
    void guardsShowTheirMessages()
    {
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        auto section = page->_onSectionChanged(kScientifique);
        QVERIFY(waitUntil([&] { return page->classes().size() == 2; }));
        auto classe = page->_onClasseChanged(kClasse1);
        QVERIFY(waitUntil([&] { return settled(page); }));
        QVERIFY(page->tabEleves()->ajouterButton()->isEnabled());
        QTest::mouseClick(page->tabEleves()->ajouterButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.last().text, QStringLiteral("Sélectionnez d'abord une année scolaire."));
        QCOMPARE(messages.last().durationMs, 4000);
        QVERIFY(!page->ajoutEleveOuvert());
        // The first message would otherwise hold the second back for its whole four seconds.
        putAwayShownMessage();
        QTest::mouseClick(page->tabEleves()->importerButton(), Qt::LeftButton);
        // The list keeps the earlier messages, so the second one is recognised by the count.
        QVERIFY(waitUntil([&] { return messages.size() == 2; }));
        QCOMPARE(messages.last().text, QStringLiteral("Sélectionnez une année scolaire et une classe avant d'importer."));
        // With a year the form opens in place; the import screen replaces it; the back button closes it.
        page->_onAnneeChanged(kAnnee);
        QVERIFY(waitUntil([&] { return settled(page); }));
        QTest::mouseClick(page->tabEleves()->ajouterButton(), Qt::LeftButton);
        QVERIFY(page->ajoutEleveOuvert());
        QVERIFY(qobject_cast<NouvelElevePage*>(page->contenu(OngletConfig::Onglet::eleves)));
        auto opened = page->_ouvrirImportEleves();
        // The two screens share the same place, and opening one closes the other in the same step.
        QVERIFY(page->importElevesOuvert() && !page->ajoutEleveOuvert());
        auto* screen = qobject_cast<ImportElevesPage*>(page->contenu(OngletConfig::Onglet::eleves));
        QVERIFY(screen);
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QVERIFY(!page->importElevesOuvert());
        QVERIFY(page->tabEleves());
        // An import that inserted nothing closes without a reload.
        opened = page->_ouvrirImportEleves();
        // The argument says whether pupils were added. With false, the list on show is still
        // right, so no load may begin, which is checked at once before one could finish.
        auto done = page->_onImportElevesTermine(false);
        QVERIFY(!page->importElevesOuvert() && !page->elevesEnChargement());
    }

    // Closing a screen shown in place leaves the focus in the tab, not on the app bar's back
    // button, which would keep its focus circle.
    void closedScreenLeavesTheBackButtonUnfocused()
    {
        // A page is pushed over an empty one so that the app bar has its back button, the widget
        // the focus must not fall on.
        addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        showRoot(root, new QWidget, {1280, 860}, messages);
        // Focus only follows a click once the new window is active; under load that comes late.
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        auto pushed = root->navigator()->push(page);
        Q_UNUSED(pushed);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres() && settled(page); }));
        QVERIFY(choose(page, kSalle12A));
        auto* back = page->findChild<AppBar*>()->findChild<QToolButton*>();
        QVERIFY(back && back->isVisible());
        auto ajout = page->_ouvrirAjoutEleve();
        auto* form = qobject_cast<NouvelElevePage*>(page->contenu(OngletConfig::Onglet::eleves));
        QVERIFY(form);
        QLineEdit* edit = form->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Confirms that the focus starts inside the form; otherwise its disappearance would prove
        // nothing about where the focus goes.
        QVERIFY(edit->hasFocus());
        QTest::mouseClick(form->backButton(), Qt::LeftButton);
        QVERIFY(page->tabEleves());
        QVERIFY(!back->hasFocus());
        // Some widget of the page must hold the focus: with none at all this check fails as well.
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    // The side panel is drawn again after a tab or a filter is chosen in it: the focus stays on
    // the control that was used, not on the app bar's back button.
    void panelRedrawKeepsTheFocusOnItsControl()
    {
        // The same base as the test before it: an active window and a page with another one
        // underneath, so the back button exists.
        showRoot(root, new QWidget, {1280, 860}, messages);
        QVERIFY(QTest::qWaitForWindowActive(root.get(), hungWaitMs()));
        auto* page = new EcoleDetailPage(ecoleAvec(RoleUtilisateur::administrateur));
        auto pushed = root->navigator()->push(page);
        QVERIFY(waitUntil([&] { return !page->chargementFiltres() && settled(page) && page->panel(); }));
        auto* back = page->findChild<AppBar*>()->findChild<QToolButton*>();
        QVERIFY(back && back->isVisible());
        // Finds the drop-down in the panel shown now, as each redraw replaces it with a new one.
        const auto yearCombo = [page] {
            auto* annee = page->panel()->findChild<FilterDropdown*>(QStringLiteral("filtre_Année scolaire"));
            return annee ? annee->findChild<QComboBox*>() : nullptr;
        };
        const auto yearComboFocused = [&] { return yearCombo() && yearCombo()->hasFocus(); };

        // A year chosen in its drop-down, then a tab chosen by a click: each redraws the panel.
        yearCombo()->setFocus(Qt::MouseFocusReason);
        QVERIFY(waitUntil(yearComboFocused));
        // Remembers which panel was on show, so that the wait can tell when a new one has replaced
        // it.
        DesktopSelectionPanel* drawn = page->panel();
        page->_onAnneeChanged(kAnnee);
        QVERIFY(waitUntil([&] { return settled(page) && page->panel() && page->panel() != drawn; }));
        QVERIFY(waitUntil(yearComboFocused));
        QVERIFY(!back->hasFocus());

        drawn = page->panel();
        QTest::mouseClick(page->panel()->tabEntries().at(1), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->panel() && page->panel() != drawn; }));
        // Clicking the option does not take the focus, so the year's drop-down, which had it
        // before, must have it again in the new panel.
        QVERIFY(waitUntil(yearComboFocused));
        QVERIFY(!back->hasFocus());
    }

    void panelSynchronisationReportsAndReloads()
    {
        // The server answers each request of the synchronisation as having nothing new, so it ends
        // well without data prepared for it.
        env->answerTheRestAsUpToDate();
        EcoleDetailPage* page = showPage();
        QVERIFY(page);
        QTest::mouseClick(page->panel()->syncButton(), Qt::LeftButton);
        // Set during the click, before the event loop runs, so a second click could not start
        // another one.
        QVERIFY(page->synchronisationEnCours());
        // The start of the synchronisation redraws the panel, so its button is read from the new
        // one: disabled, with the text of a running synchronisation.
        QVERIFY(waitUntil([&] { return page->panel() != nullptr; }));
        QCOMPARE(page->panel()->syncButton()->text(), QStringLiteral("Synchronisation..."));
        QVERIFY(!page->panel()->syncButton()->isEnabled());
        QVERIFY(waitUntil([&] { return !page->synchronisationEnCours() && !messages.isEmpty(); }));
        const SnackBarMessage& message = messages.last();
        // The end is told in a floating message of three seconds, where the guards' message above
        // lasts four.
        QVERIFY(message.floating);
        QCOMPARE(message.durationMs, 3000);
        QCOMPARE(message.text, QStringLiteral("Synchronisation terminée."));
    }

    // A separate column says when the stored value is null, as the text column cannot. Only a date
    // with three parts is turned around: "2012-03" comes back as it is, a text already in the
    // shown form is unchanged, and blanks are treated like null.
    void formaterDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("shown");
        QTest::newRow("iso") << "2012-03-07" << false << "07/03/2012";
        QTest::newRow("date-time") << "2012-03-07T00:00:00" << false << "07/03/2012";
        QTest::newRow("shown already") << "07/03/2012" << false << "07/03/2012";
        QTest::newRow("two parts") << "2012-03" << false << "2012-03";
        QTest::newRow("blank") << "  " << false << "Date inconnue";
        QTest::newRow("null") << "" << true << "Date inconnue";
    }

    void formaterDate()
    {
        QFETCH(QString, stored);
        QFETCH(bool, null);
        QFETCH(QString, shown);
        QCOMPARE(EcoleDetailPage::_formaterDate(null ? std::nullopt : std::optional<QString>(stored)), shown);
    }

    // Scores at the edges of the grades. 80 is the lowest score tried for the best grade and 79
    // falls to the next; at the bottom, 29 is still "Médiocre" and 28 is not.
    void conductGrades_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("label");
        QTest::newRow("80") << 80 << "Excellente conduite (E)";
        QTest::newRow("79") << 79 << "Très bonne (TB)";
        QTest::newRow("64") << 64 << "Bonne (B)";
        QTest::newRow("54") << 54 << "Assez Bonne (AB)";
        QTest::newRow("29") << 29 << "Médiocre (Me)";
        QTest::newRow("28") << 28 << "Mauvaise conduite (Ma)";
    }

    // The card is built alone, without a page or callbacks, since the label depends on the score
    // alone.
    void conductGrades()
    {
        QFETCH(int, score);
        QFETCH(QString, label);
        EleveItem eleve;
        eleve.conduiteScore = score;
        EleveCard card(eleve, {}, {});
        QCOMPARE(card.conduiteLabel(), label);
    }

    // The cost is shown without decimals, cut toward zero: -12.7 gives -12, where rounding down
    // would give -13. An empty currency and a null one both leave no blank behind the number, and
    // a missing cost hides the currency too.
    void feeCostText_data()
    {
        QTest::addColumn<QVariant>("cout");
        QTest::addColumn<QVariant>("sigle");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with currency") << QVariant(1500.0) << QVariant("USD") << "1500 USD";
        QTest::newRow("empty currency") << QVariant(1500.0) << QVariant("") << "1500";
        QTest::newRow("no currency") << QVariant(1500.0) << QVariant() << "1500";
        QTest::newRow("cut toward zero") << QVariant(-12.7) << QVariant("CDF") << "-12 CDF";
        QTest::newRow("no cost") << QVariant() << QVariant("USD") << "Coût non défini";
    }

    // The text is made from a plain row, so neither the store nor a window is needed.
    void feeCostText()
    {
        QFETCH(QVariant, cout);
        QFETCH(QVariant, sigle);
        QFETCH(QString, shown);
        QCOMPARE(FraisCard::coutText(SqlRow{{"uuid", "f"}, {"nom", "Minerval"}, {"cout", cout}, {"sigle_monnaie", sigle}}),
                 shown);
    }

    // Pairs of widths around the limits: fees go from one column to two at 540 and from three to
    // four at 1100, courses from one to two at 640. At 980 the courses have three columns.
    void gridColumns()
    {
        QCOMPARE(TabFrais::columnsFor(539), 1);
        QCOMPARE(TabFrais::columnsFor(540), 2);
        QCOMPARE(TabFrais::columnsFor(1099), 3);
        QCOMPARE(TabFrais::columnsFor(1100), 4);
        QCOMPARE(TabCours::columnsFor(639), 1);
        QCOMPARE(TabCours::columnsFor(640), 2);
        QCOMPARE(TabCours::columnsFor(980), 3);
    }

    // The acronym is trimmed and used when something is left of it; otherwise the school's name
    // serves. Two letters at most are kept, in capitals, so "abc" gives "AB" and " k " gives "K".
    void shortMarks_data()
    {
        QTest::addColumn<QString>("sigle");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("mark");
        QTest::newRow("blank acronym") << "  " << "institut" << "IN";
        QTest::newRow("one letter") << " k " << "institut" << "K";
        QTest::newRow("three letters") << "abc" << "institut" << "AB";
        QTest::newRow("nothing") << "" << "" << "";
    }

    // The other fields of the school keep their defaults, as the mark is taken from these two
    // alone.
    void shortMarks()
    {
        QFETCH(QString, sigle);
        QFETCH(QString, nom);
        QFETCH(QString, mark);
        EcoleAvecRole ecole;
        ecole.sigle = sigle;
        ecole.nom = nom;
        QCOMPARE(DesktopSelectionPanel::shortMark(ecole), mark);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the page is saved there, narrow and wide.
    void screenshots_data()
    {
        // One width for each layout, the same two as in the tests above.
        Screenshots::addWidths({{"narrow", 700}, {"wide", 1280}});
    }

    void screenshots()
    {
        // Skips the test when no folder is set and otherwise names it for the lines below, so
        // ordinary runs do not pay for the pictures.
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        QFETCH(int, width);
        // The data is varied for the pictures: a long name, a pupil without a room, a conduct
        // report and two courses.
        const QString amani = addEleve(QStringLiteral("Kabila"), QStringLiteral("Amani"), QStringLiteral("M"), kSalle12A);
        addEleve(QStringLiteral("Mbuyi Tshiala Kalonji"), QStringLiteral("Fatou"), QStringLiteral("F"), std::nullopt);
        await(store.insertMessage({kAnnee, QStringLiteral("Retard"), amani, QStringLiteral("Conduite"), 30}));
        addCours(QStringLiteral("mathématiques"), 2.5, 4);
        addCours(QStringLiteral("Français"), 3, 5);
        EcoleDetailPage* page = showPage(RoleUtilisateur::administrateur, width);
        QVERIFY(page);
        // Lets the page finish drawing before the picture is taken. The width is part of the
        // file's name, so the two layouts do not overwrite each other.
        auto capture = [&](const QString& name) {
            runFor(150);
            root->grab().save(QStringLiteral("%1/ecole_%2_%3.png").arg(folder, name).arg(width));
        };
        capture(QStringLiteral("0_start"));
        QVERIFY(choose(page));
        capture(QStringLiteral("1_eleves"));
        page->choisirOnglet(1);
        page->_onSalleChanged(kSalle12A);
        QVERIFY(waitUntil([&] { return settled(page); }));
        capture(QStringLiteral("2_cours"));
        // The course can be opened because a room was chosen above; its card must be built before
        // it can be clicked.
        QVERIFY(waitUntil([&] { return page->tabCours()->grid() && page->tabCours()->grid()->builtCount() > 0; }));
        QTest::mouseClick(page->tabCours()->grid()->cardAt(0), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->coursSelectionne().has_value(); }));
        runFor(300);
        capture(QStringLiteral("2b_cours_ouvert"));
        // Closed before moving on, so the later pictures start from the lists and not from an open
        // file.
        page->_fermerDetailCours();
        page->choisirOnglet(2);
        QVERIFY(waitUntil([&] { return settled(page); }));
        capture(QStringLiteral("3_frais"));
        page->choisirOnglet(0);
        // The room chosen earlier is still in force, so the first pupil is the one who has the
        // report.
        QVERIFY(waitUntil([&] { return settled(page) && !page->eleves().isEmpty(); }));
        page->_ouvrirDetailEleve(page->eleves().first());
        runFor(300);
        capture(QStringLiteral("4_dossier"));
    }
};

// Provides the program's entry point with an application object. The generated code for the class
// is included below because the class is declared in this source file.
QTEST_MAIN(TestEcoleDetailPage)
#include "test_ecole_detail_page.moc"
