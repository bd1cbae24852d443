#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/cours_resume_card.h"
#include "pages/course/info_tile.h"
#include "pages/course/meta_chip.h"
#include "pages/course/nouvelle_lecon_page.h"
#include "pages/course/tab_info_cours.h"
#include "pages/course/tab_lecons.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/school/eleve_card.h"
#include "pages/school/frais_dialog.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/frais_eleve_card.h"
#include "pages/student/reduction_dialog.h"
#include "pages/student/reductions_dialog.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_infos.h"
#include "pages/student/tab_message.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/text_form_field.h"
#include "services/stored_rows_notice.h"
#include "services/sync_service.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/store_sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;
using StoreSql::query;

// The administrator and the promoter of one school, each on an installation of their own,
// against the development server. One of them keeps a form open while the background cycle brings the
// other's edit of the same row, then saves a field of their own: both edits end on the server
// and on both installations, and the open screen shows what the cycle brought.
class TestFormsDuringCycles : public InstallationsTest {
    Q_OBJECT

private:
    Installation here;
    Installation there;
    QString ecole;
    QString annee;
    QString section;
    QString classe;
    QString salle;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;

    // The school with its promoter approved; both stores hold what it has.
    bool twoManagers()
    {
        const auto school = schoolWithApprovedMember(here, there, QStringLiteral("Préfet Kasongo"), QStringLiteral("Promoteur"));
        if (!school)
            return false;
        ecole = school->ecole;
        salle = school->salle;
        classe = school->classe;
        section = school->section;
        annee = school->annee;
        return true;
    }

    // The background cycle, as the schools home starts it, on the installation in use.
    bool backgroundCycle()
    {
        SyncService& sync = SyncService::instance();
        sync.startAffectationBackgroundSync();
        const bool ended = waitUntil([&] { return !sync.isSyncRunning(); });
        sync.stopAffectationBackgroundSync();
        return ended;
    }

    // A cycle of the other installation: another process there, so its notice does not reach
    // the window open here.
    bool cycleThere()
    {
        use(there);
        const QSignalBlocker elsewhere(&StoredRowsNotice::instance());
        return cycle();
    }

    // What the installation in use wrote reaches the server, then the other installation's
    // store; the other one is in use after.
    bool sentHereReachedThere()
    {
        if (!cycle())
            return false;
        use(there);
        return cycle();
    }

    // The school page of the installation in use, its filters on the school's class.
    EcoleDetailPage* showSchool()
    {
        EcoleAvecRole avecRole;
        avecRole.uuid = ecole;
        avecRole.nom = QStringLiteral("Complexe scolaire Saint-Éloi");
        avecRole.role = RoleUtilisateur::administrateur;
        avecRole.approuve = true;
        auto* page = new EcoleDetailPage(avecRole);
        showRoot(root, page, {1280, 860}, messages);
        const auto settled = [page] {
            return !page->elevesEnChargement() && !page->coursEnChargement() && !page->fraisEnChargement();
        };
        if (!waitUntil([&] { return !page->chargementFiltres() && settled(); }))
            return nullptr;
        page->_onAnneeChanged(annee);
        auto sectionChosen = page->_onSectionChanged(section);
        if (!waitUntil([&] { return page->classes().size() > 0 && settled(); }))
            return nullptr;
        auto classChosen = page->_onClasseChanged(classe);
        // The class's room read, its lists read again after it: the page is done with the store.
        if (!waitUntil([&] { return page->salles().size() == 1 && settled() && page->tabEleves(); }))
            return nullptr;
        return page;
    }

    // A fee of 120 USD of the class, written on the installation in use; its uuid.
    QString addMinerval()
    {
        await(AppDatabase::instance().insertFrais({.anneeScolaireUuid = annee, .classeUuid = classe, .cout = 120,
                                                   .ecoleUuid = ecole, .nom = QStringLiteral("Minerval"),
                                                   .sectionUuid = section, .sigleMonnaie = QStringLiteral("USD")}));
        return firstText("SELECT uuid FROM dorvel_frais WHERE ecole_uuid = ?", {ecole});
    }

    // A fee of 120 USD that both installations hold, its dialog open here on the school page.
    struct OpenFee {
        QString frais;
        EcoleDetailPage* page = nullptr;
        std::optional<QCoro::Task<void>> ouverture;
        QPointer<FraisDialog> dialog;
    };
    bool openFeeDialog(OpenFee& open)
    {
        use(here);
        open.frais = addMinerval();
        if (!cycle())
            return false;
        use(there);
        if (!cycle())
            return false;
        use(here);
        open.page = showSchool();
        if (!open.page || !waitUntil([&] { return open.page->frais().size() == 1; }))
            return false;
        open.ouverture.emplace(open.page->_ouvrirModificationFrais(open.page->frais().first()));
        open.dialog = shownDialog<FraisDialog>(QStringLiteral("modifFraisDialog"));
        return open.dialog != nullptr;
    }

    static bool pageSettled(EcoleDetailPage* page)
    {
        return !page->elevesEnChargement() && !page->coursEnChargement() && !page->fraisEnChargement();
    }

    // The promoter changes the open fee's cost to 150 and sends it; the background cycle here
    // brings it, the page has read it.
    bool otherCostArrives(const OpenFee& open)
    {
        use(there);
        await(AppDatabase::instance().updateFrais(
            {.anneeScolaireUuid = annee, .classeUuid = classe, .cout = 150, .fraisUuid = open.frais, .sectionUuid = section}));
        if (!cycleThere())
            return false;
        use(here);
        EcoleDetailPage* page = open.page;
        return backgroundCycle()
            && waitUntil([page] { return pageSettled(page) && page->frais().size() == 1 && page->frais().first().integer("cout") == 150; });
    }

    // A pupil of the school's class and room, written on the installation in use.
    QString addPupil(const std::optional<QString>& adresse = std::nullopt)
    {
        return InstallationsTest::addPupil({ecole, salle, classe, section, annee},
                                           {.nom = QStringLiteral("Ngoyi"),
                                            .postnom = QStringLiteral("Kabamba"),
                                            .prenom = QStringLiteral("Élodie"),
                                            .sexe = QStringLiteral("F"),
                                            .adresse = adresse});
    }

    // The record of the students tab's first pupil, opened as a click on its card does, once
    // its sections and the page have read the store.
    EleveDetailPage* openFirstRecord(EcoleDetailPage* page)
    {
        const auto card = [page] {
            return page->tabEleves() && page->tabEleves()->grid() ? qobject_cast<EleveCard*>(page->tabEleves()->grid()->cardAt(0))
                                                                  : nullptr;
        };
        if (!waitUntil([&] { return card() && card()->isVisible(); }))
            return nullptr;
        QTest::mouseClick(card(), Qt::LeftButton, {}, QPoint(20, 20));
        const auto dossier = [page] { return qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves)); };
        if (!waitUntil([&] { return dossier() != nullptr; }))
            return nullptr;
        if (!waitUntil([&] { return recordRead(page, dossier()); }))
            return nullptr;
        return dossier();
    }

    static bool recordRead(EcoleDetailPage* page, EleveDetailPage* dossier)
    {
        return !dossier->tabFrais()->isLoading() && !dossier->tabMessage()->isLoading() && !page->elevesEnChargement()
            && !page->fraisEnChargement() && !page->coursEnChargement();
    }

    void closeScreens()
    {
        root.reset();
        runFor(20);
    }

    // The school's first course taught in its class this year, 4 hours a week, linked here by
    // that link; answers the course, empty when the school has none.
    QString linkFirstCourse(const QString& lien)
    {
        use(here);
        const QString cours = firstText("SELECT uuid FROM dorvel_cours ORDER BY id");
        if (!cours.isEmpty())
            StoreSql::execute(QStringLiteral("INSERT INTO dorvel_cours_classe (uuid, id, sync, cours_uuid, classe_uuid, "
                                             "annee_scolaire_uuid, nombre_heure_semaine) VALUES (?, 1, 0, ?, ?, ?, 4)"),
                              {lien, cours, classe, annee});
        return cours;
    }

    Json serverRow(const QString& table, const QString& uuid) const
    {
        SqliteDatabase file(env->path(QStringLiteral("serveur/dev_server.db")));
        const SqlRows rows =
            file.query(QStringLiteral("SELECT contenu FROM ligne WHERE nom_table = ? AND uuid = ?"), {table, uuid});
        return rows.isEmpty() ? Json() : Json::parse(rows.first().textOr(QStringLiteral("contenu")).toStdString());
    }

    static std::string member(const Json& row, const char* key)
    {
        return row.is_object() && row.contains(key) && row.at(key).is_string() ? row.at(key).get<std::string>() : std::string();
    }

    // After a cycle of each, both installations' stores hold the row's values.
    bool bothHold(const QString& sql, const QVariantList& args, const QList<std::pair<QString, QString>>& expected)
    {
        for (Installation* installation : {&here, &there}) {
            use(*installation);
            if (!cycle())
                return false;
            const SqlRows rows = query(sql, args);
            if (rows.isEmpty())
                return false;
            for (const auto& [column, value] : expected)
                if (rows.first().value(column).toString() != value) {
                    qWarning() << installation->folder << column << rows.first().value(column) << "expected" << value;
                    return false;
                }
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(here, QStringLiteral("ici"));
        prepare(there, QStringLiteral("la-bas"));
        SyncService::instance().setDurations(std::chrono::seconds(5), std::chrono::hours(1));
        QVERIFY(twoManagers());
    }

    void cleanup()
    {
        closeScreens();
        SyncService::instance().resetForTests();
        stopServer();
    }

    void pupilRecordKeepsTheOtherAddressAndSavesItsTelephone()
    {
        use(here);
        const QString eleve = addPupil(QStringLiteral("Avenue A"));
        QVERIFY(sentHereReachedThere());

        // The record is open here, with the address it had; its sections read this
        // installation's store before the other one is used.
        use(here);
        EcoleDetailPage* page = showSchool();
        QVERIFY(page);
        EleveDetailPage* dossier = openFirstRecord(page);
        QVERIFY(dossier);
        const auto shown = [dossier](TabInfos::Champ champ) { return dossier->tabInfos()->field(champ)->text(); };
        QCOMPARE(shown(TabInfos::adresse), QStringLiteral("Avenue A"));
        const auto recordRead = [&] { return TestFormsDuringCycles::recordRead(page, dossier); };

        // The promoter moves the pupil and sends it, the record still open here.
        use(there);
        AppDatabase::ModificationEleve ailleurs;
        ailleurs.uuid = eleve;
        ailleurs.adresse = QStringLiteral("Avenue B");
        await(AppDatabase::instance().updateEleve(ailleurs));
        QVERIFY(cycleThere());

        // The background cycle here brings it, and the open record shows it.
        use(here);
        QVERIFY(backgroundCycle());
        QVERIFY(waitUntil([&] { return shown(TabInfos::adresse) == QStringLiteral("Avenue B") && recordRead(); }));

        // The telephone typed and saved here goes without the address it was opened with.
        QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
        QVERIFY(dossier->modeEdition());
        QLineEdit* telephone = dossier->tabInfos()->field(TabInfos::telephone1)->input();
        QTest::mouseClick(telephone, Qt::LeftButton);
        QTest::keyClicks(telephone, QStringLiteral("+243990000010"));
        QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !dossier->modeEdition(); }));
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/formulaire_dossier_apres_cycle.png"));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT adresse, telephone_1 FROM dorvel_eleve WHERE uuid = ?"), {eleve},
                         {{"adresse", "Avenue B"}, {"telephone_1", "+243990000010"}}));
        const Json onServer = serverRow(QStringLiteral("dorvel_eleve"), eleve);
        QCOMPARE(member(onServer, "adresse"), std::string("Avenue B"));
        QCOMPARE(member(onServer, "telephone_1"), std::string("+243990000010"));
    }

    void feeDialogKeepsTheOtherCostAndSavesItsName()
    {
        // The fee dialog is open here with the cost it had.
        OpenFee open;
        QVERIFY(openFeeDialog(open));
        const QString& frais = open.frais;
        EcoleDetailPage* page = open.page;
        QPointer<FraisDialog>& dialog = open.dialog;
        QCOMPARE(dialog->coutField()->text(), QStringLiteral("120"));
        // The page has read this installation's store before the other one is used.
        const auto settled = [page] { return pageSettled(page); };
        QVERIFY(waitUntil(settled));

        // The promoter changes the cost and sends it; the background cycle brings it.
        QVERIFY(otherCostArrives(open));
        // The open dialog shows it: typing back the old cost would be a change of its own.
        QCOMPARE(dialog->coutField()->text(), QStringLiteral("150"));
        QCOMPARE(dialog->sigleField()->text(), QStringLiteral("USD"));
        QCOMPARE(dialog->nomField()->text(), QStringLiteral("Minerval"));

        // The name typed here is saved alone.
        QLineEdit* nom = dialog->nomField()->input();
        nom->selectAll();
        QTest::keyClicks(nom, QStringLiteral("Minerval annuel"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return (!dialog || !dialog->isVisible()) && settled(); }));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT f.nom, c.cout FROM dorvel_frais f JOIN dorvel_cout_frais c ON c.frais_uuid = f.uuid "
                                        "WHERE f.uuid = ?"),
                         {frais}, {{"nom", "Minerval annuel"}, {"cout", "150"}}));
        QCOMPARE(member(serverRow(QStringLiteral("dorvel_frais"), frais), "nom"), std::string("Minerval annuel"));
    }

    // The cost typed over here, the other cost brought by a cycle, then the first cost typed
    // again: it differs from what the store holds, so the save writes it.
    void feeDialogSavesTheCostTypedBackOverTheOtherOne()
    {
        OpenFee open;
        QVERIFY(openFeeDialog(open));
        const QString& frais = open.frais;
        EcoleDetailPage* page = open.page;
        QPointer<FraisDialog>& dialog = open.dialog;
        const auto settled = [page] { return pageSettled(page); };
        QVERIFY(waitUntil(settled));
        QLineEdit* cout = dialog->coutField()->input();
        const auto type = [cout](const QString& text) {
            QTest::mouseClick(cout, Qt::LeftButton);
            cout->selectAll();
            QTest::keyClicks(cout, text);
        };
        type(QStringLiteral("130"));

        QVERIFY(otherCostArrives(open));
        QCOMPARE(dialog->coutField()->text(), QStringLiteral("130"));

        type(QStringLiteral("120"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return (!dialog || !dialog->isVisible()) && settled(); }));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT c.cout FROM dorvel_frais f JOIN dorvel_cout_frais c ON c.frais_uuid = f.uuid "
                                        "WHERE f.uuid = ?"),
                         {frais}, {{"cout", "120"}}));
    }

    void lessonFormKeepsTheOtherSummaryAndSavesItsTitle()
    {
        use(here);
        const QString cours = firstText("SELECT uuid FROM dorvel_cours ORDER BY id");
        QVERIFY(!cours.isEmpty());
        const QString lecon = await(AppDatabase::instance().insertLecon({.anneeScolaireUuid = annee,
                                                                          .classeUuid = classe,
                                                                          .coursUuid = cours,
                                                                          .date = QStringLiteral("05/10/2026"),
                                                                          .ecoleUuid = ecole,
                                                                          .resume = QStringLiteral("Résumé d'ici"),
                                                                          .salleUuid = salle,
                                                                          .titre = QStringLiteral("Les fractions")}));
        QVERIFY(sentHereReachedThere());

        // The lesson's form is open here.
        use(here);
        CoursItem item;
        item.nom = QStringLiteral("Mathématiques");
        item.coursUuid = cours;
        item.classeUuid = classe;
        item.anneeUuid = annee;
        item.ecoleUuid = ecole;
        item.salleUuid = salle;
        auto* file = new CoursDetailPage(item, false, [] {}, [] {});
        showRoot(root, file, {1280, 860}, messages);
        QVERIFY(waitUntil([&] {
            return file->isPeriodesChargees() && file->tabLecons() && !file->tabLecons()->isChargement()
                && file->tabLecons()->lecons().size() == 1
                && (!file->tabEvaluations() || !file->tabEvaluations()->isChargement());
        }));
        file->_ouvrirModificationLeconIntegre(file->tabLecons()->lecons().first());
        const QPointer<NouvelleLeconPage> form = file->formulaireLecon();
        QVERIFY(form);

        // The promoter rewrites the summary and sends it; the background cycle brings it.
        use(there);
        await(AppDatabase::instance().updateLecon({.anneeScolaireUuid = annee,
                                                   .ecoleUuid = ecole,
                                                   .leconUuid = lecon,
                                                   .resume = QStringLiteral("Résumé de là-bas"),
                                                   .salleUuid = salle}));
        QVERIFY(cycleThere());
        use(here);
        QVERIFY(backgroundCycle());
        QCOMPARE(firstText("SELECT resume FROM dorvel_lecon WHERE uuid = ?", {lecon}), QStringLiteral("Résumé de là-bas"));
        QVERIFY(waitUntil([&] { return form && form->resumeEdit()->toPlainText() == QStringLiteral("Résumé de là-bas"); }));
        QCOMPARE(form->titreField()->text(), QStringLiteral("Les fractions"));

        // The title typed here is saved alone.
        QLineEdit* titre = form->titreField()->input();
        titre->selectAll();
        QTest::keyClicks(titre, QStringLiteral("Les fractions simples"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !form || !form->isVisible(); }));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT titre, resume FROM dorvel_lecon WHERE uuid = ?"), {lecon},
                         {{"titre", "Les fractions simples"}, {"resume", "Résumé de là-bas"}}));
        const Json onServer = serverRow(QStringLiteral("dorvel_lecon"), lecon);
        QCOMPARE(member(onServer, "titre"), std::string("Les fractions simples"));
        QCOMPARE(member(onServer, "resume"), std::string("Résumé de là-bas"));
    }

    // The course file's settings show the teacher and total the promoter set elsewhere, and so
    // does the hours dialog left open meanwhile; the weekly hours typed here go alone.
    void courseSettingsShowTheOtherTeacherAndSaveTheirHours()
    {
        const QString lien = QStringLiteral("a7f1c2d0-5b6e-4c3a-9d8e-1f2a3b4c5d6e");
        const QString cours = linkFirstCourse(lien);
        QVERIFY(!cours.isEmpty());
        await(AppDatabase::instance().updateNomProfesseur(lien, QStringLiteral("M. Ilunga"), salle));
        await(AppDatabase::instance().updateHeuresCours(lien, std::nullopt, std::optional<qint64>(60), salle));
        QVERIFY(sentHereReachedThere());

        // The course file is open here on its settings, the hours dialog open over them.
        use(here);
        CoursItem item;
        item.nom = QStringLiteral("Mathématiques");
        item.nomProfesseur = QStringLiteral("M. Ilunga");
        item.nombreHeureSemaine = 4;
        item.nombreHeureTotal = 60;
        item.ccUuid = lien;
        item.coursUuid = cours;
        item.classeUuid = classe;
        item.anneeUuid = annee;
        item.ecoleUuid = ecole;
        item.salleUuid = salle;
        auto* file = new CoursDetailPage(item, false, [] {}, [] {});
        showRoot(root, file, {1280, 860}, messages);
        QVERIFY(waitUntil([&] {
            return file->isPeriodesChargees() && file->tabLecons() && !file->tabLecons()->isChargement()
                && file->tabEvaluations() && !file->tabEvaluations()->isChargement();
        }));
        QTest::mouseClick(file->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        const auto tile = [&](int line) { return file->tabInfoCours()->tiles().at(line)->value(); };
        QCOMPARE(tile(0), QStringLiteral("M. Ilunga"));
        QTest::mouseClick(file->tabInfoCours()->tiles().at(1)->editButton(), Qt::LeftButton);
        const QPointer<QDialog> dialog = shownDialog(QStringLiteral("modifierHeuresDialog"));
        QVERIFY(dialog);
        auto* total = dialog->findChild<TextFormField*>(QStringLiteral("heuresTotal"));
        QCOMPARE(total->text(), QStringLiteral("60"));

        // The promoter names another teacher and another total and sends them.
        use(there);
        await(AppDatabase::instance().updateNomProfesseur(lien, QStringLiteral("Mme Kanku"), salle));
        await(AppDatabase::instance().updateHeuresCours(lien, std::nullopt, std::optional<qint64>(72), salle));
        QVERIFY(cycleThere());
        use(here);
        QVERIFY(backgroundCycle());
        QVERIFY(waitUntil([&] { return tile(0) == QStringLiteral("Mme Kanku") && total->text() == QStringLiteral("72"); }));
        QCOMPARE(tile(2), QStringLiteral("72 h"));

        // Five hours a week typed and saved here; the total shown is not written back.
        QLineEdit* semaine = dialog->findChild<TextFormField*>(QStringLiteral("heuresSemaine"))->input();
        semaine->selectAll();
        QTest::keyClicks(semaine, QStringLiteral("5"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return tile(1) == QStringLiteral("5 h/semaine") && !file->tabInfoCours()->isEnregistrement(); }));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT nom_professeur, nombre_heure_semaine, nombre_heure_total FROM "
                                        "dorvel_cours_salle_annee WHERE cours_classe_uuid = ? AND salle_uuid = ?"),
                         {lien, salle},
                         {{"nom_professeur", "Mme Kanku"}, {"nombre_heure_semaine", "5"}, {"nombre_heure_total", "72"}}));
    }

    // The course file left behind the side panel's "Élèves" while the background cycle brings
    // the teacher and hours the promoter set elsewhere shows them once "Cours" is chosen again:
    // in its summary, in its settings and in the hours dialog.
    void courseFileFoundAgainShowsTheSettingsACycleBrought()
    {
        const QString lien = QStringLiteral("b8e2d3c1-6c7f-4d4b-8e9f-2a3b4c5d6e7f");
        QVERIFY(!linkFirstCourse(lien).isEmpty());
        QVERIFY(sentHereReachedThere());

        // The course file is open here, then the pupils are shown in its place.
        use(here);
        EcoleDetailPage* page = showSchool();
        QVERIFY(page);
        page->_onSalleChanged(salle);
        const auto settled = [page] {
            return !page->elevesEnChargement() && !page->coursEnChargement() && !page->fraisEnChargement();
        };
        QVERIFY(waitUntil(settled));
        const auto chooseOption = [page](OngletConfig::Onglet onglet) {
            QTest::mouseClick(page->panel()->tabEntries().at(int(onglet)), Qt::LeftButton);
        };
        chooseOption(OngletConfig::Onglet::cours);
        int place = -1;
        QVERIFY(waitUntil([&] {
            const SqlRows& rows = page->cours();
            for (place = 0; place < rows.size() && rows.at(place).text(QStringLiteral("cc_uuid")) != lien; ++place) {
            }
            return place < rows.size() && page->tabCours() && page->tabCours()->grid()
                && page->tabCours()->grid()->builtCount() > place;
        }));
        QTest::mouseClick(page->tabCours()->grid()->cardAt(place), Qt::LeftButton);
        CoursDetailPage* file = nullptr;
        QVERIFY(waitUntil([&] {
            file = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
            return file && file->isVisible() && file->resumeCard();
        }));
        const auto chips = [&] {
            QStringList texts;
            if (auto* shown = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours)); shown && shown->resumeCard())
                for (const MetaChip* chip : shown->resumeCard()->chips())
                    texts << chip->text();
            return texts;
        };
        QCOMPARE(chips(), (QStringList{"Enseignant non défini", "4 h/semaine"}));
        chooseOption(OngletConfig::Onglet::eleves);
        QVERIFY(waitUntil([&] { return page->tabEleves() && page->tabEleves()->isVisible() && settled(); }));

        // The promoter names the teacher and sets the hours there; the background cycle brings them.
        use(there);
        await(AppDatabase::instance().updateNomProfesseur(lien, QStringLiteral("Mme Kanku"), salle));
        await(AppDatabase::instance().updateHeuresCours(lien, std::optional<qint64>(5), std::optional<qint64>(72), salle));
        QVERIFY(cycleThere());
        use(here);
        QVERIFY(backgroundCycle());
        QVERIFY(waitUntil(settled));
        chooseOption(OngletConfig::Onglet::cours);
        const QStringList brought{"Mme Kanku", "5 h/semaine", "72 h total"};
        QVERIFY(waitUntil([&] { return chips() == brought; }));
        file = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
        QVERIFY(file && file->isVisible());
        QTest::mouseClick(file->sectionButtons().at(CoursDetailPage::informations), Qt::LeftButton);
        const auto tile = [&](int line) { return file->tabInfoCours()->tiles().at(line)->value(); };
        QCOMPARE(tile(0), QStringLiteral("Mme Kanku"));
        QCOMPARE(tile(1), QStringLiteral("5 h/semaine"));
        QCOMPARE(tile(2), QStringLiteral("72 h"));
        QTest::mouseClick(file->tabInfoCours()->tiles().at(1)->editButton(), Qt::LeftButton);
        const QPointer<QDialog> dialog = shownDialog(QStringLiteral("modifierHeuresDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<TextFormField*>(QStringLiteral("heuresSemaine"))->text(), QStringLiteral("5"));
        QCOMPARE(dialog->findChild<TextFormField*>(QStringLiteral("heuresTotal"))->text(), QStringLiteral("72"));
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/dossier_cours_apres_cycle.png"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    }

    // "Modifier la réduction" left open while the background cycle brings the promoter's amount
    // shows it, as does the list under it; the reason chosen here is saved alone, and the
    // promoter's amount stays on the server and on both installations.
    void reductionDialogShowsTheOtherAmountAndSavesItsReason()
    {
        use(here);
        AppDatabase& store = AppDatabase::instance();
        const QString eleve = addPupil();
        const QString frais = addMinerval();
        const QString bourse = await(store.insertRaisonReduction(ecole, QStringLiteral("Bourse")));
        const QString fratrie = await(store.insertRaisonReduction(ecole, QStringLiteral("Fratrie")));
        await(store.insertReduction({annee, eleve, frais, 30, bourse}));
        const QString reduction = firstText("SELECT uuid FROM dorvel_reduction");
        QVERIFY(sentHereReachedThere());

        // The pupil's reduction is open here, over the list of the fee's reductions.
        use(here);
        EcoleDetailPage* page = showSchool();
        QVERIFY(page);
        EleveDetailPage* dossier = openFirstRecord(page);
        QVERIFY(dossier);
        dossier->setSectionActive(EleveDetailPage::paiements);
        TabFraisEleve* fees = dossier->tabFrais();
        QCOMPARE(fees->cards().size(), 1);
        fees->cards().first()->reductionButton()->click();
        const QPointer<ReductionsDialog> list = shownDialog<ReductionsDialog>(QStringLiteral("reductionsDialog"));
        QVERIFY(list);
        QCOMPARE(list->rowTexts(), QStringList{QStringLiteral("Bourse: 30 USD")});
        list->modifierButtons().first()->click();
        const QPointer<ReductionDialog> entry = shownDialog<ReductionDialog>(QStringLiteral("reductionDialog"));
        QVERIFY(entry);
        QCOMPARE(entry->montantField()->text(), QStringLiteral("30"));

        // The promoter changes the amount and sends it; the background cycle here brings it.
        use(there);
        QVERIFY(await(store.updateReduction({.montant = 45, .reductionUuid = reduction})));
        QVERIFY(cycleThere());
        use(here);
        QVERIFY(backgroundCycle());
        QVERIFY(waitUntil([&] {
            return entry->montantField()->text() == QStringLiteral("45")
                && list->rowTexts() == QStringList{QStringLiteral("Bourse: 45 USD")};
        }));
        QCOMPARE(entry->raisonCombo()->currentText(), QStringLiteral("Bourse"));

        // Another reason chosen here from the keyboard, and saved alone.
        entry->raisonCombo()->setFocus();
        QTest::keyClick(entry->raisonCombo(), Qt::Key_Down);
        QCOMPARE(entry->raisonCombo()->currentText(), QStringLiteral("Fratrie"));
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            entry->grab().save(folder + QStringLiteral("/reduction_apres_cycle.png"));
        QTest::mouseClick(entry->findChild<QPushButton*>(QStringLiteral("enregistrerButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return (!entry || !entry->isVisible()) && list->rowTexts() == QStringList{QStringLiteral("Fratrie: 45 USD")};
        }));
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT raison_reduction_uuid, montant FROM dorvel_reduction WHERE uuid = ?"),
                         {reduction}, {{"raison_reduction_uuid", fratrie}, {"montant", "45"}}));
        const Json onServer = serverRow(QStringLiteral("dorvel_reduction"), reduction);
        QCOMPARE(member(onServer, "raison_reduction_uuid"), fratrie.toStdString());
        QVERIFY2(onServer.contains("montant") && onServer.at("montant").is_number()
                     && onServer.at("montant").get<double>() == 45.0,
                 onServer.dump().c_str());
    }

    // A reduction deleted here from the record's list leaves the other installation's store and
    // the fee summary of the record open there at its next cycle, though the version there is
    // older than the one deleted; the deletion stays done here too.
    void aReductionDeletedHereLeavesThere()
    {
        use(here);
        AppDatabase& store = AppDatabase::instance();
        const QString eleve = addPupil();
        const QString frais = addMinerval();
        const QString bourse = await(store.insertRaisonReduction(ecole, QStringLiteral("Bourse")));
        await(store.insertReduction({annee, eleve, frais, 20, bourse}));
        const QString reduction = firstText("SELECT uuid FROM dorvel_reduction");
        QVERIFY(cycle());
        QVERIFY(cycleThere());
        // Changed here and sent: there still holds the first amount.
        use(here);
        QVERIFY(await(store.updateReduction({.montant = 30, .reductionUuid = reduction})));
        QVERIFY(cycle());

        // Here, it is deleted from the list of the fee's reductions, and sent.
        EleveDetailPage* dossier = openFirstRecord(showSchool());
        QVERIFY(dossier);
        dossier->setSectionActive(EleveDetailPage::paiements);
        dossier->tabFrais()->cards().first()->reductionButton()->click();
        const QPointer<ReductionsDialog> list = shownDialog<ReductionsDialog>(QStringLiteral("reductionsDialog"));
        QVERIFY(list);
        list->supprimerButtons().first()->click();
        QDialog* confirm = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return list->reductions().isEmpty(); }));
        closeScreens();
        QVERIFY(cycle());
        QVERIFY(serverRow(QStringLiteral("dorvel_reduction"), reduction).is_null());

        // There, the pupil's record shows the reduction it holds until the next cycle, which takes
        // it away from the store and from the record.
        use(there);
        EleveDetailPage* dossierThere = openFirstRecord(showSchool());
        QVERIFY(dossierThere);
        dossierThere->setSectionActive(EleveDetailPage::paiements);
        TabFraisEleve* fees = dossierThere->tabFrais();
        QCOMPARE(fees->cards().size(), 1);
        QCOMPARE(fees->cards().first()->reductionText().isEmpty(), false);
        const QString withoutReduction = QStringLiteral("0 / 120 USD");
        QVERIFY(fees->cards().first()->subtitle() != withoutReduction);
        QVERIFY(backgroundCycle());
        QVERIFY(waitUntil([&] {
            return !fees->isLoading() && fees->cards().size() == 1 && fees->cards().first()->reductionText().isEmpty()
                && fees->cards().first()->subtitle() == withoutReduction;
        }));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_reduction WHERE uuid = ?"), {reduction}), 0);
        closeScreens();
        // Here, the cycles after it do not bring it back.
        use(here);
        QVERIFY(cycle());
        QVERIFY(cycle());
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM dorvel_reduction WHERE uuid = ?"), {reduction}), 0);
    }

    // Clearing a fee's currency alone is a change: saved here, cleared on the server and there.
    void feeDialogClearsTheCurrencyAlone()
    {
        OpenFee open;
        QVERIFY(openFeeDialog(open));
        const QString& frais = open.frais;
        EcoleDetailPage* page = open.page;
        QPointer<FraisDialog>& dialog = open.dialog;
        QLineEdit* sigle = dialog->sigleField()->input();
        QTest::mouseClick(sigle, Qt::LeftButton);
        sigle->selectAll();
        QTest::keyClick(sigle, Qt::Key_Delete);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return (!dialog || !dialog->isVisible()) && !page->fraisEnChargement() && page->frais().size() == 1
                && page->frais().first().isNull(QStringLiteral("sigle_monnaie"));
        }));
        QCOMPARE(page->frais().first().integer("cout"), 120);
        closeScreens();

        QVERIFY(bothHold(QStringLiteral("SELECT f.nom, c.cout, COALESCE(c.sigle_monnaie, 'aucune') AS sigle "
                                        "FROM dorvel_frais f JOIN dorvel_cout_frais c ON c.frais_uuid = f.uuid WHERE f.uuid = ?"),
                         {frais}, {{"nom", "Minerval"}, {"cout", "120"}, {"sigle", "aucune"}}));
    }
};

QTEST_MAIN(TestFormsDuringCycles)
#include "test_forms_during_cycles.moc"
