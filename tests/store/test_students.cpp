/*
 * Exercises how AppDatabase inserts, edits, moves and lists students, mostly by calling the store
 * and then reading the tables back with plain SQL. A new TestEnvironment and a fixed clock are set
 * up before each test and dropped after it, while the AppDatabase singleton is shared by the whole
 * run. Much of the checking turns on the sync column: new rows carry 0, and a local change to a
 * row stamped n is expected to leave -n. The last test needs no stored rows and checks the
 * built-in sample list.
 */
#include "models/eleves_exemple.h"
#include "sqlite/sqlite_error.h"
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

using StoreSql::execute;
using StoreSql::query;

// QTest::addColumn and QFETCH find column types through the meta-type system, so the optional is
// declared here to serve as a data column in editBirthDateRule.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestStudents : public QObject {
    Q_OBJECT

private:
    // Owned for the length of one test: init() fills it and cleanup() empties it.
    std::unique_ptr<TestEnvironment> env;
    // Bound once, when the test object is built, which is before the first init() has created an
    // environment.
    AppDatabase& store = AppDatabase::instance();



    SqlRow student(const QString& uuid)
    {
        return query("SELECT * FROM dorvel_eleve WHERE uuid = ?", {uuid}).value(0);
    }

    // Flattens one column into a list, so that a single QCOMPARE checks values, count and order
    // together. A row without text in that column shows up as "<null>" instead of vanishing from
    // the list.
    QStringList texts(const SqlRows& rows, const QString& column)
    {
        QStringList values;
        for (const SqlRow& row : rows)
            values.append(row.textOr(column, "<null>"));
        return values;
    }

    // The keys e-1, y-1 and c-1 are the ones that addClassAndRooms() and the filter tests use, so
    // changing one here means changing it there. Without a second argument the student is enrolled
    // in no room.
    AppDatabase::NouvelEleve newStudent(const QString& nom, std::optional<QString> salle = std::nullopt)
    {
        AppDatabase::NouvelEleve eleve;
        eleve.nom = nom;
        eleve.postnom = "Mutombo";
        eleve.prenom = "Jean";
        eleve.sexe = "M";
        eleve.ecoleUuid = "e-1";
        eleve.anneeScolaireUuid = "y-1";
        eleve.classeUuid = "c-1";
        eleve.salleUuid = salle;
        return eleve;
    }

    // The listings take class and room names from these rows. Class c-1 belongs to section s-1,
    // which the section filter relies on.
    void addClassAndRooms()
    {
        execute("INSERT INTO dorvel_classe (uuid, id, section_uuid, nom) VALUES ('c-1', 1, 's-1', '6ème')");
        execute("INSERT INTO dorvel_salle (uuid, id, ecole_uuid, classe_uuid, num_salle) VALUES "
                "('r-a', 1, 'e-1', 'c-1', 'A'), ('r-b', 2, 'e-1', 'c-1', 'B')");
    }

    // Sets the names and the sex only. Photo, address, telephone and birth date stay unset, so a
    // test can add just the field it is about.
    AppDatabase::ModificationEleve edit(const QString& uuid)
    {
        AppDatabase::ModificationEleve eleve;
        eleve.uuid = uuid;
        eleve.nom = "Kabongo";
        eleve.postnom = "Mutombo";
        eleve.prenom = "Joseph";
        eleve.sexe = "M";
        return eleve;
    }

private Q_SLOTS:
    void init()
    {
        // The new environment is built before the assignment destroys an old one, so cleanup()
        // must have emptied env first or two environments would overlap for a moment.
        env = std::make_unique<TestEnvironment>();
        // The fixed time, down to 123 ms, lets a test compare a stored timestamp exactly.
        env->fixClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    }

    // QTest calls this after a failed check too, so a failing test does not hand its environment
    // to the next one.
    void cleanup() { env.reset(); }

    void newStudentWithEnrolment()
    {
        // An empty room means no room: the enrolment must hold NULL in salle_uuid, not an empty
        // string.
        auto eleve = newStudent("Kabongo", QStringLiteral(""));
        eleve.lieuxNaissance = "";
        eleve.nomPere = "Laurent";
        // The time of day is there to be dropped: 12 March 2010 at 22:30 must be stored as
        // 2010-03-12.
        eleve.dateNaissance = QDateTime(QDate(2010, 3, 12), QTime(22, 30));
        eleve.provinceOrigineId = 3;
        const QString uuid = await(store.insertEleve(eleve));
        const SqlRow row = student(uuid);
        QCOMPARE(row.integer("id"), 1);
        QCOMPARE(row.integer("sync"), 0);
        QCOMPARE(row.text("date_naissance"), QStringLiteral("2010-03-12"));
        QVERIFY(row.isNull("lieux_naissance"));
        QCOMPARE(row.text("nom_pere"), QStringLiteral("Laurent"));
        QCOMPARE(row.integer("province_origine_id"), 3);
        QVERIFY(row.isNull("date_inscription"));
        QCOMPARE(row.text("date_enregistrement"), QStringLiteral("2024-05-06T07:08:09.123"));
        const SqlRow enrolment = query("SELECT * FROM dorvel_eleve_salle_annee").first();
        QCOMPARE(enrolment.text("eleve_uuid"), uuid);
        QCOMPARE(enrolment.text("annee_scolaire_uuid"), QStringLiteral("y-1"));
        QCOMPARE(enrolment.integer("sync"), 0);
        QVERIFY(enrolment.isNull("salle_uuid"));
        // No photo was given, so no marker row may appear.
        QVERIFY(query("SELECT * FROM dorvel_photo_eleve").isEmpty());
    }

    void failedEnrolmentLeavesNoStudent()
    {
        // The trigger makes only the enrolment insert fail. The student itself is valid, so an
        // empty dorvel_eleve afterwards shows that the whole insert was undone and not just its
        // last step.
        execute("CREATE TRIGGER refuse_enrolment BEFORE INSERT ON dorvel_eleve_salle_annee "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto eleve = newStudent("Kabongo");
        // With a photo set, the marker table is covered by the same check.
        eleve.photo = QByteArray("jpeg");
        QVERIFY_THROWS_EXCEPTION(SqliteError, await(store.insertEleve(eleve)));
        QVERIFY(query("SELECT * FROM dorvel_eleve").isEmpty());
        QVERIFY(query("SELECT * FROM dorvel_photo_eleve").isEmpty());
    }

    // The picture lives in the student row, while a separate row in dorvel_photo_eleve carries its
    // sync state. Replacing the picture must reuse that row and not add a second one.
    void photoMarkerRow()
    {
        auto eleve = newStudent("Kabongo");
        eleve.photo = QByteArray("jpeg");
        const QString uuid = await(store.insertEleve(eleve));
        QCOMPARE(student(uuid).value("photo").toByteArray(), QByteArray("jpeg"));
        SqlRows markers = query("SELECT * FROM dorvel_photo_eleve");
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().text("eleve_uuid"), uuid);
        QCOMPARE(markers.first().integer("sync"), 0);

        // Gives the marker a non-zero stamp, because a change to a row at 0 would show no change
        // of sign. The photo edit must turn 9 into -9.
        execute("UPDATE dorvel_photo_eleve SET sync = 9");
        auto changed = edit(uuid);
        changed.photo = QByteArray("png");
        await(store.updateEleve(changed));
        markers = query("SELECT * FROM dorvel_photo_eleve");
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers.first().integer("sync"), -9);
        QCOMPARE(student(uuid).value("photo").toByteArray(), QByteArray("png"));

        // An edit without a photo keeps the stored one and leaves the marker alone.
        await(store.updateEleve(edit(uuid)));
        QCOMPARE(student(uuid).value("photo").toByteArray(), QByteArray("png"));
        QCOMPARE(query("SELECT sync FROM dorvel_photo_eleve").first().integer("sync"), -9);
    }

    // Text in d/m/y form is split at the slashes and put in reverse order without padding, so
    // "5/4/2024" becomes "2024-4-5" and not "2024-04-05". An ISO date or a phrase such as "Date
    // inconnue" is expected to leave NULL.
    void editBirthDateRule_data()
    {
        QTest::addColumn<std::optional<QString>>("shown");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("d/m/y") << std::optional<QString>("12/03/2010") << QVariant("2010-03-12");
        QTest::newRow("parts as typed") << std::optional<QString>("5/4/2024") << QVariant("2024-4-5");
        QTest::newRow("ISO") << std::optional<QString>("2010-03-12") << QVariant();
        QTest::newRow("Date inconnue") << std::optional<QString>("Date inconnue") << QVariant();
        QTest::newRow("empty") << std::optional<QString>("") << QVariant();
        QTest::newRow("none") << std::optional<QString>() << QVariant();
    }

    void editBirthDateRule()
    {
        QFETCH(std::optional<QString>, shown);
        QFETCH(QVariant, stored);
        const QString uuid = await(store.insertEleve(newStudent("Kabongo")));
        // The old values make the outcome visible: the date differs from every expected one, the
        // telephone must survive, and stamp 4 must become -4.
        execute("UPDATE dorvel_eleve SET sync = 4, date_naissance = '2000-01-01', telephone_1 = '099'");
        auto changed = edit(uuid);
        changed.dateNaissance = shown;
        changed.adresse = "Gombe";
        await(store.updateEleve(changed));
        const SqlRow row = student(uuid);
        QCOMPARE(row.value("date_naissance"), stored);
        QCOMPARE(row.text("prenom"), QStringLiteral("Joseph"));
        QCOMPARE(row.text("adresse"), QStringLiteral("Gombe"));
        // A field the edit leaves unset is not written.
        QCOMPARE(row.text("telephone_1"), QStringLiteral("099"));
        QCOMPARE(row.integer("sync"), -4);
    }

    // An edit that sets one field leaves every other column exactly as received.
    void editWritesOnlyTheFieldsItSets()
    {
        const QString uuid = await(store.insertEleve(newStudent("Kabongo")));
        // These are values that a read and rewrite of the row could tidy up: an empty string
        // instead of NULL, outer blanks, and a date with a time. They are written by SQL because
        // insertEleve would turn the empty string into NULL.
        execute("UPDATE dorvel_eleve SET sync = 4, lieux_naissance = '', adresse = ' Avenue 3 ', "
                "date_naissance = '2010-05-03T00:00'");
        // Two mebibytes of text (2,097,152 characters) check that a very long value also survives
        // an edit of another column.
        execute("UPDATE dorvel_eleve SET nom = ?", {QString(2 * 1024 * 1024, QLatin1Char('n'))});
        // Taken after the raw updates, so the comparison below is against the odd values and not
        // the inserted ones.
        const SqlRow before = student(uuid);
        AppDatabase::ModificationEleve changed;
        changed.uuid = uuid;
        changed.telephone1 = QStringLiteral("0991");
        await(store.updateEleve(changed));
        SqlRow after = student(uuid);
        QCOMPARE(after.text("telephone_1"), QStringLiteral("0991"));
        QCOMPARE(after.integer("sync"), -4);
        for (const QString column : {"nom", "sexe", "lieux_naissance", "adresse", "date_naissance"})
            QCOMPARE(after.value(column), before.value(column));

        // Nothing set: nothing written, nothing marked.
        execute("UPDATE dorvel_eleve SET sync = 6");
        // Only the key is set, so the stamp must stay 6 and not become -6.
        AppDatabase::ModificationEleve nothing;
        nothing.uuid = uuid;
        await(store.updateEleve(nothing));
        QCOMPARE(student(uuid).integer("sync"), 6);
    }

    void studentsByFilters()
    {
        addClassAndRooms();
        // Names are inserted as Bemba, Amisi, Zola, so the expected Amisi, Bemba, Zola proves
        // sorting and not insertion order.
        const QString inA = await(store.insertEleve(newStudent("Bemba", QStringLiteral("r-a"))));
        const QString inB = await(store.insertEleve(newStudent("Amisi", QStringLiteral("r-b"))));
        const QString noRoom = await(store.insertEleve(newStudent("Zola")));
        auto otherYear = newStudent("Kalala");
        // Differs from the others by year alone, so only the year filter can keep this student
        // out.
        otherYear.anneeScolaireUuid = "y-0";
        await(store.insertEleve(otherYear));
        // niveau_uuid holds the student's uuid here. Two messages fall in y-1 and give 5 + 10 =
        // 15; the 20 points of y-0 must not be added.
        execute("INSERT INTO dorvel_message (uuid, id, niveau_uuid, annee_scolaire_uuid, point_retrancher) VALUES "
                "('m-1', 1, ?, 'y-1', 5), ('m-2', 2, ?, 'y-1', 10), ('m-3', 3, ?, 'y-0', 20)",
                {inA, inA, inA});

        AppDatabase::FiltresEleves filtres{.anneeScolaireUuid = "y-1", .classeUuid = "c-1", .ecoleUuid = "e-1",
                                           .sectionUuid = "s-1"};
        const SqlRows all = await(store.getElevesByFiltres(filtres));
        QCOMPARE(texts(all, "uuid"), QStringList({inB, inA, noRoom}));
        QCOMPARE(all.at(1).integer("total_points_retranches"), 15);
        // A student without messages gets a total of 0, not NULL.
        QCOMPARE(all.at(0).integer("total_points_retranches"), 0);
        QCOMPARE(all.at(1).text("classe_nom"), QStringLiteral("6ème"));
        QCOMPARE(all.at(1).text("salle_nom"), QStringLiteral("A"));
        // With no room filter, a student without a room is still listed, with NULL for the room's
        // key and name.
        QVERIFY(all.at(2).isNull("salle_uuid"));
        QVERIFY(all.at(2).isNull("salle_nom"));
        QCOMPARE(all.first().columns().last(), QStringLiteral("total_points_retranches"));

        filtres.salleUuid = "r-a";
        QCOMPARE(texts(await(store.getElevesByFiltres(filtres)), "uuid"), QStringList({inA}));
        // The room filter is cleared first, so that the wrong section alone accounts for the empty
        // result.
        filtres.salleUuid.reset();
        filtres.sectionUuid = "s-2";
        QVERIFY(await(store.getElevesByFiltres(filtres)).isEmpty());

        // This listing takes no school or section and returns five columns only.
        const SqlRows ofClass = await(store.getElevesByClasseEtAnnee({.anneeScolaireUuid = "y-1", .classeUuid = "c-1"}));
        QCOMPARE(texts(ofClass, "nom"), QStringList({"Amisi", "Bemba", "Zola"}));
        QCOMPARE(ofClass.first().columns(), QStringList({"uuid", "nom", "postnom", "prenom", "sexe"}));
        QCOMPARE(texts(await(store.getElevesByClasseEtAnnee(
                           {.anneeScolaireUuid = "y-1", .classeUuid = "c-1", .salleUuid = "r-b"})),
                       "uuid"),
                 QStringList({inB}));
    }

    void roomChangeIsMarkedForThePush()
    {
        const QString uuid = await(store.insertEleve(newStudent("Kabongo", QStringLiteral("r-a"))));
        // A second student with the same name and room but in class c-2 acts as a control: the
        // move must leave that row at r-a with stamp 8.
        auto other = newStudent("Kabongo", QStringLiteral("r-a"));
        other.classeUuid = "c-2";
        await(store.insertEleve(other));
        execute("UPDATE dorvel_eleve_salle_annee SET sync = 8");
        const AppDatabase::AffectationSalle move{.anneeScolaireUuid = "y-1", .classeUuid = "c-1", .ecoleUuid = "e-1",
                                                 .eleveUuid = uuid, .salleUuid = "r-b"};
        await(store.updateEleveSalleAnnee(move));
        const SqlRows rows = query("SELECT classe_uuid, salle_uuid, sync FROM dorvel_eleve_salle_annee ORDER BY id");
        QCOMPARE(texts(rows, "salle_uuid"), QStringList({"r-b", "r-a"}));
        QCOMPARE(rows.at(0).integer("sync"), -8);
        QCOMPARE(rows.at(1).integer("sync"), 8);

        // The same room again changes nothing worth sending.
        execute("UPDATE dorvel_eleve_salle_annee SET sync = 9 WHERE classe_uuid = 'c-1'");
        // The row is already in r-b, so the stamp must stay 9 rather than turn to -9.
        await(store.updateEleveSalleAnnee(move));
        QCOMPARE(query("SELECT sync FROM dorvel_eleve_salle_annee ORDER BY id").first().integer("sync"), 9);

        // No room is a real change: salle_uuid becomes NULL and 9 becomes -9.
        await(store.updateEleveSalleAnnee({.anneeScolaireUuid = "y-1", .classeUuid = "c-1", .ecoleUuid = "e-1",
                                           .eleveUuid = uuid, .salleUuid = std::nullopt}));
        const SqlRow moved = query("SELECT salle_uuid, sync FROM dorvel_eleve_salle_annee ORDER BY id").first();
        QVERIFY(moved.isNull("salle_uuid"));
        QCOMPARE(moved.integer("sync"), -9);
    }

    void sampleStudents()
    {
        const QList<EleveItem>& eleves = elevesExemple();
        QCOMPARE(eleves.size(), 8);
        for (int i = 0; i < eleves.size(); ++i) {
            // Sexes alternate from the first entry: index 0 is M, index 1 is F.
            QCOMPARE(eleves.at(i).sexe, i % 2 == 0 ? QStringLiteral("M") : QStringLiteral("F"));
            QVERIFY(QDate::fromString(eleves.at(i).dateNaissance, "dd/MM/yyyy").isValid());
            QVERIFY(eleves.at(i).photoUrl.has_value());
            QVERIFY(!eleves.at(i).uuid.has_value());
            QVERIFY(!eleves.at(i).classeNom.isEmpty());
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStudents)
#include "test_students.moc"
