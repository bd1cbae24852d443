/*
 * Exercises how the store creates a school with its sections, rooms, photo and creator's role, and
 * how it looks up rooms, classes and reference lists. Tests seed tables with raw SQL through
 * execute, call the store under await, then compare the returned rows or what query reads from the
 * tables. init builds the environment before a test and cleanup drops it after. Expected ids count
 * from 1, so a test relies on empty tables at its start and not on another test.
 */
#include "store/app_database.h"
#include "store/state_error.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using StoreSql::execute;
using StoreSql::query;

// QtTest runs private slots as tests, so the helpers stay in the plain private section. A slot
// ending in _data only fills the table for the slot of the same name without that ending.
class TestSchools : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    AppDatabase& store = AppDatabase::instance();



    // Keeps row order and repeats, so one list comparison checks the values, their order and their
    // number. The fallback keeps a missing text apart from an empty one.
    QStringList texts(const SqlRows& rows, const QString& column)
    {
        QStringList values;
        for (const SqlRow& row : rows)
            values.append(row.textOr(column, "<null>"));
        return values;
    }

    // The filter leaves out tombstones, whose id is negative, and rows with a NULL id, so a 0 in
    // the result can't be a real id. The table name is joined into the SQL because a placeholder
    // can stand only for a value.
    QList<qint64> ids(const QString& table)
    {
        QList<qint64> values;
        for (const SqlRow& row : query("SELECT id FROM " + table + " WHERE id > 0 ORDER BY rowid"))
            values.append(row.integer("id").value_or(0));
        return values;
    }

    AppDatabase::NouvelleEcole school()
    {
        AppDatabase::NouvelleEcole ecole;
        ecole.nom = "Institut Umoja";
        ecole.sigle = "IU";
        // Set but empty: it must be stored as empty text, while the unset telephone must come out
        // as NULL.
        ecole.adresse = "";
        ecole.devise = "Savoir";
        ecole.sectionUuids = {"sec-b", "sec-a"};
        // The key joins section and class with a bar: sec-b|cl-1 gives rooms with classe_uuid
        // cl-1. The repeated A must give two rows, so the total is 3 + 1 = 4.
        ecole.salles = {{"sec-b|cl-1", {"A", "B", "A"}}, {"sec-a|cl-2", {"Unique"}}};
        return ecole;
    }

    // Both rows must be there before a new school gets its assignment;
    // noAssignmentWithoutCreatorOrExactRole spoils one at a time.
    void addCreator(const QString& roleName)
    {
        execute("INSERT INTO dorvel_utilisateur (uuid, id, nom, type_utilisateur) VALUES ('u-1', 1, 'Kabongo', 1)");
        execute("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d-1', 1, ?)", {roleName});
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // The milliseconds matter: the assignment date is compared down to .123.
        env->fixClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    }

    // Ends the old environment before the next begins. Left to init, make_unique would build the
    // new one before the assignment destroyed the old.
    void cleanup() { env.reset(); }

    void schoolCreationWritesEveryRowInOrder()
    {
        addCreator("Administrateur");
        // A tombstone keeps its number: the next room is 4.
        execute("INSERT INTO dorvel_salle (uuid, id, num_salle) VALUES ('old-1', 1, 'x'), ('old-2', -3, 'y')");
        auto ecole = school();
        // One minute before midnight: only the day may be stored, so 2021-03-05 is expected, with
        // no time and no shift to the 6th.
        ecole.dateCreation = QDateTime(QDate(2021, 3, 5), QTime(23, 59));
        ecole.provinceId = 4;
        await(store.insertEcoleAvecSectionsEtSalles(ecole));

        const SqlRow row = query("SELECT * FROM dorvel_ecole").first();
        QCOMPARE(row.integer("id"), 1);
        QCOMPARE(row.integer("sync"), 0);
        QCOMPARE(row.text("nom"), QStringLiteral("Institut Umoja"));
        QCOMPARE(row.text("adresse"), QStringLiteral(""));
        QVERIFY(row.isNull("telephone"));
        QCOMPARE(row.text("date_creation"), QStringLiteral("2021-03-05"));
        QCOMPARE(row.integer("province_id"), 4);
        QVERIFY(row.isNull("territoire_ville_id"));
        const QString schoolUuid = row.textOr("uuid");

        const SqlRows sections = query("SELECT * FROM dorvel_section_ecole ORDER BY rowid");
        QCOMPARE(texts(sections, "section_uuid"), QStringList({"sec-b", "sec-a"}));
        QCOMPARE(ids("dorvel_section_ecole"), QList<qint64>({1, 2}));
        QCOMPARE(texts(sections, "ecole_uuid"), QStringList({schoolUuid, schoolUuid}));

        const SqlRows rooms = query("SELECT * FROM dorvel_salle WHERE id > 3 ORDER BY rowid");
        QCOMPARE(texts(rooms, "num_salle"), QStringList({"A", "B", "A", "Unique"}));
        QCOMPARE(texts(rooms, "classe_uuid"), QStringList({"cl-1", "cl-1", "cl-1", "cl-2"}));
        // ids drops the tombstone -3 but keeps the seeded 1. Numbering goes on from the largest
        // absolute value, 3, which gives 4 to 7.
        QCOMPARE(ids("dorvel_salle"), QList<qint64>({1, 4, 5, 6, 7}));
        for (const SqlRow& room : rooms)
            QCOMPARE(room.integer("sync"), 0);

        const SqlRows assignments = query("SELECT * FROM dorvel_affectation");
        QCOMPARE(assignments.size(), 1);
        QCOMPARE(assignments.first().text("utilisateur_uuid"), QStringLiteral("u-1"));
        QCOMPARE(assignments.first().text("ecole_uuid"), schoolUuid);
        QCOMPARE(assignments.first().text("droit_uuid"), QStringLiteral("d-1"));
        QCOMPARE(assignments.first().text("raison_affection"), QStringLiteral("A ajouter l'ecole"));
        QCOMPARE(assignments.first().text("date_affectation"), QStringLiteral("2024-05-06T07:08:09.123"));
        QVERIFY(assignments.first().isNull("date_revocation"));
        QVERIFY(assignments.first().isNull("code"));
        QCOMPARE(assignments.first().integer("sync"), 0);

        // No user is passed, yet the school comes back with the name of right d-1, which the
        // assignment checked above links to it.
        const SqlRows mine = await(store.getEcolesAvecRole());
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().text("role_nom"), QStringLiteral("Administrateur"));
    }

    // Each row breaks one condition: the first has a user but a role name in the wrong case, the
    // second the exact name but no user.
    void noAssignmentWithoutCreatorOrExactRole_data()
    {
        QTest::addColumn<QString>("roleName");
        QTest::addColumn<bool>("withUser");
        QTest::newRow("role in lower case") << "administrateur" << true;
        QTest::newRow("no local user") << "Administrateur" << false;
    }

    void noAssignmentWithoutCreatorOrExactRole()
    {
        QFETCH(QString, roleName);
        QFETCH(bool, withUser);
        if (withUser)
            execute("INSERT INTO dorvel_utilisateur (uuid, id, type_utilisateur) VALUES ('u-1', 1, 1)");
        execute("INSERT INTO dorvel_droit (uuid, id, nom) VALUES ('d-1', 1, ?)", {roleName});
        await(store.insertEcoleAvecSectionsEtSalles(school()));
        QCOMPARE(query("SELECT * FROM dorvel_ecole").size(), 1);
        QCOMPARE(query("SELECT * FROM dorvel_salle").size(), 4);
        QVERIFY(query("SELECT * FROM dorvel_affectation").isEmpty());
    }

    void photoIsWrittenBesideTheDatabase()
    {
        const QString folder = QDir(AppDatabase::databasesFolder()).absoluteFilePath("photo_ecole");
        auto ecole = school();
        ecole.telephone = "0990000000";
        // These bytes are no image and must reach the file unchanged, so the store may neither
        // decode nor re-encode them.
        ecole.photo = QByteArray("picture");
        await(store.insertEcoleAvecSectionsEtSalles(ecole));
        const SqlRow row = query("SELECT uuid, telephone FROM dorvel_ecole").first();
        QCOMPARE(row.text("telephone"), QStringLiteral("0990000000"));
        const SqlRow photo = query("SELECT * FROM dorvel_photo_ecole").first();
        const QString path = folder + "/" + row.textOr("uuid") + ".jpg";
        QCOMPARE(photo.text("chemin_photo"), path);
        QCOMPARE(photo.text("ecole_uuid"), row.text("uuid"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("picture"));
    }

    void aFailureWritesNothing()
    {
        auto ecole = school();
        ecole.photo = QByteArray("picture");
        // The key has no bar and so names no class. It comes last, after two valid entries, so the
        // exception must leave none of their rows behind either.
        ecole.salles.append(std::pair<QString, QStringList>("sans-classe", {"A"}));
        QVERIFY_THROWS_EXCEPTION(StateError, await(store.insertEcoleAvecSectionsEtSalles(ecole)));
        for (const QString table : {"dorvel_ecole", "dorvel_photo_ecole", "dorvel_section_ecole", "dorvel_salle"})
            QVERIFY2(query("SELECT * FROM " + table).isEmpty(), qPrintable(table));
        QVERIFY(QDir(QDir(AppDatabase::databasesFolder()).absoluteFilePath("photo_ecole")).exists());
    }

    void roomsAndClassesLookups()
    {
        execute("INSERT INTO dorvel_classe (uuid, id, section_uuid, nom) VALUES "
                "('c-1', 1, 's-1', '7ème'), ('c-2', 2, 's-2', '1ère'), ('c-3', 3, 's-3', '3ème')");
        QVERIFY(await(store.getClassesBySections({})).isEmpty());
        // s-9 has no class and is passed over. The expected order follows the names, 3ème before
        // 7ème, not the uuids asked for.
        QCOMPARE(texts(await(store.getClassesBySections({"s-1", "s-3", "s-9"})), "uuid"), QStringList({"c-3", "c-1"}));
        QCOMPARE(texts(await(store.getClassesBySection("s-2")), "nom"), QStringList({"1ère"}));

        // B, A and B go to the class and school asked for below. Z has another school and Y
        // another class, so a lookup that dropped either filter would let one in.
        const QString first = await(store.insertSalle("c-1", "e-1", "B"));
        await(store.insertSalle("c-1", "e-1", "A"));
        await(store.insertSalle("c-1", "e-1", "B"));
        await(store.insertSalle("c-1", "e-2", "Z"));
        await(store.insertSalle("c-2", "e-1", "Y"));
        const SqlRows rooms = await(store.getSallesByClasseAndEcole("c-1", "e-1"));
        // Sorted by number, with both B rooms kept: a room number needn't be unique within a
        // class.
        QCOMPARE(texts(rooms, "num_salle"), QStringList({"A", "B", "B"}));
        QCOMPARE(rooms.first().columns(), QStringList({"uuid", "num_salle", "classe_uuid", "ecole_uuid"}));
        const SqlRow stored = query("SELECT * FROM dorvel_salle WHERE uuid = ?", {first}).first();
        QCOMPARE(stored.integer("id"), 1);
        QCOMPARE(stored.integer("sync"), 0);
    }

    void referenceLookups()
    {
        execute("INSERT INTO dorvel_province (id, nom) VALUES (2, 'Kinshasa'), (1, 'Haut-Katanga')");
        execute("INSERT INTO dorvel_territoire_ville (id, nom, province_id, type) VALUES "
                "(10, 'Lubumbashi', 1, 'ville'), (11, 'Kasenga', 1, 'territoire'), (12, 'Gombe', 2, 'commune')");
        execute("INSERT INTO dorvel_secteur_chafferie_commune (id, nom, territoire_ville_id) VALUES (5, 'Kampemba', 10)");
        execute("INSERT INTO dorvel_section (uuid, id, nom) VALUES ('s-1', 1, 'Primaire'), ('s-2', 2, 'Maternelle')");
        execute("INSERT INTO dorvel_section_ecole (uuid, id, ecole_uuid, section_uuid) VALUES ('l-1', 1, 'e-1', 's-1')");
        execute("INSERT INTO dorvel_annee_scolaire (uuid, id, ecole_uuid, annee) VALUES "
                "('y-1', 1, 'e-1', '2022-2023'), ('y-2', 2, 'e-1', '2023-2024'), ('y-3', 3, 'e-2', '2024-2025')");
        execute("INSERT INTO dorvel_periode (uuid, id, nom) VALUES ('p-2', 2, 'B'), ('p-1', 1, 'Z')");
        execute("INSERT INTO dorvel_ecole (uuid, id, nom, sigle) VALUES ('e-1', 1, 'Umoja', 'IU')");

        const SqlRows provinces = await(store.getProvinces());
        QCOMPARE(texts(provinces, "nom"), QStringList({"Haut-Katanga", "Kinshasa"}));
        QCOMPARE(provinces.first().columns(), QStringList({"uuid", "id", "sync", "nom"}));
        QCOMPARE(texts(await(store.getTerritoiresParProvince(1)), "nom"), QStringList({"Kasenga", "Lubumbashi"}));
        QCOMPARE(texts(await(store.getSecteursByTerritoire(10)), "nom"), QStringList({"Kampemba"}));
        QCOMPARE(texts(await(store.getSections()), "nom"), QStringList({"Maternelle", "Primaire"}));
        QCOMPARE(texts(await(store.getSectionsByEcole("e-1")), "uuid"), QStringList({"s-1"}));
        QCOMPARE(texts(await(store.getAnneesScolaires()), "uuid"), QStringList({"y-3", "y-2", "y-1"}));
        QCOMPARE(texts(await(store.getAnneesScolairesByEcole("e-1")), "annee"),
                 QStringList({"2023-2024", "2022-2023"}));
        // Periods follow their id, 1 then 2, whereas the territories and sections above follow
        // their name; by name, B would come before Z.
        QCOMPARE(texts(await(store.getPeriodes()), "nom"), QStringList({"Z", "B"}));
        // Years of the reference lists carry no school and serve them all.
        execute("INSERT INTO dorvel_annee_scolaire (uuid, id, ecole_uuid, annee) VALUES "
                "('y-4', 4, NULL, '2025-2026'), ('y-5', 5, '', '2021-2022'), ('y-6', 6, ' ', '2020-2021')");
        // NULL, empty text and a single blank all count as no school, so y-4, y-5 and y-6 are
        // merged by year with the school's own two.
        QCOMPARE(texts(await(store.getAnneesScolairesByEcole("e-1")), "annee"),
                 QStringList({"2025-2026", "2023-2024", "2022-2023", "2021-2022", "2020-2021"}));
        QCOMPARE(texts(await(store.getAnneesScolairesByEcole("e-2")), "uuid"), QStringList({"y-4", "y-3", "y-5", "y-6"}));

        const auto school = await(store.getEcoleByUuid("e-1"));
        QVERIFY(school.has_value());
        QCOMPARE(school->columns(), QStringList({"uuid", "nom", "sigle", "devise", "adresse"}));
        QCOMPARE(school->text("sigle"), QStringLiteral("IU"));
        QVERIFY(!await(store.getEcoleByUuid("e-9")).has_value());
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include follows the class because
// Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestSchools)
#include "test_schools.moc"
