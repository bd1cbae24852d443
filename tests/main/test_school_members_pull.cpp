#include "database/app_database.h"
#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "services/api_client.h"
#include "support/store_sql.h"

#include <QTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using StoreSql::query;

// Installations against the development server process, as a school's creator, a member of
// staff who later becomes its second administrator, and a teacher asking to join: every request
// reaches the users tab of each administrator, whatever pull brought its assignment first.
class TestSchoolMembersPull : public InstallationsTest {
    Q_OBJECT

private:
    Installation creator;
    Installation second;
    Installation teacher;

    // The school as the join wizard finds it, and the request that the next cycle sends.
    bool requestToJoin(Installation& member, const QString& ecole, const QString& sigle, const QString& role)
    {
        use(member);
        const JsonResponse found = await(ApiClient::instance().get(QStringLiteral("/ecole/search?query=") + sigle));
        Json row;
        for (const Json& candidate : dataOf(found))
            if (candidate.value("uuid", std::string()) == ecole.toStdString())
                row = candidate;
        if (!row.is_object())
            return false;
        await(AppDatabase::instance().insertAffectation({.adresse = QString::fromStdString(row.value("adresse", std::string())),
                                                         .devise = QString::fromStdString(row.value("devise", std::string())),
                                                         .id = row.value("id", qint64(0)),
                                                         .nom = QString::fromStdString(row.value("nom", std::string())),
                                                         .sigle = QString::fromStdString(row.value("sigle", std::string())),
                                                         .sync = row.value("sync", qint64(0)),
                                                         .uuid = ecole,
                                                         .role = role}));
        return cycle();
    }

    // The creator approves the member's request for that role, and sends the approval.
    bool approve(const Installation& member, const QString& role)
    {
        use(creator);
        if (!cycle())
            return false;
        const QString affectation =
            firstText("SELECT a.uuid FROM dorvel_affectation a JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
                      "WHERE a.utilisateur_uuid = ? AND d.nom = ? "
                      "AND (a.date_affectation IS NULL OR a.date_affectation = '')",
                      {member.userUuid, role});
        if (affectation.isEmpty())
            return false;
        await(AppDatabase::instance().approuverAffectation(affectation));
        return cycle();
    }

    // The local users tab's rows: who is listed in the school, and whether approved.
    static QStringList listedMembers(const QString& ecole)
    {
        QStringList listed;
        for (const SqlRow& row : await(AppDatabase::instance().getUtilisateursByEcole(ecole)))
            listed.append(row.textOr(QStringLiteral("uuid")) + QLatin1Char('/') + row.textOr(QStringLiteral("role_nom"))
                          + (row.textOr(QStringLiteral("date_affectation")).isEmpty() ? QStringLiteral(" en attente")
                                                                                       : QString()));
        return listed;
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        QVERIFY(startServer());
        prepare(creator, QStringLiteral("fondatrice"));
        prepare(second, QStringLiteral("inspecteur"));
        prepare(teacher, QStringLiteral("enseignant"));
    }

    void cleanup() { stopServer(); }

    // The teacher's request reaches the second administrator first through the tables that its
    // inspector's role pulls, with the approval of its own administrator's role: the next cycle
    // still brings the teacher, who is listed for approval.
    void aRequestThatCameWithTheTablesIsListed()
    {
        QVERIFY(registerUser(creator, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString primaire = firstText("SELECT uuid FROM dorvel_section WHERE nom = 'Primaire'");
        const QString classe = firstText("SELECT uuid FROM dorvel_classe WHERE section_uuid = ? ORDER BY id", {primaire});
        await(AppDatabase::instance().insertEcoleAvecSectionsEtSalles(
            {.nom = QStringLiteral("Complexe scolaire Saint-Éloi"),
             .sigle = QStringLiteral("CSSE"),
             .adresse = QStringLiteral("Avenue de la Paix 3"),
             .devise = QStringLiteral("Travail et droiture"),
             .sectionUuids = {primaire},
             .salles = {{primaire + QLatin1Char('|') + classe, {QStringLiteral("A")}}}}));
        const QString ecole = firstText("SELECT uuid FROM dorvel_ecole WHERE sigle = 'CSSE'");
        QVERIFY(cycle());

        QVERIFY(registerUser(second, QStringLiteral("Inspecteur Kalala"), QStringLiteral("+243820000002")) && cycle());
        QVERIFY(requestToJoin(second, ecole, QStringLiteral("CSSE"), QStringLiteral("Inspecteur")));
        QVERIFY(approve(second, QStringLiteral("Inspecteur")));
        use(second);
        QVERIFY(cycle());
        QVERIFY(requestToJoin(second, ecole, QStringLiteral("CSSE"), QStringLiteral("Administrateur")));

        QVERIFY(registerUser(teacher, QStringLiteral("Enseignant Tshibola"), QStringLiteral("+243830000003")) && cycle());
        QVERIFY(requestToJoin(teacher, ecole, QStringLiteral("CSSE"), QStringLiteral("Enseignant")));
        QVERIFY(approve(second, QStringLiteral("Administrateur")));

        // The inspector's tables bring the teacher's request and the approval, not the teacher.
        use(second);
        QVERIFY(cycle());
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_affectation WHERE utilisateur_uuid = ?", {teacher.userUuid}), 1);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_utilisateur WHERE uuid = ?", {teacher.userUuid}), 0);

        QVERIFY(cycle());
        const QStringList listed = listedMembers(ecole);
        QVERIFY2(listed.contains(teacher.userUuid + QStringLiteral("/Enseignant en attente")), qPrintable(listed.join(", ")));
        QVERIFY2(listed.contains(creator.userUuid + QStringLiteral("/Administrateur")), qPrintable(listed.join(", ")));
    }
};

QTEST_MAIN(TestSchoolMembersPull)
#include "test_school_members_pull.moc"
