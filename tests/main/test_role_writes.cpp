#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "pages/school/ecole_detail_page.h"
#include "pages/school/eleve_card.h"
#include "pages/school/tab_eleves.h"
#include "pages/student/detail_section_button.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/frais_eleve_card.h"
#include "pages/student/paiement_dialog.h"
#include "pages/student/resume_devise_row.h"
#include "pages/student/signalement_dialog.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_message.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/text_form_field.h"
#include "services/cycle_outcome.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/screenshots.h"
#include "support/store_sql.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <map>
#include <optional>
#include <set>

using StoreSql::query;

namespace {

// The tables a member's writes land in, as the administrator pulls them.
const QStringList kWrittenTables{
    QStringLiteral("dorvel_message"),       QStringLiteral("dorvel_salle"),         QStringLiteral("dorvel_eleve"),
    QStringLiteral("dorvel_eleve_salle_annee"), QStringLiteral("dorvel_paiement"),  QStringLiteral("dorvel_raison_reduction"),
    QStringLiteral("dorvel_reduction"),     QStringLiteral("dorvel_type_evaluation"), QStringLiteral("dorvel_evaluation"),
    QStringLiteral("dorvel_cote"),          QStringLiteral("dorvel_lecon"),         QStringLiteral("dorvel_cours_salle_annee"),
    QStringLiteral("dorvel_frais"),         QStringLiteral("dorvel_cout_frais")};

using Uuids = std::map<QString, std::set<QString>>;

// Every uuid of those tables in the store in use.
Uuids storedUuids()
{
    Uuids uuids;
    for (const QString& table : kWrittenTables)
        for (const SqlRow& row : query(QStringLiteral("SELECT uuid FROM %1").arg(table)))
            uuids[table].insert(row.textOr(QStringLiteral("uuid")));
    return uuids;
}

RoleUtilisateur roleOf(const QString& label)
{
    for (RoleUtilisateur role : allRoles())
        if (roleLabel(role) == label)
            return role;
    return RoleUtilisateur::enseignant;
}

QByteArray smallJpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// A member of each role of the school's staff, on an installation of their own against the
// development server, makes in the school every write its screens offer: the pupil record's
// absence and conduct reports and (to the roles whose fees section lists the school's fees) a
// payment through the record itself; a room, a pupil and its room, the record's changes and
// photo, reductions with their reason; lessons, evaluation types, evaluations with their marks
// and a course's teacher and hours for the roles of the courses tab; fees and their costs for
// the managers. Each write reaches the server and the administrator, and the member's cycle is
// complete, whether or not the role pulls the table written.
class TestRoleWrites : public InstallationsTest {
    Q_OBJECT

private:
    Installation admin;
    Installation member;
    QString ecole;
    QString annee;
    QString section;
    QString classe;
    QString salle;
    QString eleve;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;

    // The administrator's school with a room, a pupil in it and a fee of the class.
    bool schoolWithAPupilAndAFee()
    {
        const std::optional<SchoolRoom> school = administratorsSchool(admin);
        if (!school)
            return false;
        ecole = school->ecole;
        salle = school->salle;
        classe = school->classe;
        section = school->section;
        annee = school->annee;
        eleve = addPupil(*school, {.nom = QStringLiteral("Ngoyi"),
                                   .postnom = QStringLiteral("Kabamba"),
                                   .prenom = QStringLiteral("Élodie"),
                                   .sexe = QStringLiteral("F")});
        await(AppDatabase::instance().insertFrais({.anneeScolaireUuid = annee, .classeUuid = classe, .cout = 120,
                                                   .ecoleUuid = ecole, .nom = QStringLiteral("Minerval"),
                                                   .sectionUuid = section, .sigleMonnaie = QStringLiteral("USD")}));
        return cycle();
    }

    SchoolRoom schoolRoom() const { return {ecole, salle, classe, section, annee}; }

    EleveItem pupilOnRecord() const
    {
        EleveItem item;
        item.nom = QStringLiteral("Ngoyi");
        item.postnom = QStringLiteral("Kabamba");
        item.prenom = QStringLiteral("Élodie");
        item.sexe = QStringLiteral("F");
        item.uuid = eleve;
        item.ecoleUuid = ecole;
        item.anneeUuid = annee;
        item.sectionUuid = section;
        item.classeUuid = classe;
        item.salleUuid = salle;
        return item;
    }

    // The school page of the installation in use as the member's role, on the pupil's class, and
    // the pupil's record opened as a click on its card does, once its sections have read the store.
    EleveDetailPage* openRecordAs(const QString& role)
    {
        EcoleAvecRole avecRole;
        avecRole.uuid = ecole;
        avecRole.nom = QStringLiteral("Complexe scolaire Saint-Éloi");
        avecRole.role = roleOf(role);
        avecRole.approuve = true;
        auto* school = new EcoleDetailPage(avecRole);
        showRoot(root, school, {1280, 860}, messages);
        const auto settled = [school] {
            return !school->chargementFiltres() && !school->elevesEnChargement() && !school->coursEnChargement()
                && !school->fraisEnChargement();
        };
        if (!waitUntil(settled))
            return nullptr;
        school->_onAnneeChanged(annee);
        auto sectionChosen = school->_onSectionChanged(section);
        if (!waitUntil([&] { return school->classes().size() > 0 && settled(); }))
            return nullptr;
        auto classChosen = school->_onClasseChanged(classe);
        const auto card = [school] {
            return school->tabEleves() && school->tabEleves()->grid()
                ? qobject_cast<EleveCard*>(school->tabEleves()->grid()->cardAt(0))
                : nullptr;
        };
        if (!waitUntil([&] { return settled() && card() && card()->isVisible(); }))
            return nullptr;
        QTest::mouseClick(card(), Qt::LeftButton, {}, QPoint(20, 20));
        const auto record = [school] { return qobject_cast<EleveDetailPage*>(school->contenu(OngletConfig::Onglet::eleves)); };
        if (!waitUntil([&] {
                return record() && !record()->tabMessage()->isLoading() && !record()->tabFrais()->isLoading() && settled();
            }))
            return nullptr;
        return record();
    }

    // The record's absence and conduct reports, and a payment of its first fee when its fees
    // section offers one; whether the fees section listed any, nothing when a step failed.
    std::optional<bool> writeThroughTheRecord(const QString& role)
    {
        EleveDetailPage* page = openRecordAs(role);
        if (!page)
            return std::nullopt;
        int reports = 0;
        for (QToolButton* button : {page->absenceButton(), page->comportementButton()}) {
            button->click();
            auto* report = shownDialog<SignalementDialog>(QStringLiteral("signalementDialog"));
            if (!report)
                return std::nullopt;
            report->noteEdit()->setPlainText(QStringLiteral("Signalé par le membre"));
            report->pointsEdit()->setText(QStringLiteral("2"));
            report->findChild<QPushButton*>(QStringLiteral("signalerButton"))->click();
            ++reports;
            if (!waitUntil([&] { return !visibleDialog(QStringLiteral("signalementDialog")) && page->tabMessage()->cardCount() == reports; }))
                return std::nullopt;
        }
        const bool listsFees = !page->tabFrais()->cards().isEmpty();
        if (listsFees && page->tabFrais()->cards().first()->actionButton()) {
            FraisEleveCard* fee = page->tabFrais()->cards().first();
            fee->setExpanded(true);
            fee->actionButton()->click();
            auto* payment = shownDialog<PaiementDialog>(QStringLiteral("paiementDialog"));
            if (!payment)
                return std::nullopt;
            payment->montantField()->setText(QStringLiteral("50"));
            payment->findChild<QPushButton*>(QStringLiteral("enregistrerButton"))->click();
            if (!waitUntil([&] {
                    return !visibleDialog(QStringLiteral("paiementDialog")) && !page->tabFrais()->isLoading()
                        && !page->tabFrais()->cards().isEmpty() && page->tabFrais()->cards().first()->paiementLines().size() == 1;
                }))
                return std::nullopt;
        }
        root.reset();
        runFor(20);
        return listsFees;
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(admin, QStringLiteral("administration"));
        prepare(member, QStringLiteral("membre"));
        messages.clear();
        QVERIFY(schoolWithAPupilAndAFee());
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        root.reset();
        runFor(20);
        waitUntil([] { return !SyncService::instance().isSyncRunning(); });
        SyncService::instance().resetForTests();
        stopServer();
    }

    // The administrator has taken a payment the server holds. A role that pulls no payment sees
    // in the pupil's record what the fee costs, no paid or remaining figure as if nothing had
    // been paid, a line saying who keeps the payments, and no payment nor reduction entry; the
    // cashier sees the payment and what is left.
    void aRoleWithoutPaymentsSeesTheCostsAlone_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("receivesPayments");
        QTest::newRow("inspector") << QStringLiteral("Inspecteur") << false;
        QTest::newRow("director of studies") << QStringLiteral("Directeur des études") << false;
        QTest::newRow("director of discipline") << QStringLiteral("Directeur de discipline") << false;
        QTest::newRow("cashier") << QStringLiteral("Caissier") << true;
    }

    void aRoleWithoutPaymentsSeesTheCostsAlone()
    {
        QFETCH(QString, role);
        QFETCH(bool, receivesPayments);
        const QString frais = firstText("SELECT uuid FROM dorvel_frais WHERE ecole_uuid = ?", {ecole});
        await(AppDatabase::instance().insertPaiement({.anneeScolaireUuid = annee, .datePaiement = QStringLiteral("05/10/2026"),
                                                      .eleveUuid = eleve, .fraisUuid = frais, .montant = 50}));
        QVERIFY(cycle());
        QVERIFY(approvedMember(admin, member, QStringLiteral("Membre Kasongo"), schoolRoom(), role));

        EleveDetailPage* page = openRecordAs(role);
        QVERIFY(page);
        QTest::mouseClick(page->sectionButton(EleveDetailPage::paiements), Qt::LeftButton);
        QVERIFY(waitUntil([page] { return page->sectionActive() == EleveDetailPage::paiements; }));
        TabFraisEleve* fees = page->tabFrais();
        QCOMPARE(fees->resume().size(), 1);
        ResumeDeviseRow* summary = fees->resume().first();
        QCOMPARE(summary->valeur(QStringLiteral("Total frais")), QStringLiteral("120"));
        QCOMPARE(fees->cards().size(), 1);
        FraisEleveCard* fee = fees->cards().first();
        QTest::mouseClick(fee, Qt::LeftButton, {}, QPoint(20, 20));
        if (const QString folder = Screenshots::folder(); !folder.isEmpty())
            root->grab().save(folder + QStringLiteral("/frais_eleve_%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
        if (receivesPayments) {
            QCOMPARE(summary->valeur(QStringLiteral("Payé")), QStringLiteral("50"));
            QCOMPARE(summary->valeur(QStringLiteral("Reste")), QStringLiteral("70"));
            QCOMPARE(fee->subtitle(), QStringLiteral("50 / 120 USD"));
            QCOMPARE(fee->paiementLines().size(), 1);
            QVERIFY(fee->actionButton() && fee->reductionButton());
            QCOMPARE(fees->paiementsAilleursText(), QString());
            return;
        }
        QCOMPARE(summary->valeur(QStringLiteral("Payé")), QString());
        QCOMPARE(summary->valeur(QStringLiteral("Reste")), QString());
        QCOMPARE(summary->valeur(QStringLiteral("Réduction")), QString());
        QCOMPARE(fees->paiementsAilleursText(),
                 QStringLiteral("Les paiements sont tenus par la caisse et l'administration de l'école."));
        QCOMPARE(fee->subtitle(), QStringLiteral("120 USD"));
        QCOMPARE(fee->resteChip(), QString());
        QVERIFY(!fee->isExpanded());
        QVERIFY(!fee->actionButton());
        QVERIFY(!fee->reductionButton());
        QVERIFY(fee->paiementLines().isEmpty());
        // No word of the screen offers a payment or says what was paid.
        for (const QLabel* label : fees->findChildren<QLabel*>())
            if (label->isVisibleTo(fees))
                QVERIFY2(!label->text().contains(QStringLiteral("paiement"), Qt::CaseInsensitive)
                             || label->text() == TabFraisEleve::kPaiementsAilleursText,
                         qPrintable(label->text()));
    }

    void eachRoleWritesWhatItsScreensOffer_data()
    {
        QTest::addColumn<QString>("role");
        // The fees section lists the school's fees (the role pulls them).
        QTest::addColumn<bool>("listsFees");
        // The courses tab is the role's.
        QTest::addColumn<bool>("teaches");
        // The fees tab is the role's.
        QTest::addColumn<bool>("manages");
        // The role pulls the payments, so its record takes them and grants reductions.
        QTest::addColumn<bool>("takesPayments");
        QTest::newRow("cashier") << QStringLiteral("Caissier") << true << false << false << true;
        QTest::newRow("inspector") << QStringLiteral("Inspecteur") << true << true << false << false;
        QTest::newRow("director of studies") << QStringLiteral("Directeur des études") << true << true << false << false;
        QTest::newRow("director of discipline") << QStringLiteral("Directeur de discipline") << true << true << false
                                                << false;
        QTest::newRow("teacher") << QStringLiteral("Enseignant") << false << true << false << false;
        QTest::newRow("promoter") << QStringLiteral("Promoteur") << true << true << true << true;
    }

    void eachRoleWritesWhatItsScreensOffer()
    {
        QFETCH(QString, role);
        QFETCH(bool, listsFees);
        QFETCH(bool, teaches);
        QFETCH(bool, manages);
        QFETCH(bool, takesPayments);
        QVERIFY(approvedMember(admin, member, QStringLiteral("Membre Kasongo"), schoolRoom(), role));
        const Uuids before = storedUuids();

        QCOMPARE(writeThroughTheRecord(role), std::optional<bool>(listsFees));
        AppDatabase& store = AppDatabase::instance();
        // The school page: a room of the class, a pupil enrolled in it, the record's changes.
        const QString room = await(store.insertSalle(classe, ecole, QStringLiteral("B")));
        const QString pupil = addPupil(schoolRoom(),
                                       {.nom = QStringLiteral("Mukendi"),
                                        .postnom = QStringLiteral("Ilunga"),
                                        .prenom = QStringLiteral("Jonas"),
                                        .sexe = QStringLiteral("M")},
                                       false);
        await(store.updateEleveSalleAnnee(
            {.anneeScolaireUuid = annee, .classeUuid = classe, .ecoleUuid = ecole, .eleveUuid = pupil, .salleUuid = room}));
        AppDatabase::ModificationEleve change;
        change.uuid = eleve;
        change.adresse = QStringLiteral("Avenue du membre");
        change.photo = smallJpeg();
        await(store.updateEleve(change));
        if (takesPayments) {
            const QString frais = firstText("SELECT uuid FROM dorvel_frais WHERE ecole_uuid = ?", {ecole});
            const QString reason = await(store.insertRaisonReduction(ecole, QStringLiteral("Orphelin")));
            await(store.insertReduction(
                {.anneeScolaireUuid = annee, .eleveUuid = eleve, .fraisUuid = frais, .montant = 10, .raisonReductionUuid = reason}));
        }
        if (teaches) {
            const QString cours = firstText("SELECT uuid FROM dorvel_cours ORDER BY id");
            await(store.insertLecon({.anneeScolaireUuid = annee, .classeUuid = classe, .coursUuid = cours,
                                     .date = QStringLiteral("05/10/2026"), .ecoleUuid = ecole, .salleUuid = salle,
                                     .titre = QStringLiteral("Les fractions")}));
            await(store.insertTypeEvaluation(ecole, QStringLiteral("Interrogation")));
            const QString type = firstText("SELECT uuid FROM dorvel_type_evaluation WHERE ecole_uuid = ?", {ecole});
            await(store.insertEvaluation({.anneeScolaireUuid = annee, .cotes = {{eleve, 14.0}}, .coursUuid = cours,
                                          .matiere = QStringLiteral("Fractions"), .maximum = 20, .typeEvaluationUuid = type}));
            const SqlRows courses = await(store.getCoursByClasseAndAnnee({.anneeScolaireUuid = annee, .classeUuid = classe, .salleUuid = salle}));
            QVERIFY(!courses.isEmpty());
            const QString link = courses.first().textOr(QStringLiteral("cc_uuid"));
            await(store.updateNomProfesseur(link, QStringLiteral("M. Kabasele"), salle));
            await(store.updateHeuresCours(link, 4, 120, salle));
        }
        if (manages)
            await(store.insertFrais({.anneeScolaireUuid = annee, .classeUuid = classe, .cout = 15, .ecoleUuid = ecole,
                                     .nom = QStringLiteral("Frais de bulletin"), .sectionUuid = section,
                                     .sigleMonnaie = QStringLiteral("USD")}));

        // What was written, table by table.
        const Uuids after = storedUuids();
        Uuids written;
        for (const auto& [table, uuids] : after)
            for (const QString& uuid : uuids)
                if (!before.count(table) || !before.at(table).count(uuid))
                    written[table].insert(uuid);
        QStringList expected{QStringLiteral("dorvel_message"), QStringLiteral("dorvel_salle"), QStringLiteral("dorvel_eleve"),
                             QStringLiteral("dorvel_eleve_salle_annee")};
        if (takesPayments)
            expected << QStringLiteral("dorvel_paiement") << QStringLiteral("dorvel_raison_reduction") << QStringLiteral("dorvel_reduction");
        else
            QVERIFY(!written.count(QStringLiteral("dorvel_paiement")));
        if (teaches)
            expected << QStringLiteral("dorvel_lecon") << QStringLiteral("dorvel_type_evaluation") << QStringLiteral("dorvel_evaluation")
                     << QStringLiteral("dorvel_cote") << QStringLiteral("dorvel_cours_salle_annee");
        if (manages)
            expected << QStringLiteral("dorvel_frais") << QStringLiteral("dorvel_cout_frais");
        for (const QString& table : expected)
            QVERIFY2(written.count(table), qPrintable(table));

        // The member's cycle sends every write and says it is done.
        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        QVERIFY2(outcome.isComplete(), qPrintable(outcome.message()));
        QCOMPARE(outcome.message(), CycleOutcome::kDoneText);
        for (const auto& [table, uuids] : written)
            for (const QString& uuid : uuids)
                QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid = ? AND sync > 0").arg(table), {uuid}) == 1,
                         qPrintable(table + QLatin1Char(' ') + uuid));
        // The next one too: nothing is left to be refused.
        const CycleOutcome next = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        QCOMPARE(next.message(), CycleOutcome::kDoneText);

        // The administrator's cycle brings each of them.
        use(admin);
        QVERIFY(cycle());
        for (const auto& [table, uuids] : written)
            for (const QString& uuid : uuids)
                QVERIFY2(countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uuid = ?").arg(table), {uuid}) == 1,
                         qPrintable(table + QLatin1Char(' ') + uuid));
        QCOMPARE(firstText("SELECT adresse FROM dorvel_eleve WHERE uuid = ?", {eleve}), QStringLiteral("Avenue du membre"));
        QCOMPARE(firstText("SELECT salle_uuid FROM dorvel_eleve_salle_annee WHERE eleve_uuid = ?", {pupil}), room);
    }
};

QTEST_MAIN(TestRoleWrites)
#include "test_role_writes.moc"
