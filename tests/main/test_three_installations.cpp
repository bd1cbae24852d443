#include "config/app_mode.h"
#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "services/api_client.h"
#include "services/statistiques_ecole_service.h"
#include "services/sync_service.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "support/stdout_capture.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <limits>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using StoreSql::query;
using namespace std::chrono_literals;

namespace {

qint64 syncOf(const QString& table, const QString& uuid)
{
    return query(QStringLiteral("SELECT sync FROM %1 WHERE uuid = ?").arg(table), {uuid}).first().integer("sync").value_or(0);
}

// The store edit probe, started in an installation's folder: it edits a pupil as the student
// record does.
class EditProbe {
public:
    EditProbe(const QString& folder, const QString& eleve, const QString& telephone, bool stopBeforeMark)
    {
        m_process.setProgram(QStringLiteral(DORVEL_STORE_EDIT_PROBE));
        QStringList arguments{eleve, telephone};
        if (stopBeforeMark)
            arguments << QStringLiteral("--stop-before-mark");
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~EditProbe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(hungWaitMs());
        }
    }

    // Waits until the probe has written the word on its standard output.
    bool says(const QByteArray& word)
    {
        while (!m_output.contains(word)) {
            if (!m_process.waitForReadyRead(hungWaitMs()) && m_process.bytesAvailable() == 0)
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // kill -9: nothing of the process runs after it.
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(hungWaitMs());
    }

    bool finishedWell()
    {
        return m_process.waitForFinished(hungWaitMs()) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

// Three installations against one development server: a school's administrator, a parent with
// two children in the school, and a member of staff (cashier in one school, teacher in a second
// one). Each store gets every row its user may see, whatever the order in which the server
// stamped them, and keeps what its user typed until it is sent.
class TestThreeInstallations : public InstallationsTest {
    Q_OBJECT

private:
    Installation school;
    Installation parent;
    Installation staff;


    // The administrator approves every request waiting, and the members' next cycles bring the
    // approval.
    bool approveAll()
    {
        use(school);
        if (!cycle())
            return false;
        const SqlRows waiting = query(QStringLiteral("SELECT uuid FROM dorvel_affectation "
                                                     "WHERE (date_affectation IS NULL OR date_affectation = '') "
                                                     "AND utilisateur_uuid <> ?"),
                                      {school.userUuid});
        for (const SqlRow& row : waiting)
            await(AppDatabase::instance().approuverAffectation(row.textOr(QStringLiteral("uuid"))));
        return !waiting.isEmpty() && cycle();
    }

    QString addPupil(const QString& ecole, const QString& nom, const QString& prenom)
    {
        SchoolRoom room;
        room.ecole = ecole;
        room.salle = firstText("SELECT uuid FROM dorvel_salle WHERE ecole_uuid = ?", {ecole});
        room.classe = firstText("SELECT classe_uuid FROM dorvel_salle WHERE uuid = ?", {room.salle});
        room.annee = annee();
        return InstallationsTest::addPupil(
            room, {.nom = nom, .postnom = QStringLiteral("Kabamba"), .prenom = prenom, .sexe = QStringLiteral("F")});
    }

    void addPayment(const QString& frais, const QString& eleve, double montant)
    {
        await(AppDatabase::instance().insertPaiement({.anneeScolaireUuid = annee(),
                                                      .datePaiement = QStringLiteral("2026-10-01"),
                                                      .eleveUuid = eleve,
                                                      .fraisUuid = frais,
                                                      .montant = montant}));
    }

    // The row as the development server keeps it in its file.
    Json serverRow(const QString& table, const QString& uuid) const
    {
        SqliteDatabase file(env->path(QStringLiteral("serveur/dev_server.db")));
        const SqlRows rows =
            file.query(QStringLiteral("SELECT contenu FROM ligne WHERE nom_table = ? AND uuid = ?"), {table, uuid});
        return rows.isEmpty() ? Json() : Json::parse(rows.first().textOr(QStringLiteral("contenu")).toStdString());
    }

    static QString annee() { return firstText("SELECT uuid FROM dorvel_annee_scolaire ORDER BY annee DESC"); }

    static AppDatabase::ModificationEleve elodieAsStored(const QString& uuid)
    {
        const SqlRow row = query(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = ?"), {uuid}).first();
        AppDatabase::ModificationEleve eleve;
        eleve.uuid = uuid;
        eleve.nom = row.textOr("nom");
        eleve.postnom = row.textOr("postnom");
        eleve.prenom = row.textOr("prenom");
        eleve.sexe = row.textOr("sexe");
        eleve.adresse = row.text("adresse");
        eleve.nomMere = row.text("nom_mere");
        eleve.telephone1 = row.text("telephone_1");
        return eleve;
    }

    // The pupil's mark of the evaluation as this store holds it; none when it has no key.
    static std::optional<double> markOf(const QString& evaluation, const QString& eleve, bool* present = nullptr)
    {
        const Cotes cotes = await(AppDatabase::instance().getCotesByEvaluation(evaluation));
        for (const auto& [cle, cote] : cotes)
            if (cle == eleve) {
                if (present)
                    *present = true;
                return cote;
            }
        if (present)
            *present = false;
        return std::nullopt;
    }

    static QByteArray jpeg(Qt::GlobalColor color)
    {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }

    AppDatabase::ModificationEleve withPhoto(const QString& uuid, const QByteArray& photo)
    {
        AppDatabase::ModificationEleve eleve = elodieAsStored(uuid);
        eleve.photo = photo;
        return eleve;
    }

    static QByteArray photoOf(const QString& eleve)
    {
        const SqlRows rows = StoreSql::query(QStringLiteral("SELECT photo FROM dorvel_eleve WHERE uuid = ?"), {eleve});
        return rows.isEmpty() ? QByteArray() : rows.first().begin()->second.toByteArray();
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(school, QStringLiteral("ecole"));
        prepare(parent, QStringLiteral("parent"));
        prepare(staff, QStringLiteral("personnel"));
    }

    void cleanup() { stopServer(); }

    void everyScopeGetsItsEarlierRowsAndUnsentEditsAreKept()
    {
        AppDatabase& store = AppDatabase::instance();
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        // School B first: its rows bear the server's lowest stamps.
        const QString ecoleB = createSchool(QStringLiteral("École Bel-Air"), QStringLiteral("EBA"));
        const QString bea = addPupil(ecoleB, QStringLiteral("Lukusa"), QStringLiteral("Béatrice"));
        QVERIFY(cycle());
        // School A: Paul's payment is stamped before Élodie's rows.
        const QString ecoleA = createSchool(QStringLiteral("Complexe scolaire Saint-Éloi"), QStringLiteral("CSSE"));
        const QString paul = addPupil(ecoleA, QStringLiteral("Ngoyi"), QStringLiteral("Paul"));
        await(store.insertFrais({.anneeScolaireUuid = annee(), .classeUuid = firstText("SELECT classe_uuid FROM dorvel_salle WHERE ecole_uuid = ?", {ecoleA}),
                                 .cout = 120, .ecoleUuid = ecoleA, .nom = QStringLiteral("Minerval"),
                                 .sigleMonnaie = QStringLiteral("USD")}));
        const QString frais = firstText("SELECT uuid FROM dorvel_frais WHERE ecole_uuid = ?", {ecoleA});
        addPayment(frais, paul, 75);
        QVERIFY(cycle());
        const QString elodie = addPupil(ecoleA, QStringLiteral("Ngoyi"), QStringLiteral("Élodie"));
        addPayment(frais, elodie, 40);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement WHERE sync <= 0"), 0);

        // The parent joins Élodie, the member of staff is the cashier of school A.
        QVERIFY(registerUser(parent, QStringLiteral("Jean Ngoyi"), QStringLiteral("+243820000002")) && cycle());
        QVERIFY(requestToJoin(parent, ecoleA, QStringLiteral("CSSE"), QStringLiteral("Parent"), elodie));
        QVERIFY(registerUser(staff, QStringLiteral("Caissière Tshala"), QStringLiteral("+243830000003")) && cycle());
        QVERIFY(requestToJoin(staff, ecoleA, QStringLiteral("CSSE"), QStringLiteral("Caissier")));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT eleve_uuid FROM dorvel_paiement"), elodie);
        use(staff);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve WHERE uuid IN (?, ?)", {elodie, paul}), 2);

        // Approved later as a teacher of school B, the member of staff gets its older pupil.
        QVERIFY(requestToJoin(staff, ecoleB, QStringLiteral("EBA"), QStringLiteral("Enseignant")));
        QVERIFY(approveAll());
        use(staff);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve WHERE uuid = ?", {bea}), 1);

        // The parent joins the second child: his payment, stamped before Élodie's, comes too.
        QVERIFY(requestToJoin(parent, ecoleA, QStringLiteral("CSSE"), QStringLiteral("Parent"), paul));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement WHERE eleve_uuid = ?", {paul}), 1);
        QCOMPARE(query("SELECT montant FROM dorvel_paiement WHERE eleve_uuid = ?", {paul}).first().real("montant"), 75.0);

        // The cashier changes Élodie's telephone and does not send it; the administrator changes
        // her mother's name and sends it. The cashier's next cycle keeps the telephone and sends it.
        use(staff);
        AppDatabase::ModificationEleve caisse = elodieAsStored(elodie);
        caisse.telephone1 = QStringLiteral("+243990000010");
        await(store.updateEleve(caisse));
        QVERIFY(syncOf("dorvel_eleve", elodie) < 0);
        use(school);
        AppDatabase::ModificationEleve direction = elodieAsStored(elodie);
        direction.nomMere = QStringLiteral("Marie Ngoyi");
        await(store.updateEleve(direction));
        QVERIFY(cycle());
        use(staff);
        {
            StdoutCapture log;
            QVERIFY(cycle());
            QVERIFY2(log.text().contains(QStringLiteral("PULL table dorvel_eleve : 1 ligne(s) locale(s) modifiée(s) "
                                                        "conservée(s) en attente d'envoi.")),
                     qPrintable(log.text().right(3000)));
        }
        QCOMPARE(firstText("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?", {elodie}), QStringLiteral("+243990000010"));
        QVERIFY(syncOf("dorvel_eleve", elodie) > 0);
        use(school);
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?", {elodie}), QStringLiteral("+243990000010"));

        // A token the server does not know is renewed within the cycle: the new payment comes.
        addPayment(frais, elodie, 15);
        QVERIFY(cycle());
        use(parent);
        ApiClient::instance().token = QStringLiteral("jeton-oublie-par-le-serveur");
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_paiement WHERE eleve_uuid = ?", {elodie}), 2);
        QVERIFY(ApiClient::instance().token != QStringLiteral("jeton-oublie-par-le-serveur"));

        // The parent's sheet is sent first; the administrator's download after sending a sheet of
        // its own still brings it.
        const QString ficheParent = await(store.insertInfoEcole(
            {{QStringLiteral("nom_etablissement"), QStringLiteral("EP Les Lauriers")}, {QStringLiteral("province"), QStringLiteral("Kinshasa")}}));
        QCOMPARE(await(StatistiquesEcoleService::instance().envoyerEnAttente()).envoyes, 1);
        use(school);
        await(store.insertInfoEcole(
            {{QStringLiteral("nom_etablissement"), QStringLiteral("EP Saint-Éloi")}, {QStringLiteral("province"), QStringLiteral("Kinshasa")}}));
        QCOMPARE(await(StatistiquesEcoleService::instance().envoyerEnAttente()).envoyes, 1);
        const StatistiquesEcoleTelechargementResult recu =
            await(StatistiquesEcoleService::instance().telecharger(QString(), QString(), QString()));
        QVERIFY(recu.recus >= 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM info_ecole WHERE uuid = ?", {ficheParent}), 1);
    }

    // The administrator and the promoter of one school, who both keep its pupils: one types a
    // pupil's telephone offline while the other sends her new address. Both edits end on the
    // server and on both installations.
    // Any writer may send a row numbered one below the last integer, and every installation takes
    // it; the room added after it is numbered so that every installation takes that one too.
    void aRoomAddedAfterAPlantedIdReachesTheOtherInstallation()
    {
        constexpr qint64 planted = std::numeric_limits<qint64>::max() - 1;
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool(QStringLiteral("Complexe scolaire Saint-Éloi"), QStringLiteral("CSSE"));
        QVERIFY(cycle());
        QVERIFY(registerUser(staff, QStringLiteral("Promotrice Tshala"), QStringLiteral("+243830000003")) && cycle());
        QVERIFY(requestToJoin(staff, ecole, QStringLiteral("CSSE"), QStringLiteral("Promoteur")));
        QVERIFY(approveAll());

        use(school);
        const QString classe = firstText("SELECT classe_uuid FROM dorvel_salle WHERE ecole_uuid = ?", {ecole});
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_salle (uuid, id, sync, ecole_uuid, classe_uuid, num_salle) "
                                         "VALUES ('salle-plantee', ?, 0, ?, ?, 'Z')"),
                          {planted, ecole, classe});
        QVERIFY(cycle());
        const QString added = await(AppDatabase::instance().insertSalle(classe, ecole, QStringLiteral("B")));
        const qint64 addedId = countOf("SELECT id FROM dorvel_salle WHERE uuid = ?", {added});
        QVERIFY2(addedId > 0 && addedId < planted, qPrintable(QString::number(addedId)));
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_salle WHERE ABS(id) = ?", {addedId}), 1);
        QVERIFY(cycle());

        use(staff);
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT GROUP_CONCAT(num_salle || ':' || (sync > 0), ' ') FROM "
                           "(SELECT num_salle, sync FROM dorvel_salle WHERE uuid IN ('salle-plantee', ?) ORDER BY num_salle)",
                           {added}),
                 QStringLiteral("B:1 Z:1"));
        QCOMPARE(countOf("SELECT id FROM dorvel_salle WHERE uuid = ?", {added}), addedId);
    }

    void editsOfDifferentFieldsMadeOnTwoInstallationsBothSurvive()
    {
        AppDatabase& store = AppDatabase::instance();
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool(QStringLiteral("Complexe scolaire Saint-Éloi"), QStringLiteral("CSSE"));
        const QString elodie = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Élodie"));
        QVERIFY(cycle());
        QVERIFY(registerUser(staff, QStringLiteral("Promotrice Tshala"), QStringLiteral("+243830000003")) && cycle());
        QVERIFY(requestToJoin(staff, ecole, QStringLiteral("CSSE"), QStringLiteral("Promoteur")));
        QVERIFY(approveAll());
        use(staff);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_eleve WHERE uuid = ? AND sync > 0", {elodie}), 1);

        const QString telephone = QStringLiteral("+243990000010");
        const QString adresse = QStringLiteral("Avenue du Commerce 12");
        server->stop();
        AppDatabase::ModificationEleve horsLigne = elodieAsStored(elodie);
        horsLigne.telephone1 = telephone;
        await(store.updateEleve(horsLigne));
        cycle();
        QVERIFY(server->start());
        use(school);
        AppDatabase::ModificationEleve direction = elodieAsStored(elodie);
        direction.adresse = adresse;
        await(store.updateEleve(direction));
        QVERIFY(cycle());

        use(staff);
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?", {elodie}), telephone);
        QCOMPARE(firstText("SELECT adresse FROM dorvel_eleve WHERE uuid = ?", {elodie}), adresse);
        QVERIFY(syncOf("dorvel_eleve", elodie) > 0);
        const Json onServer = serverRow("dorvel_eleve", elodie);
        QCOMPARE(QString::fromStdString(onServer.value("telephone_1", std::string())), telephone);
        QCOMPARE(QString::fromStdString(onServer.value("adresse", std::string())), adresse);
        use(school);
        QVERIFY(cycle());
        QCOMPARE(firstText("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?", {elodie}), telephone);
        QCOMPARE(firstText("SELECT adresse FROM dorvel_eleve WHERE uuid = ?", {elodie}), adresse);
    }

    // A parent of two children in one school pulls once per child, and the server answers each
    // pull with that child's marks alone: neither pull takes away the other child's marks, a
    // later mark of one child reaches the parent, and no other pupil's mark ever does.
    void aParentOfTwoChildrenKeepsBothChildrensMarks()
    {
        AppDatabase& store = AppDatabase::instance();
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool();
        const QString paul = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Paul"));
        const QString elodie = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Élodie"));
        const QString sarah = addPupil(ecole, QStringLiteral("Mbuyi"), QStringLiteral("Sarah"));
        await(store.insertTypeEvaluation(ecole, QStringLiteral("Interrogation")));
        const QString type = firstText("SELECT uuid FROM dorvel_type_evaluation WHERE ecole_uuid = ?", {ecole});
        const Cotes marks = {{paul, 14.0}, {elodie, 17.5}, {sarah, 9.0}};
        const QString evaluation = await(store.insertEvaluation({.anneeScolaireUuid = annee(),
                                                                 .cotes = marks,
                                                                 .coursUuid = QStringLiteral("calcul"),
                                                                 .matiere = QStringLiteral("Calcul"),
                                                                 .typeEvaluationUuid = type}));
        QVERIFY(cycle());

        QVERIFY(registerUser(parent, QStringLiteral("Jean Ngoyi"), QStringLiteral("+243820000002")) && cycle());
        QVERIFY(requestToJoin(parent, ecole, QStringLiteral("CSSE"), QStringLiteral("Parent"), elodie));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(markOf(evaluation, elodie).value_or(-1), 17.5);
        QVERIFY(requestToJoin(parent, ecole, QStringLiteral("CSSE"), QStringLiteral("Parent"), paul));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(markOf(evaluation, elodie).value_or(-1), 17.5);
        QCOMPARE(markOf(evaluation, paul).value_or(-1), 14.0);

        // The teacher corrects Paul's mark and takes Sarah's away: each of the parent's pulls
        // brings the row again, and both children's marks stay.
        use(school);
        await(store.updateEvaluation({.cotes = {{paul, 15.0}, {elodie, 17.5}},
                                      .evaluationUuid = evaluation,
                                      .matiere = QStringLiteral("Calcul"),
                                      .typeEvaluationUuid = type}));
        QVERIFY(cycle());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(markOf(evaluation, elodie).value_or(-1), 17.5);
        QCOMPARE(markOf(evaluation, paul).value_or(-1), 15.0);
        bool sarahKept = true;
        markOf(evaluation, sarah, &sarahKept);
        QVERIFY(!sarahKept);
    }

    // A pupil's photo taken on one installation shows on the others: a parent's second child
    // brings its older photo, and a photo retaken offline is kept over the server's and sent.
    void pupilPhotosReachTheOtherInstallations()
    {
        AppDatabase& store = AppDatabase::instance();
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool();
        const QString paul = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Paul"));
        const QString elodie = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Élodie"));
        QVERIFY(cycle());
        // Paul's photo is stamped before Élodie's.
        const QByteArray photoPaul = jpeg(Qt::darkBlue);
        const QByteArray photoElodie = jpeg(Qt::darkGreen);
        await(store.updateEleve(withPhoto(paul, photoPaul)));
        QVERIFY(cycle());
        await(store.updateEleve(withPhoto(elodie, photoElodie)));
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_photo_eleve WHERE sync > 0"), 2);

        QVERIFY(registerUser(parent, QStringLiteral("Jean Ngoyi"), QStringLiteral("+243820000002")) && cycle());
        QVERIFY(requestToJoin(parent, ecole, QStringLiteral("CSSE"), QStringLiteral("Parent"), elodie));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(photoOf(elodie), photoElodie);
        QVERIFY(photoOf(paul).isEmpty());
        QVERIFY(requestToJoin(parent, ecole, QStringLiteral("CSSE"), QStringLiteral("Parent"), paul));
        QVERIFY(approveAll());
        use(parent);
        QVERIFY(cycle());
        QCOMPARE(photoOf(paul), photoPaul);

        // The administrator retakes Élodie's photo offline while the promoter sends another one:
        // the administrator's is kept, sent, and reaches the promoter.
        QVERIFY(registerUser(staff, QStringLiteral("Promotrice Tshala"), QStringLiteral("+243830000003")) && cycle());
        QVERIFY(requestToJoin(staff, ecole, QStringLiteral("CSSE"), QStringLiteral("Promoteur")));
        QVERIFY(approveAll());
        use(staff);
        QVERIFY(cycle());
        QCOMPARE(photoOf(elodie), photoElodie);
        use(school);
        server->stop();
        const QByteArray retaken = jpeg(Qt::darkRed);
        await(store.updateEleve(withPhoto(elodie, retaken)));
        cycle();
        QVERIFY(server->start());
        use(staff);
        await(store.updateEleve(withPhoto(elodie, jpeg(Qt::darkYellow))));
        QVERIFY(cycle());
        use(school);
        QVERIFY(cycle());
        QCOMPARE(photoOf(elodie), retaken);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_photo_eleve WHERE eleve_uuid = ? AND sync > 0", {elodie}), 1);
        use(staff);
        QVERIFY(cycle());
        QCOMPARE(photoOf(elodie), retaken);
    }

    // A process killed between the statements of an edit leaves all of it, marked for the push,
    // or none of it.
    void anEditKilledHalfWayLeavesAllOrNothing()
    {
        QVERIFY(registerUser(school, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool(QStringLiteral("Complexe scolaire Saint-Éloi"), QStringLiteral("CSSE"));
        const QString elodie = addPupil(ecole, QStringLiteral("Ngoyi"), QStringLiteral("Élodie"));
        QVERIFY(cycle());
        const qint64 sent = syncOf("dorvel_eleve", elodie);
        QVERIFY(sent > 0);
        const qint64 photoRows = countOf("SELECT COUNT(*) FROM dorvel_photo_eleve");
        await(AppDatabase::instance().fermer());

        {
            EditProbe probe(school.folder, elodie, QStringLiteral("+243990000020"), true);
            QVERIFY(probe.says("PRET"));
            probe.killHard();
        }
        QCOMPARE(firstText("SELECT COALESCE(telephone_1, '') FROM dorvel_eleve WHERE uuid = ?", {elodie}), QString());
        QCOMPARE(syncOf("dorvel_eleve", elodie), sent);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_photo_eleve"), photoRows);
        await(AppDatabase::instance().fermer());

        {
            EditProbe probe(school.folder, elodie, QStringLiteral("+243990000020"), false);
            QVERIFY(probe.says("FINI"));
            QVERIFY(probe.finishedWell());
        }
        QCOMPARE(firstText("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ?", {elodie}), QStringLiteral("+243990000020"));
        QCOMPARE(syncOf("dorvel_eleve", elodie), -sent);
        QVERIFY(cycle());
        QVERIFY(syncOf("dorvel_eleve", elodie) > sent);
    }
};

QTEST_MAIN(TestThreeInstallations)
#include "test_three_installations.moc"
