/*
 * Pins down which tables belong to each role name: the size and order of the lists, the part of
 * them that is requested, and the names that have no list. The tests call RoleTables alone,
 * without store or server. Where a _data() method exists, Qt Test runs the method of the same name
 * once for each of its rows.
 */
#include "services/role_tables.h"

#include <QTest>

class TestSyncPullRoles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachRoleHasItsTableList_data()
    {
        QTest::addColumn<QString>("role");
        // The whole list against what requestedTables() leaves of it: 20 and 18 for an
        // administrateur, 9 and 8 for a caissier.
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("feeCosts");
        QTest::newRow("administrateur") << "administrateur" << 20 << 18 << true;
        QTest::newRow("promoteur") << "promoteur" << 20 << 18 << true;
        QTest::newRow("inspecteur") << "inspecteur" << 17 << 15 << true;
        // The accented and the plain spelling must both be found, with the same counts.
        QTest::newRow("directeur des études") << QStringLiteral("directeur des études") << 17 << 15 << true;
        QTest::newRow("directeur des etudes") << "directeur des etudes" << 17 << 15 << true;
        QTest::newRow("directeur de discipline") << "directeur de discipline" << 17 << 15 << true;
        QTest::newRow("parent") << "parent" << 16 << 14 << true;
        QTest::newRow("tuteur") << "tuteur" << 16 << 14 << true;
        QTest::newRow("enseignant") << "enseignant" << 11 << 10 << false;
        QTest::newRow("caissier") << "caissier" << 9 << 8 << true;
    }

    void eachRoleHasItsTableList()
    {
        QFETCH(QString, role);
        QFETCH(int, all);
        QFETCH(int, requested);
        QFETCH(bool, feeCosts);
        const auto tables = RoleTables::tablesFor(role);
        // A failed QVERIFY leaves the method, so the dereferences below are reached only when
        // there is a list.
        QVERIFY(tables);
        QCOMPARE(tables->size(), all);
        QCOMPARE(RoleTables::requestedTables(*tables).size(), requested);
        QCOMPARE(tables->contains(QStringLiteral("dorvel_cout_frais")), feeCosts);
        QVERIFY(!RoleTables::requestedTables(*tables).contains(QStringLiteral("dorvel_message")));
    }

    void listsKeepTheirOrder()
    {
        const QStringList admin = *RoleTables::tablesFor(QStringLiteral("administrateur"));
        QCOMPARE(admin.first(), QStringLiteral("dorvel_affectation"));
        // Positions count from 0, so this is the seventeenth of the twenty tables.
        QCOMPARE(admin.indexOf(QStringLiteral("dorvel_reduction")), 16);
        QCOMPARE(admin.last(), QStringLiteral("dorvel_cours_salle_annee"));
        const QStringList cashier = *RoleTables::tablesFor(QStringLiteral("caissier"));
        QCOMPARE(cashier, QStringList({"dorvel_section_ecole", "dorvel_salle", "dorvel_eleve",
                                       "dorvel_eleve_salle_annee", "dorvel_frais", "dorvel_cout_frais",
                                       "dorvel_paiement", "dorvel_raison_reduction", "dorvel_reduction"}));
    }

    void rolesWithoutListAreSkipped_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("préfet") << QStringLiteral("préfet");
        QTest::newRow("prefet") << "prefet";
        QTest::newRow("élève") << QStringLiteral("élève");
        QTest::newRow("eleve") << "eleve";
        // The lookup is exact: one leading space or one capital is enough to find no list.
        QTest::newRow("not trimmed") << " administrateur";
        QTest::newRow("capitalised") << "Administrateur";
    }

    void rolesWithoutListAreSkipped()
    {
        QFETCH(QString, role);
        QVERIFY(!RoleTables::tablesFor(role));
    }

    void onlyFamilyRolesSendTheChild()
    {
        QVERIFY(RoleTables::sendsChild(QStringLiteral("parent")));
        QVERIFY(RoleTables::sendsChild(QStringLiteral("tuteur")));
        QVERIFY(!RoleTables::sendsChild(QStringLiteral("enseignant")));
    }
};

// No GUI is needed, so a QCoreApplication is enough. The .moc below is included because the
// Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestSyncPullRoles)
#include "test_sync_pull_roles.moc"
