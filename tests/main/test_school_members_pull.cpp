#include "main/installations_test.h"
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "services/api_client.h"
#include "store/app_database.h"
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
        const QString ecole = createSchool();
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

    // A member asking to be a second administrator, and nothing else: once the creator approves,
    // the member's next cycle brings the approval to the member's own installation, which then
    // pulls the school as its administrator.
    void aSecondAdministratorIsApprovedOnTheirOwnInstallation()
    {
        QVERIFY(registerUser(creator, QStringLiteral("Directrice Mbala"), QStringLiteral("+243810000001")) && cycle());
        const QString ecole = createSchool();
        QVERIFY(cycle());

        QVERIFY(registerUser(second, QStringLiteral("Préfète Ilunga"), QStringLiteral("+243820000002")) && cycle());
        QVERIFY(requestToJoin(second, ecole, QStringLiteral("CSSE"), QStringLiteral("Administrateur")));
        const QString pendingOnSecond =
            "SELECT COUNT(*) FROM dorvel_affectation WHERE utilisateur_uuid = ? AND ecole_uuid = ? "
            "AND (date_affectation IS NULL OR date_affectation = '')";
        QCOMPARE(countOf(pendingOnSecond, {second.userUuid, ecole}), 1);
        QVERIFY(approve(second, QStringLiteral("Administrateur")));

        use(second);
        QVERIFY(cycle());
        QCOMPARE(countOf(pendingOnSecond, {second.userUuid, ecole}), 0);
        QCOMPARE(countOf("SELECT COUNT(*) FROM dorvel_affectation a JOIN dorvel_droit d ON d.uuid = a.droit_uuid "
                         "WHERE a.utilisateur_uuid = ? AND a.ecole_uuid = ? AND d.nom = 'Administrateur' "
                         "AND a.date_affectation IS NOT NULL AND a.date_affectation <> ''",
                         {second.userUuid, ecole}),
                 1);
        // Approved, the member is an administrator here: the school's rooms and members come.
        QVERIFY(cycle());
        QVERIFY(countOf("SELECT COUNT(*) FROM dorvel_salle WHERE ecole_uuid = ?", {ecole}) > 0);
        const QStringList listed = listedMembers(ecole);
        QVERIFY2(listed.contains(creator.userUuid + QStringLiteral("/Administrateur")), qPrintable(listed.join(", ")));
    }
};

QTEST_MAIN(TestSchoolMembersPull)
#include "test_school_members_pull.moc"
