/*
 * Drives the school page through simulated clicks and typing, against a local store and a scripted
 * local server, and checks that newly stored rows reach widgets that are already open. Before each
 * test the store is seeded first and the server scripted second, because the scripted answer
 * contains the uuid the store gave the pupil. A test then brings the page to one class and, where
 * needed, opens that class's only pupil. New rows come from a sync cycle, from direct inserts
 * followed by a notice, or from the fee dialog. The helpers report a timeout through null or
 * false, which the tests check before going on.
 */
#include "school_fixture.h"

#include "pages/school/ajout_frais_dialog.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/eleve_card.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_frais.h"
#include "pages/school/tab_utilisateurs.h"
#include "pages/student/detail_section_button.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_infos.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/text_form_field.h"
#include "services/stored_rows_notice.h"
#include "support/screenshots.h"
#include "support/store_sql.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// The school's value is also written out literally in the scripted affectation answer, so changing
// it here means changing it there as well.
const QString kEcole = QStringLiteral("e-umoja");
const QString kAnnee = QStringLiteral("an-2024");
const QString kSection = QStringLiteral("s-sci");
const QString kClasse = QStringLiteral("c-1a");
const QString kNouvelleAdresse = QStringLiteral("Avenue Lumumba 12");
const QString kNouveauTelephone = QStringLiteral("+243990000001");

// Wraps raw JSON in the success envelope by plain concatenation, so the argument must already be
// one complete JSON value: [] becomes {"status":"ok","data":[]}.
QByteArray okData(const QByteArray& data)
{
    return QByteArrayLiteral(R"({"status":"ok","data":)") + data + '}';
}

} // namespace

// What "Synchroniser" on the school page brings shows at once: in the users tab and in an open
// pupil record, whose typed fields stay as typed.
class TestEcoleSyncRefresh : public QObject, private SchoolFixture {
    Q_OBJECT

private:
    // Uuid of the seeded pupil, set again by seed() for each test and then used in the server's
    // answer, the payment and the final store query.
    QString eleve;

    // The administrator of a school with one pupil the server knows already.
    void seed()
    {
        row(QStringLiteral("dorvel_utilisateur"), {{"uuid", "u-moi"}, {"id", 1}, {"sync", 3}, {"nom", "Directrice Mbala"},
                                                   {"type_utilisateur", 1}});
        row(QStringLiteral("dorvel_droit"), {{"uuid", "d-admin"}, {"id", 1}, {"sync", 1}, {"nom", "Administrateur"}});
        row(QStringLiteral("dorvel_droit"), {{"uuid", "d-caisse"}, {"id", 2}, {"sync", 1}, {"nom", "Caissier"}});
        // This is the school's only assignment at the start, which is why the users tab lists
        // exactly one row before the cycle.
        row(QStringLiteral("dorvel_affectation"), {{"uuid", "a-moi"}, {"id", 1}, {"sync", 4}, {"ecole_uuid", kEcole},
                                                   {"droit_uuid", "d-admin"}, {"utilisateur_uuid", "u-moi"},
                                                   {"date_affectation", "2024-09-01"}});
        row(QStringLiteral("dorvel_ecole"), {{"uuid", kEcole}, {"id", 1}, {"sync", 2}, {"nom", "Institut Umoja"}});
        row(QStringLiteral("dorvel_annee_scolaire"), {{"uuid", kAnnee}, {"id", 1}, {"sync", 1}, {"annee", "2024-2025"}});
        row(QStringLiteral("dorvel_section"), {{"uuid", kSection}, {"id", 1}, {"sync", 1}, {"nom", "Scientifique"}});
        row(QStringLiteral("dorvel_section_ecole"), {{"uuid", "se"}, {"id", 1}, {"sync", 2}, {"ecole_uuid", kEcole}, {"section_uuid", kSection}});
        row(QStringLiteral("dorvel_classe"), {{"uuid", kClasse}, {"id", 1}, {"sync", 1}, {"section_uuid", kSection}, {"nom", "1ère A"}});
        AppDatabase::NouvelEleve nouveau;
        nouveau.nom = QStringLiteral("Ngoyi");
        nouveau.postnom = QStringLiteral("Kabamba");
        nouveau.prenom = QStringLiteral("Élodie");
        nouveau.sexe = QStringLiteral("F");
        nouveau.adresse = QStringLiteral("Rue de la Mission 4");
        nouveau.ecoleUuid = kEcole;
        nouveau.anneeScolaireUuid = kAnnee;
        nouveau.classeUuid = kClasse;
        // The uuid is known only once the insert has finished, so anything that mentions the pupil
        // has to run after this.
        eleve = await(store.insertEleve(nouveau));
        // Without a WHERE clause this touches every row, which is fine while the seed holds a
        // single pupil. The 6 is also the number in the "U|6" action of the scripted answer; keep
        // the two equal.
        StoreSql::execute(QStringLiteral("UPDATE dorvel_eleve SET sync = 6"));
        StoreSql::execute(QStringLiteral("UPDATE dorvel_eleve_salle_annee SET sync = 6"));
    }

    // The next cycle brings a join request and, from another installation, the pupil's new
    // address and telephone.
    void scriptTheServer()
    {
        env->answerTheRestAsUpToDate();
        LocalTestServer& server = env->server();
        // The assignment names a user delivered in the same answer and the d-caisse right from the
        // seed. Its null date_affectation is what the users test later reads back as an empty
        // date.
        server.answerJson(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/affectation/ecole/sync"), 200, okData(
            R"({"utilisateurs":[{"action":"I","uuid":"u-caisse","id":7,"sync":40,"nom":"Caissière Tshala","email":"caisse@umoja.cd","type_utilisateur":0}],
                "affectations":[{"action":"I","uuid":"a-caisse","id":8,"sync":41,"ecole_uuid":"e-umoja","droit_uuid":"d-caisse","utilisateur_uuid":"u-caisse","date_affectation":null}]})"));
        // The three values go through one arg() call, which substitutes them in a single pass, so
        // a percent sign inside a value would not be taken for another placeholder.
        const QByteArray changed = QStringLiteral(R"({"dorvel_eleve":[{"action":"U|6","uuid":"%1","adresse":"%2","telephone_1":"%3","sync":42}]})")
                                       .arg(eleve, kNouvelleAdresse, kNouveauTelephone)
                                       .toUtf8();
        server.answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"), 200, okData(changed));
    }

    // Shows the page as the school's administrator and walks the filters down to year, section and
    // class. Each choice waits for the previous one to load, since the class can only be picked
    // once the section's classes are there. Returns null if a step times out; otherwise exactly
    // one pupil is listed and the pupils' tab exists.
    EcoleDetailPage* showPage(int width)
    {
        EcoleAvecRole ecole;
        ecole.uuid = kEcole;
        ecole.nom = QStringLiteral("Institut Umoja");
        ecole.role = RoleUtilisateur::administrateur;
        ecole.approuve = true;
        auto* page = new EcoleDetailPage(ecole);
        showRoot(root, page, {width, 860}, messages);
        // Choosing a year before the filters have loaded would race with that loading.
        if (!waitUntil([&] { return !page->chargementFiltres() && settled(page); }))
            return nullptr;
        page->_onAnneeChanged(kAnnee);
        auto section = page->_onSectionChanged(kSection);
        if (!waitUntil([&] { return page->classes().size() == 1 && settled(page); }))
            return nullptr;
        auto classe = page->_onClasseChanged(kClasse);
        if (!waitUntil([&] { return settled(page) && page->eleves().size() == 1 && page->tabEleves(); }))
            return nullptr;
        return page;
    }

    // Runs one cycle from the side panel's button and returns true only if it ended with the
    // success message. A cycle that ends with another message also stops the wait, but gives
    // false.
    bool synchronise(EcoleDetailPage* page)
    {
        // Messages left from earlier steps would satisfy the wait below before this cycle had
        // reported anything.
        messages.clear();
        QTest::mouseClick(page->panel()->syncButton(), Qt::LeftButton);
        // The non-empty check also protects last(), which is evaluated only when the wait
        // succeeded.
        return waitUntil([&] { return !page->synchronisationEnCours() && !messages.isEmpty() && settled(page); })
            && messages.last().text == QStringLiteral("Synchronisation terminée.");
    }

    // Opens the first pupil card and returns the record that takes the list's place under the
    // pupils' option, or null if the card or the record doesn't appear in time.
    EleveDetailPage* openRecord(EcoleDetailPage* page)
    {
        // Looked up afresh on each call, because the tab, the grid or the card may not exist yet
        // while the wait is polling.
        const auto card = [page] {
            return page->tabEleves() && page->tabEleves()->grid() ? qobject_cast<EleveCard*>(page->tabEleves()->grid()->cardAt(0))
                                                                  : nullptr;
        };
        if (!waitUntil([&] { return card() && card()->isVisible(); }))
            return nullptr;
        // The explicit point puts the click near the card's top left corner; QTest would otherwise
        // click the centre.
        QTest::mouseClick(card(), Qt::LeftButton, {}, QPoint(20, 20));
        // The result of this wait can be ignored: after a timeout the cast below yields null.
        waitUntil([&] { return qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves)); });
        return qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
    }

    // The record's payments section, read and still without a fee; none otherwise.
    static TabFraisEleve* showPayments(EcoleDetailPage* page, EleveDetailPage* dossier)
    {
        // The section's widget is read straight after the click, so it has to exist by the time
        // click() returns.
        dossier->sectionButton(EleveDetailPage::paiements)->click();
        TabFraisEleve* paiements = dossier->tabFrais();
        return waitUntil([&] { return !paiements->isLoading() && settled(page); }) && paiements->frais().isEmpty() ? paiements
                                                                                                                   : nullptr;
    }

    // Text currently in the field, whether loaded or typed, so the same call serves for both
    // expectations.
    static QString shown(EleveDetailPage* dossier, TabInfos::Champ champ)
    {
        return dossier->tabInfos()->field(champ)->text();
    }

private Q_SLOTS:
    // QtTest calls this once, before the first test.
    void initTestCase() { MyApp::configureToolkit(); }

    // Runs before each test and each data row, so no row sees what another one stored. The script
    // comes second because it embeds the uuid that seed() obtains.
    void init()
    {
        startTest([this] { seed(); });
        scriptTheServer();
    }

    // QtTest calls this after a failed test too, so the checks can return early without tidying
    // up.
    void cleanup() { endTest(); }

    // Reads the users tab before and after a cycle while it stays the chosen option, so the second
    // row can only come from the refresh.
    void usersTabListsTheRequestTheCycleBrought()
    {
        EcoleDetailPage* page = showPage(1280);
        QVERIFY(page);
        // Entries are picked by position: index 3 has to lead to the users tab, or the wait below
        // times out.
        QTest::mouseClick(page->panel()->tabEntries().at(3), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        QCOMPARE(page->tabUtilisateurs()->utilisateurs().size(), 1);

        QVERIFY(synchronise(page));
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs() && !page->tabUtilisateurs()->enChargement(); }));
        const SqlRows utilisateurs = page->tabUtilisateurs()->utilisateurs();
        // One seeded administrator plus the one user the cycle brought.
        QCOMPARE(utilisateurs.size(), 2);
        QCOMPARE(utilisateurs.last().textOr(QStringLiteral("nom")), QStringLiteral("Caissière Tshala"));
        // A missing value and an empty string both pass, since value_or() turns the first into the
        // second.
        QVERIFY(utilisateurs.last().text(QStringLiteral("date_affectation")).value_or(QString()).isEmpty());
        // Waited for separately, because the rows can be loaded before their widgets are built.
        QVERIFY(waitUntil([&] { return page->tabUtilisateurs()->findChild<QPushButton*>(QStringLiteral("approuverButton")); }));
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/ecole_sync_utilisateurs.png"));
    }

    // The payments section shown when a background cycle stores a fee and a payment of the
    // pupil shows them at once, without being chosen again.
    void openRecordsPaymentsFollowTheStore()
    {
        EcoleDetailPage* page = showPage(1280);
        QVERIFY(page);
        EleveDetailPage* dossier = openRecord(page);
        QVERIFY(dossier);
        TabFraisEleve* paiements = showPayments(page, dossier);
        QVERIFY(paiements);

        // The seed has no fee, so the query below can take the first row as this one.
        await(store.insertFrais({.anneeScolaireUuid = kAnnee, .classeUuid = kClasse, .cout = 150, .ecoleUuid = kEcole,
                                 .nom = QStringLiteral("Minerval"), .sectionUuid = kSection,
                                 .sigleMonnaie = QStringLiteral("USD")}));
        const QString frais = StoreSql::query(QStringLiteral("SELECT uuid FROM dorvel_frais")).first().textOr(QStringLiteral("uuid"));
        // The payment refers to the fee's uuid, hence the order of the two inserts.
        await(store.insertPaiement({.anneeScolaireUuid = kAnnee, .datePaiement = QStringLiteral("07/04/2024"),
                                    .eleveUuid = eleve, .fraisUuid = frais, .montant = 40}));
        // Emitted by hand in place of a real cycle, and only after both inserts are finished, so
        // that the reload finds the fee and its payment together.
        Q_EMIT StoredRowsNotice::instance().rowsStored();
        QVERIFY(waitUntil([&] { return !paiements->isLoading() && paiements->frais().size() == 1; }));
        // A payment filed under another fee would leave this lookup with an empty default, size 0
        // instead of 1.
        QCOMPARE(paiements->paiementsParFrais().value(frais).size(), 1);
        QCOMPARE(dossier->sectionActive(), int(EleveDetailPage::paiements));
        // The same pointer shows that the section was refreshed in place and not rebuilt.
        QCOMPARE(dossier->tabFrais(), paiements);
    }

    // A record kept behind "Frais" while the class's first fee is added there through its
    // dialog shows that fee once the pupils' option is chosen again, as after a cycle.
    void aKeptRecordShowsAFeeAddedMeanwhile()
    {
        EcoleDetailPage* page = showPage(1280);
        QVERIFY(page);
        EleveDetailPage* dossier = openRecord(page);
        QVERIFY(dossier);
        TabFraisEleve* paiements = showPayments(page, dossier);
        QVERIFY(paiements);

        // The enum value doubles as the position in the side panel, so both orders must agree.
        QTest::mouseClick(page->panel()->tabEntries().at(int(OngletConfig::Onglet::frais)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->tabFrais() && settled(page); }));
        QTest::mouseClick(page->tabFrais()->ajouterButton(), Qt::LeftButton);
        auto* dialog = waitForDialog<AjoutFraisDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->nomField()->input(), QStringLiteral("Minerval"));
        QTest::keyClicks(dialog->coutField()->input(), QStringLiteral("150"));
        QTest::keyClicks(dialog->sigleField()->input(), QStringLiteral("USD"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
        // Waiting for the page's own list ensures that the fee is saved before the pupils' option
        // is chosen again.
        QVERIFY(waitUntil([&] { return page->frais().size() == 1 && settled(page); }));

        QTest::mouseClick(page->panel()->tabEntries().at(int(OngletConfig::Onglet::eleves)), Qt::LeftButton);
        // Must be the very record opened earlier; a newly built one would show the fee without
        // proving that a kept record refreshes.
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), dossier);
        QVERIFY(waitUntil([&] { return !paiements->isLoading() && paiements->frais().size() == 1; }));
        QCOMPARE(paiements->frais().first().textOr(QStringLiteral("nom")), QStringLiteral("Minerval"));
        QCOMPARE(dossier->sectionActive(), int(EleveDetailPage::paiements));
    }

    // The first flag decides which telephone is expected at the end, the second only whether the
    // record is hidden during the cycle.
    void openRecordTakesTheNewValuesButKeepsWhatIsTyped_data()
    {
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("outOfSight");
        QTest::newRow("read only") << false << false;
        QTest::newRow("a field typed over") << true << false;
        QTest::newRow("a field typed over, the courses shown meanwhile") << true << true;
    }

    // The cycle changes both address and telephone. The untouched address must follow in each row,
    // while the telephone follows only if nobody typed in it: +243990000001 when read only,
    // +243810000009 when typed over.
    void openRecordTakesTheNewValuesButKeepsWhatIsTyped()
    {
        QFETCH(bool, typing);
        QFETCH(bool, outOfSight);
        EcoleDetailPage* page = showPage(1280);
        QVERIFY(page);
        auto* dossier = openRecord(page);
        QVERIFY(dossier);
        // Fixes the starting value, so that the later address can only have come from the cycle.
        QCOMPARE(shown(dossier, TabInfos::adresse), QStringLiteral("Rue de la Mission 4"));
        const QString typed = QStringLiteral("+243810000009");
        if (typing) {
            QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
            QVERIFY(dossier->modeEdition());
            QLineEdit* telephone = dossier->tabInfos()->field(TabInfos::telephone1)->input();
            QTest::mouseClick(telephone, Qt::LeftButton);
            // The seed gives the pupil no telephone, so the field starts empty and ends up holding
            // exactly the typed number.
            QTest::keyClicks(telephone, typed);
            QVERIFY(dossier->modificationsNonEnregistrees());
        }

        // The record stays as it was behind another option of the side panel, and follows there.
        const auto chooseOption = [page](OngletConfig::Onglet onglet) {
            QTest::mouseClick(page->panel()->tabEntries().at(int(onglet)), Qt::LeftButton);
        };
        // Becomes null if the page deletes the record during the cycle, so the check after it
        // fails cleanly instead of using a dangling pointer.
        const QPointer<EleveDetailPage> kept = dossier;
        if (outOfSight)
            chooseOption(OngletConfig::Onglet::cours);
        QVERIFY(synchronise(page));
        QVERIFY(kept);
        if (outOfSight) {
            // Confirms that the record really was out of sight while the cycle ran.
            QVERIFY(!dossier->isVisible());
            chooseOption(OngletConfig::Onglet::eleves);
            QVERIFY(dossier->isVisible());
        }
        QCOMPARE(page->contenu(OngletConfig::Onglet::eleves), dossier);
        // The address changes in each row, which makes it the signal that the new values have
        // arrived; the telephone is compared only after that.
        QVERIFY(waitUntil([&] { return shown(dossier, TabInfos::adresse) == kNouvelleAdresse; }));
        QCOMPARE(shown(dossier, TabInfos::telephone1), typing ? typed : kNouveauTelephone);
        QCOMPARE(dossier->modeEdition(), typing);
        // The refresh must neither leave edit mode nor clear the unsaved mark, or the typed number
        // could be lost without notice.
        QCOMPARE(dossier->modificationsNonEnregistrees(), typing);
        // Both flags go into the file name, so the data rows don't overwrite each other's picture.
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/ecole_sync_dossier_%1_%2.png").arg(typing).arg(outOfSight));
        // The read-only row has nothing to save.
        if (!typing)
            return;

        // Saved, the record keeps both: the address that came and the telephone typed here.
        QTest::mouseClick(dossier->editionButton(), Qt::LeftButton);
        // The button that started editing also saves, and leaving edit mode is the sign that the
        // save went through.
        QVERIFY(waitUntil([&] { return !dossier->modeEdition(); }));
        // Read from the store and not from the fields, to prove that saving the typed telephone
        // did not write the old address back.
        const SqlRow stored = StoreSql::query(QStringLiteral("SELECT adresse, telephone_1 FROM dorvel_eleve WHERE uuid = ?"), {eleve}).first();
        QCOMPARE(stored.textOr(QStringLiteral("adresse")), kNouvelleAdresse);
        QCOMPARE(stored.textOr(QStringLiteral("telephone_1")), typed);
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEcoleSyncRefresh)
#include "test_ecole_sync_refresh.moc"
