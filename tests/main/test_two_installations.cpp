/*
 * Plays one long story with two users' stores and one local server, checking at each stage what
 * every side holds. The store, the API client and the statistics service are singletons; use(...)
 * decides which installation they act for, so each query must be read together with the last
 * switch before it. Data moves by cycle(): a change made in one store reaches the other after a
 * cycle on the side that made it and then a cycle on the side that reads it. Statistics sheets
 * travel separately, through envoyerEnAttente or envoyerEcole and then telecharger.
 */
#include "config/app_mode.h"
#include "dev_server/local_test_server.h"
#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "pages/statistics/statistique_card.h"
#include "pages/statistics/statistiques_ecole_page.h"
#include "pages/statistics/statistiques_grid.h"
#include "platform/core/error_text.h"
#include "platform/ui/navigator.h"
#include "services/api_client.h"
#include "services/statistiques_ecole_service.h"
#include "services/sync_service.h"
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using StoreSql::query;
using namespace std::chrono_literals;

// Two installations against one development server, as a school's administrator and a parent
// use them: the school enters its pupils, the parent finds and joins a child, and after the
// approval each store holds what its user may see, across restarts of the server.
class TestTwoInstallations : public InstallationsTest {
    Q_OBJECT

private:
    // Both installations talk to the server that init() starts; what one knows of the other can
    // come only through that server.
    Installation school;
    Installation parent;

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // The server must run before the installations are prepared. If it does not start, QVERIFY
    // returns from init() at once and neither installation is prepared.
    void init()
    {
        QVERIFY(startServer());
        prepare(school, QStringLiteral("ecole"));
        prepare(parent, QStringLiteral("parent"));
    }

    // Qt Test calls this after the test function even when a failed check made it return early, so
    // the server does not outlive the test.
    void cleanup() { stopServer(); }

    // One function rather than several, because each stage starts from the rows the previous stage
    // left in the two stores and on the server. A failed check returns from the function, so the
    // first failure hides the stages after it.
    void parentSeesOnlyTheChildAndSheetsStayTheirOwners()
    {
        // The reference is taken once and kept through every use(...): the object stays the same
        // while the installation behind it changes.
        AppDatabase& store = AppDatabase::instance();
        // The school: its administrator creates it and enters two pupils with a payment each.
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")));
        // Sections, classes and school years are in the store before the test inserts anything, so
        // their uuids are looked up here and not made up.
        const QString primaire = firstText("SELECT uuid FROM dorvel_section WHERE nom = 'Primaire'");
        const QString classe = firstText("SELECT uuid FROM dorvel_classe WHERE section_uuid = ? ORDER BY id", {primaire});
        // Each entry of salles is keyed by the section's and the class's uuid joined by a bar,
        // followed by the names of the rooms to create. Here one class gets the single room A,
        // which lets the look-ups below read the school and the room without a filter.
        await(store.insertEcoleAvecSectionsEtSalles({.nom = QStringLiteral("Complexe scolaire Saint-Éloi"),
                                                     .sigle = QStringLiteral("CSSE"),
                                                     .adresse = QStringLiteral("Avenue de la Paix 3"),
                                                     .devise = QStringLiteral("Travail et droiture"),
                                                     .sectionUuids = {primaire},
                                                     .salles = {{primaire + QLatin1Char('|') + classe, {QStringLiteral("A")}}}}));
        const QString ecole = firstText("SELECT uuid FROM dorvel_ecole");
        const QString salle = firstText("SELECT uuid FROM dorvel_salle");
        // Several school years may be stored; the descending order makes the latest one the year
        // of the pupils, the fee and the payments.
        const QString annee = firstText("SELECT uuid FROM dorvel_annee_scolaire ORDER BY annee DESC");
        // Stops here if a look-up found nothing, since pupils entered with empty keys would make
        // the later counts fail far from the cause.
        QVERIFY(!ecole.isEmpty() && !salle.isEmpty() && !annee.isEmpty());
        // The two pupils share school, year, class, room and even postnom. What the parent
        // receives later can therefore be told apart only by the pupil, not by the place.
        auto eleve = [&](const QString& nom, const QString& prenom, const QString& pere) {
            AppDatabase::NouvelEleve nouveau;
            nouveau.nom = nom;
            nouveau.postnom = QStringLiteral("Kabamba");
            nouveau.prenom = prenom;
            nouveau.sexe = QStringLiteral("F");
            nouveau.nomPere = pere;
            nouveau.ecoleUuid = ecole;
            nouveau.anneeScolaireUuid = annee;
            nouveau.classeUuid = classe;
            nouveau.salleUuid = salle;
            return await(store.insertEleve(nouveau));
        };
        // The uuid returned for each pupil serves to the end of the test: Élodie's as the code of
        // the parent's request, Paul's as what must not appear in the parent's store.
        const QString elodie = eleve(QStringLiteral("Ngoyi"), QStringLiteral("Élodie"), QStringLiteral("Jean Ngoyi"));
        const QString paul = eleve(QStringLiteral("Kasa"), QStringLiteral("Paul"), QStringLiteral("Pierre Kasa"));
        await(store.insertFrais({.anneeScolaireUuid = annee, .classeUuid = classe, .cout = 120, .ecoleUuid = ecole,
                                 .nom = QStringLiteral("Minerval"), .sigleMonnaie = QStringLiteral("USD")}));
        const QString frais = firstText("SELECT uuid FROM dorvel_frais");
        // The amounts differ so that a payment is recognised by its value: 40 is Élodie's and 75
        // is Paul's, both against the same fee of 120.
        for (const auto& [who, montant] : {std::pair{elodie, 40.0}, std::pair{paul, 75.0}})
            await(store.insertPaiement({.anneeScolaireUuid = annee, .datePaiement = QStringLiteral("2026-10-01"),
                                        .eleveUuid = who, .fraisUuid = frais, .montant = montant}));
        QVERIFY(cycle());
        // A sync of zero or less marks a row still waiting to be sent, so a count of 0 means that
        // both payments have left the school's store.
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement WHERE sync <= 0"), 0);
        // Restarted between the school's upload and the parent's search, the server must answer
        // that search from what it kept.
        QVERIFY(server->restart());

        // The parent, in an installation of its own, finds the school and the child and joins.
        QVERIFY(registerUser(parent, QStringLiteral("Jean Ngoyi"), QStringLiteral("+243820000002")));
        // No use(parent) stands before this: the code relies on registerUser having made the
        // parent's installation the current one. The query has neither capital nor accent, yet
        // must find Saint-Éloi.
        const JsonResponse ecoles = await(ApiClient::instance().get(QStringLiteral("/ecole/search?query=saint-eloi")));
        // Stays null when no row carries the school's uuid, which the is_object() check then
        // catches, showing the server's answer in the failure message.
        Json trouvee;
        for (const Json& row : dataOf(ecoles))
            if (row["uuid"] == ecole.toStdString())
                trouvee = row;
        QVERIFY2(trouvee.is_object(), ecoles.body.value_or(QString()).toUtf8().constData());
        const JsonResponse eleves = await(ApiClient::instance().get(
            QStringLiteral("/eleve/search?ecole_uuid=%1&nom_eleve=elodie").arg(ecole)));
        // The search text elodie must match Élodie despite the accent and leave out Paul, who is
        // in the same school.
        QCOMPARE(dataOf(eleves).size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dataOf(eleves)[0]["uuid"].get<std::string>()), elodie);
        // The request is first written to the parent's own store, along with the school's details
        // as the search gave them. value() supplies an empty text or 0 for a key the server left
        // out.
        const InsertAffectationResult demande = await(store.insertAffectation(
            {.eleveUuid = elodie,
             .adresse = QString::fromStdString(trouvee.value("adresse", std::string())),
             .devise = QString::fromStdString(trouvee.value("devise", std::string())),
             .id = trouvee.value("id", qint64(0)),
             .nom = QString::fromStdString(trouvee.value("nom", std::string())),
             .sigle = QString::fromStdString(trouvee.value("sigle", std::string())),
             .sync = trouvee.value("sync", qint64(0)),
             .uuid = ecole,
             .role = QStringLiteral("Parent")}));
        // The same request is then posted directly, with the uuid, id and droit the store
        // returned, so that both sides speak of one row. The child's uuid travels as code, which
        // is how the school will know whom the request concerns.
        const JsonResponse envoi = await(ApiClient::instance().post(
            QStringLiteral("/affectation"),
            Json{{"affectations", Json::array({Json{{"uuid", demande.uuid.toStdString()},
                                                    {"id", demande.id},
                                                    {"sync", 0},
                                                    {"utilisateur_uuid", parent.userUuid.toStdString()},
                                                    {"ecole_uuid", ecole.toStdString()},
                                                    {"droit_uuid", demande.droitUuid.toStdString()},
                                                    {"role", "Parent"},
                                                    {"code", elodie.toStdString()},
                                                    {"date_affectation", nullptr},
                                                    {"date_revocation", nullptr}}})}}));
        QCOMPARE(envoi.statusCode, 200);
        // The local row takes the sync number the server gave it, so that the store and the server
        // agree on its state before the next cycle.
        await(store.updateAffectationSync(demande.uuid, dataOf(envoi)[0]["new_sync"].get<qint64>()));
        // Not yet approved: the school's tables are refused, and nothing of it comes down.
        QVERIFY(cycle());
        // The cycle above has to succeed although the school's tables are refused: a pending
        // request is a normal state and not an error.
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve"), 0);
        // The request is still pending at this restart, so the administrator can see it only if
        // the server kept it.
        QVERIFY(server->restart());

        // The administrator sees the request and approves it.
        use(school);
        // This first cycle brings the request into the school's store. The approval below changes
        // that local row, so it cannot come earlier.
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT code FROM dorvel_affectation WHERE uuid = ?", {demande.uuid}), elodie);
        await(store.approuverAffectation(demande.uuid));
        // The second cycle carries the approval to the server. Without it the parent's next cycle
        // would still be refused the school's tables.
        QVERIFY(cycle());

        // The parent's store then holds the child's payment and nothing of the other pupil.
        use(parent);
        QVERIFY(cycle());
        // Exactly one payment is expected, which is why the next checks can read the table without
        // naming a pupil.
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement"), 1);
        QCOMPARE(firstText("SELECT eleve_uuid FROM dorvel_paiement"), elodie);
        QCOMPARE(query("SELECT montant FROM dorvel_paiement").first().real("montant"), 40.0);
        QCOMPARE(firstText("SELECT prenom FROM dorvel_eleve"), QStringLiteral("Élodie"));
        // The pupil's table is searched by its own uuid and the other two by eleve_uuid;
        // dorvel_paiement, for instance, gives WHERE eleve_uuid = ?. The std::string makes the
        // comparison one of texts and not of pointers.
        for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_paiement"})
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                 .arg(QLatin1String(table), QLatin1String(table == std::string("dorvel_eleve") ? "uuid" : "eleve_uuid")),
                             {paul}),
                     0);
        // Looks for Paul by his father's name as well, which would find his row even under another
        // uuid.
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve WHERE nom_pere = 'Pierre Kasa'"), 0);

        // A restart loses and duplicates nothing, on either side.
        QVERIFY(server->restart());
        // The parent's installation is still the current one here, so the next two counts are of
        // its store.
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement"), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_affectation"), 1);
        use(school);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve"), 2);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement"), 2);
        // The school holds two affectations against the parent's one: the approved request and one
        // more that does not come down to the parent.
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_affectation"), 2);
        // Asks the server itself instead of a store. Sent with sync 0 for both tables, the request
        // must bring back two pupils and two payments, so a row duplicated on the server would
        // show here.
        const JsonResponse tout = await(ApiClient::instance().post(
            QStringLiteral("/sync/tables"),
            Json{{"ecole_uuid", ecole.toStdString()},
                 {"tables", Json::array({Json{{"table", "dorvel_eleve"}, {"sync", 0}}, Json{{"table", "dorvel_paiement"}, {"sync", 0}}})}}));
        QCOMPARE(dataOf(tout)["dorvel_eleve"].size(), std::size_t(2));
        QCOMPARE(dataOf(tout)["dorvel_paiement"].size(), std::size_t(2));

        // Statistics: the administrator's sheet reaches the parent's installation read-only.
        const QString fiche = await(store.insertInfoEcole(
            {{QStringLiteral("nom_etablissement"), QStringLiteral("EP Saint-Éloi")}, {QStringLiteral("province"), QStringLiteral("Kinshasa")}}));
        // The sheet was written while the school's installation was current, so the administrator
        // owns it; it is the only one waiting, hence one sent.
        QCOMPARE(await(StatistiquesEcoleService::instance().envoyerEnAttente()).envoyes, 1);
        use(parent);
        QCOMPARE(await(StatistiquesEcoleService::instance().telecharger(QString(), QString(), QString())).appliques, 1);
        {
            std::unique_ptr<MyApp> root;
            QList<SnackBarMessage> messages;
            showRoot(root, new QWidget, {1300, 900}, messages);
            auto* page = new StatistiquesEcolePage;
            auto pushed = root->navigator()->push(page);
            Q_UNUSED(pushed);
            // carte(fiche) gives nothing until the sheet's card exists, so waiting for it as well
            // as for the end of loading is what allows the next checks to dereference it.
            QVERIFY(waitUntil([&] { return !page->enChargement() && page->grille()->carte(fiche); }));
            QVERIFY(page->grille()->carte(fiche)->lectureSeule());
            QVERIFY(!page->grille()->carte(fiche)->envoyerBouton()->isEnabled());
            // The page is torn down before the store is changed below, and the short run of the
            // event loop lets what is still queued finish first.
            root.reset();
            runFor(20);
        }
        // Edited behind the page's back, the sheet is refused by the server and stays waiting.
        await(store.updateInfoEcole(fiche, {{QStringLiteral("nom_etablissement"), QStringLiteral("Reprise par le parent")}}));
        // Stays empty if the sending throws nothing, and the comparison below then fails; an
        // unexpected success is thus caught too.
        QString refus;
        try {
            await(StatistiquesEcoleService::instance().envoyerEcole(fiche));
        } catch (...) {
            refus = errorText(std::current_exception());
        }
        QCOMPARE(refus, QStringLiteral("Bad state: Modification refusée : cette fiche appartient à un autre utilisateur."));
        // A refused sheet must still count as unsent. A null sync is read as 1 and fails the
        // check, while 0 or a negative number passes.
        QVERIFY(query("SELECT sync FROM info_ecole WHERE uuid = ?", {fiche}).first().integer("sync").value_or(1) <= 0);

        // The owner changes the sheet; the parent's download keeps the local unsent edit.
        use(school);
        await(store.updateInfoEcole(fiche, {{QStringLiteral("nom_etablissement"), QStringLiteral("EP Saint-Éloi II")}}));
        // The same call that was refused to the parent goes through for the owner, which shows
        // that the refusal depends on the user and not on the sheet.
        QCOMPARE(await(StatistiquesEcoleService::instance().envoyerEcole(fiche)).envoyes, 1);
        use(parent);
        const StatistiquesEcoleTelechargementResult recu =
            await(StatistiquesEcoleService::instance().telecharger(QString(), QString(), QString()));
        // Both sides have now changed the sheet. The download reports it as kept, and the name
        // must still be the parent's text, not EP Saint-Éloi II.
        QCOMPARE(recu.conserves, 1);
        QCOMPARE(firstText("SELECT nom_etablissement FROM info_ecole WHERE uuid = ?", {fiche}),
                 QStringLiteral("Reprise par le parent"));
    }
};

// Needs the widget application, since the statistics page is really shown; QTEST_GUILESS_MAIN
// would not do.
QTEST_MAIN(TestTwoInstallations)
#include "test_two_installations.moc"
