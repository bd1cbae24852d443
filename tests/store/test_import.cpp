/*
 * Imports lists of student rows and checks both the returned counters and what ends up in the
 * student and enrolment tables. The date and integer rules are called directly with data tables,
 * while the other tests go through the store's import call, except one that drives the import
 * object batch by batch. A new test environment with a fixed clock is set up before a test runs
 * and dropped after it, so ids, timestamps and two-digit years come out the same on any day. Small
 * helpers build rows, run an import into one fixed year, class and school, and compare the three
 * counters.
 */
#include "platform/core/error_text.h"
#include "sqlite/sqlite_error.h"
#include "store/app_database.h"
#include "store/import_eleves_interrompu.h"
#include "store/student_import.h"
#include "store/student_import_rules.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QTest>

using StoreSql::execute;
using StoreSql::query;

// The data tables below have columns of these two types, and Qt Test stores and fetches column
// values through the meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

using Row = AppDatabase::LigneImport;

// Qt Test finds the private slots through the meta-object: a slot named like a test plus "_data"
// fills the table for that test, and init() and cleanup() are run around it.
class TestImport : public QObject {
    Q_OBJECT

private:
    // Owned for the length of one test: set in init(), released in cleanup().
    std::unique_ptr<TestEnvironment> env;
    // Bound when the test object is built, before init() has made the first environment. The same
    // store object is used by every test while the environment behind it is replaced.
    AppDatabase& store = AppDatabase::instance();


    // The table name is pasted into the statement, so pass literals. A count without a value gives
    // -1, which no expected count equals.
    qint64 count(const QString& table)
    {
        return query("SELECT COUNT(*) AS n FROM " + table).first().integer("n").value_or(-1);
    }

    // Waits for the import to finish and returns its result. Year, class and school are fixed, so
    // tests vary the rows and the room. An exception from the import passes through to the caller,
    // which the tests of a stopped import rely on.
    ImportElevesResult import(const QList<Row>& rows, std::optional<QString> salle = QStringLiteral("r-a"))
    {
        return await(store.importEleves(
            {.anneeScolaireUuid = "y-1", .classeUuid = "c-1", .ecoleUuid = "e-1", .lignes = rows, .salleUuid = salle}));
    }

    // Gives the three name columns and nothing else. Tests that need more insert further keys; a
    // row left like this is stored with sexe "M".
    static Row row(const QString& nom, const QString& postnom, const QString& prenom)
    {
        return {{"nom", nom}, {"postnom", postnom}, {"prenom", prenom}};
    }

    // QCOMPARE returns from the function it stands in, so a mismatch here marks the test as failed
    // while the calling test goes on to its next line. For a completed import the three numbers
    // add up to the number of rows.
    void compare(const ImportElevesResult& result, int inseres, int doublons, int manquants)
    {
        QCOMPARE(result.inseres, inseres);
        QCOMPARE(result.doublons, doublons);
        QCOMPARE(result.manquants, manquants);
    }

    // Four rows that give two students: one with untidy values in many columns, one plain, one
    // whose nom is blank after trimming and one without prenom. The last two count as missing,
    // hence the 2 in many comparisons below.
    QList<Row> classList()
    {
        Row full = row(" Kabongo ", "Mutombo", "Jean");
        full.insert("sexe", " F ");
        full.insert("date_naissance", "12/3/2010");
        full.insert("date_inscription", "2023-09-04T08:00:00");
        full.insert("telephone_1", " 0990000000 ");
        full.insert("province_origine_id", " 12 ");
        // Not a strict integer, so this column ends up null although the row itself is imported.
        full.insert("territoire_origine_id", "12.0");
        // A key the import has to tolerate; the class of the enrolment comes from the import's
        // target instead.
        full.insert("classe", "ignored");
        return {full, row("Mbuyi", "Kalala", "Grâce"), row("  ", "Ilunga", "Esther"), row("Ngoy", "Kabeya", "")};
    }

private Q_SLOTS:
    void init()
    {
        // make_unique builds the new environment before the assignment would destroy an old one,
        // so cleanup() has to have emptied env for two of them not to overlap.
        env = std::make_unique<TestEnvironment>();
        // Fixes "today" for two-digit years as well as the registration timestamp. The 123
        // milliseconds show that the timestamp is stored to that precision.
        env->fixClock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    }

    void cleanup() { env.reset(); }

    // Today's date is a column of its own, so the century cases do not depend on the clock set in
    // init().
    void dateRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<std::optional<QString>>("date");
        const QDate today(2025, 6, 15);
        const std::optional<QString> march12("2010-03-12");
        // An empty optional means that the text is not accepted as a date.
        const std::optional<QString> none;
        QTest::newRow("d/m/yyyy") << "12/3/2010" << today << march12;
        QTest::newRow("dd/mm/yyyy") << "12/03/2010" << today << march12;
        QTest::newRow("d/m/yy") << "12/3/10" << today << march12;
        // 98 is above 25, so the year is 1998 and not 2098.
        QTest::newRow("dd/mm/yy") << "05/06/98" << today << std::optional<QString>("1998-06-05");
        QTest::newRow("d.m.yyyy") << "5.6.2015" << today << std::optional<QString>("2015-06-05");
        QTest::newRow("dd.mm.yyyy") << "12.03.2010" << today << march12;
        QTest::newRow("d.m.yy") << "12.3.10" << today << march12;
        // The four-digit year at the end settles the order, which the two-digit form with dashes
        // further down cannot do.
        QTest::newRow("dd-mm-yyyy") << "12-03-2010" << today << march12;
        QTest::newRow("d-m-yyyy") << "1-2-2010" << today << std::optional<QString>("2010-02-01");
        QTest::newRow("yyyy/mm/dd") << "2010/03/12" << today << march12;
        QTest::newRow("yyyy/m/d") << "2010/3/2" << today << std::optional<QString>("2010-03-02");
        QTest::newRow("yyyy.m.d") << "2010.3.12" << today << march12;
        QTest::newRow("yyyy-m-d") << "2010-3-12" << today << march12;
        QTest::newRow("ISO") << "2010-03-12" << today << march12;
        QTest::newRow("ISO without dashes") << "20100312" << today << march12;
        // The time is cut off and not rounded: half a second before midnight still gives the 12th.
        QTest::newRow("ISO date-time") << "2010-03-12T23:59:59.5" << today << march12;
        QTest::newRow("ISO date and time with zone") << "2010-03-12 10:00Z" << today << march12;
        QTest::newRow("workbook date cell") << "2010-03-12T00:00:00.000Z" << today << march12;
        QTest::newRow("trimmed") << "  12/03/2010 " << today << march12;
        // A two-digit year is the latest one that is not after this year.
        QTest::newRow("this year") << "1/1/25" << today << std::optional<QString>("2025-01-01");
        // Years are compared, not days: 31 December 2025 lies after 15 June 2025, yet 25 is not
        // above 25 and the year stays 2025.
        QTest::newRow("later this year") << "31/12/25" << today << std::optional<QString>("2025-12-31");
        QTest::newRow("next year is a century ago") << "1/1/26" << today << std::optional<QString>("1926-01-01");
        QTest::newRow("00 in 2000") << "1.1.00" << QDate(2000, 1, 1) << std::optional<QString>("2000-01-01");
        // 2099 would be after 2000, so the century before is taken.
        QTest::newRow("99 in 2000") << "31/12/99" << QDate(2000, 1, 1) << std::optional<QString>("1999-12-31");
        QTest::newRow("leap day") << "29/02/2016" << today << std::optional<QString>("2016-02-29");
        QTest::newRow("leap day of a two-digit year") << "29/2/16" << today << std::optional<QString>("2016-02-29");
        // Days that do not exist are no dates.
        QTest::newRow("31 February") << "31/02/2015" << today << none;
        QTest::newRow("29 February of a common year") << "29.02.2019" << today << none;
        QTest::newRow("month 13") << "30/13/2012" << today << none;
        QTest::newRow("30 February, year first") << "2014/02/30" << today << none;
        QTest::newRow("day 0") << "00/05/2012" << today << none;
        // QDate has no year 0, so four digits alone do not make a valid year.
        QTest::newRow("year 0") << "1/1/0000" << today << none;
        // Neither of the forms.
        QTest::newRow("d-m-yy reads as yy-m-d too") << "12-03-10" << today << none;
        // Both separators have to be the same character.
        QTest::newRow("two separators") << "12/03-2010" << today << none;
        QTest::newRow("two separators, two-digit year") << "12.03/10" << today << none;
        QTest::newRow("three-digit day") << "012/03/2010" << today << none;
        QTest::newRow("three-digit year") << "12/03/201" << today << none;
        QTest::newRow("five-digit year") << "12/03/20101" << today << none;
        QTest::newRow("three-digit month, year first") << "2010/003/12" << today << none;
        QTest::newRow("one-digit year") << "12/3/1" << today << none;
        QTest::newRow("two parts") << "03/2010" << today << none;
        QTest::newRow("four parts") << "1/12/03/2010" << today << none;
        // A time is accepted after a year-first date, as in the ISO rows above, but not after a
        // day-first one.
        QTest::newRow("day first with a time") << "12/03/2010 08:30" << today << none;
        QTest::newRow("blanks inside") << "12 / 03 / 2010" << today << none;
        QTest::newRow("letters") << "ab/cd/2010" << today << none;
        QTest::newRow("a word") << "inconnue" << today << none;
        QTest::newRow("a day count") << "40249" << today << none;
        QTest::newRow("empty") << "" << today << none;
    }

    // Compares optionals, so "no date" is a result of its own and cannot be confused with an empty
    // string.
    void dateRule()
    {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(std::optional<QString>, date);
        QCOMPARE(StudentImportRules::date(text, today), date);
    }

    void strictIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("plain") << "12" << std::optional<qint64>(12);
        QTest::newRow("trimmed") << " 7 " << std::optional<qint64>(7);
        QTest::newRow("negative") << "-3" << std::optional<qint64>(-3);
        // A fraction is refused even when it is zero; nothing is truncated to 12.
        QTest::newRow("real") << "12.0" << std::optional<qint64>();
        QTest::newRow("letters") << "douze" << std::optional<qint64>();
        QTest::newRow("hexadecimal") << "0x1F" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        // Twenty digits do not fit in a qint64, whose largest value has nineteen. The result is
        // empty, not a clamped or wrapped number.
        QTest::newRow("too large") << "99999999999999999999" << std::optional<qint64>();
    }

    void strictIntegers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(StudentImportRules::integer(text), value);
    }

    // Follows the two good rows of classList() into both tables, column by column, to check
    // trimming, conversion, defaults and the link between student and enrolment.
    void importWritesStudentsAndEnrolments()
    {
        compare(import(classList()), 2, 0, 2);
        // Found by the trimmed name, although the row was given as " Kabongo ".
        const SqlRow kabila = query("SELECT * FROM dorvel_eleve WHERE nom = 'Kabongo'").first();
        QCOMPARE(kabila.integer("id"), 1);
        QCOMPARE(kabila.integer("sync"), 0);
        QCOMPARE(kabila.text("sexe"), QStringLiteral("F"));
        QCOMPARE(kabila.text("date_naissance"), QStringLiteral("2010-03-12"));
        QCOMPARE(kabila.text("date_inscription"), QStringLiteral("2023-09-04"));
        QCOMPARE(kabila.text("telephone_1"), QStringLiteral("0990000000"));
        QCOMPARE(kabila.integer("province_origine_id"), 12);
        // "12.0" was refused by the integer rule and leaves null, whereas " 12 " in the column
        // before it was trimmed and kept.
        QVERIFY(kabila.isNull("territoire_origine_id"));
        QVERIFY(kabila.isNull("lieux_naissance"));
        QCOMPARE(kabila.text("date_enregistrement"), QStringLiteral("2024-05-06T07:08:09.123"));
        const SqlRow mbuyi = query("SELECT * FROM dorvel_eleve WHERE nom = 'Mbuyi'").first();
        QCOMPARE(mbuyi.integer("id"), 2);
        // The row gave no sexe, and "M" is filled in.
        QCOMPARE(mbuyi.text("sexe"), QStringLiteral("M"));
        QVERIFY(mbuyi.isNull("date_naissance"));
        // Ordered by id, so position 0 belongs to the first student of the list and position 1 to
        // the second.
        const SqlRows enrolments = query("SELECT * FROM dorvel_eleve_salle_annee ORDER BY id");
        QCOMPARE(enrolments.size(), 2);
        QCOMPARE(enrolments.at(0).text("eleve_uuid"), kabila.text("uuid"));
        QCOMPARE(enrolments.at(1).integer("id"), 2);
        QCOMPARE(enrolments.at(1).text("salle_uuid"), QStringLiteral("r-a"));
        QCOMPARE(enrolments.at(1).text("classe_uuid"), QStringLiteral("c-1"));
        QCOMPARE(enrolments.at(1).integer("sync"), 0);
    }

    // The second run finds both students already enrolled in the same room, so it writes nothing.
    // The two incomplete rows are counted as missing again, not as duplicates.
    void sameFileAgainCountsDuplicates()
    {
        import(classList());
        compare(import(classList()), 0, 2, 2);
        QCOMPARE(count("dorvel_eleve"), 2);
        QCOMPARE(count("dorvel_eleve_salle_annee"), 2);
    }

    // The "no room" case matters by itself: in SQL, NULL = NULL is not true, so a plain comparison
    // of rooms would not find an enrolment without one.
    void sameFileIntoAnotherRoomEnrolsTheSameStudents_data()
    {
        QTest::addColumn<std::optional<QString>>("otherRoom");
        QTest::newRow("another room") << std::optional<QString>("r-b");
        QTest::newRow("no room") << std::optional<QString>();
    }

    // What makes a duplicate is the enrolment, not the student. A known student in another room
    // gets a new enrolment and counts as inserted: 2 students, 2 + 2 = 4 enrolments. Repeating
    // that import then gives two duplicates.
    void sameFileIntoAnotherRoomEnrolsTheSameStudents()
    {
        QFETCH(std::optional<QString>, otherRoom);
        import(classList());
        compare(import(classList(), otherRoom), 2, 0, 2);
        QCOMPARE(count("dorvel_eleve"), 2);
        QCOMPARE(count("dorvel_eleve_salle_annee"), 4);
        compare(import(classList(), otherRoom), 0, 2, 2);
    }

    // An empty room is stored as null, so a later import with no room at all meets the same
    // enrolments and reports duplicates.
    void emptyRoomCountsAsNoRoom()
    {
        import(classList(), QStringLiteral(""));
        QVERIFY(query("SELECT salle_uuid FROM dorvel_eleve_salle_annee").first().isNull("salle_uuid"));
        compare(import(classList(), std::nullopt), 0, 2, 2);
    }

    void repeatedRowInOneFileIsADuplicate()
    {
        // The second row equals the first once " Jean " is trimmed, and it is recognised although
        // both come in one call.
        compare(import({row("Kabongo", "Mutombo", "Jean"), row("Kabongo", "Mutombo", " Jean ")}), 1, 1, 0);
    }

    // The second row differs in telephone_2 and becomes a student of its own. The third spells out
    // the sexe "M" that the first gets by default, so the two are equal and it is the one
    // duplicate.
    void oneDifferentColumnMakesANewStudent()
    {
        Row first = row("Kabongo", "Mutombo", "Jean");
        first.insert("telephone_2", "0811111111");
        Row second = first;
        second.insert("telephone_2", "0822222222");
        Row third = first;
        third.insert("sexe", "M");
        compare(import({first, second, third}), 2, 1, 0);
        QCOMPARE(count("dorvel_eleve"), 2);
    }

    // The student is already enrolled for year y-0 by the normal insert. The import for y-1 reuses
    // that student's uuid and adds an enrolment, which is why one insertion is reported while the
    // student count stays at 1.
    void existingStudentsWrittenElsewhereAreFound()
    {
        const QString uuid = await(store.insertEleve({.nom = "Kabongo", .postnom = "Mutombo", .prenom = "Jean",
                                                      .sexe = "M", .ecoleUuid = "e-1", .anneeScolaireUuid = "y-0",
                                                      .classeUuid = "c-1"}));
        compare(import({row("Kabongo", "Mutombo", "Jean")}), 1, 0, 0);
        QCOMPARE(count("dorvel_eleve"), 1);
        QCOMPARE(query("SELECT eleve_uuid FROM dorvel_eleve_salle_annee WHERE annee_scolaire_uuid = 'y-1'")
                     .first()
                     .text("eleve_uuid"),
                 uuid);
        // The enrolment made by insertEleve has id 1, and the import carries on from there.
        QCOMPARE(query("SELECT MAX(id) AS m FROM dorvel_eleve_salle_annee").first().integer("m"), 2);
    }

    // Bytes that are no text (NUL, escape, DEL and the like) are taken out before the rules:
    // a name of NULs alone is missing; tab and line breaks stay.
    void controlCharactersAreTakenOut()
    {
        const QChar nul(u'\0');
        // Three characters long, so it is not an empty string until the NULs are removed; then the
        // name is missing.
        Row nameOfNuls = row(QString(3, nul), "x", "y");
        // The escape and DEL characters go, but the printable "[0m" between them stays: single
        // characters are removed, not whole terminal sequences.
        Row nulInside = row(QStringLiteral("Nu") + nul + QStringLiteral("l"), "Ka\tbongo", QStringLiteral("Jean\x1b[0m\x7f"));
        // The literal is split because a hexadecimal escape takes in all hex digits that follow
        // it; unsplit, the zeros would become part of the escape.
        nulInside.insert("telephone_1", QStringLiteral("0990\x01" "000000"));
        // Reads as 12 once the NUL is gone, which shows that cleaning comes before the integer
        // rule.
        nulInside.insert("province_origine_id", QStringLiteral("1") + nul + QStringLiteral("2"));
        nulInside.insert("adresse", QStringLiteral("Avenue 1\nKampemba\x85"));
        compare(import({nameOfNuls, nulInside}), 1, 0, 1);
        const SqlRow stored = query("SELECT * FROM dorvel_eleve").first();
        QCOMPARE(stored.text("nom"), QStringLiteral("Nul"));
        QCOMPARE(stored.text("postnom"), QStringLiteral("Ka\tbongo"));
        QCOMPARE(stored.text("prenom"), QStringLiteral("Jean[0m"));
        QCOMPARE(stored.text("telephone_1"), QStringLiteral("0990000000"));
        QCOMPARE(stored.integer("province_origine_id"), std::optional<qint64>(12));
        QCOMPARE(stored.text("adresse"), QStringLiteral("Avenue 1\nKampemba"));
    }

    // The failing row has to vanish whole, the rows before it have to stay, and the row after it
    // must not be written.
    void aFailingRowEndsTheImportAndKeepsTheRowsBefore()
    {
        auto db = await(store.database());
        // The condition looks the name up in the student table, so it fires because the student is
        // inserted before the enrolment. ABORT undoes just the refused statement; that no "Boom"
        // student is left shows that the import takes back the row's earlier insert too.
        await(db->execute("CREATE TRIGGER refuse_boom BEFORE INSERT ON dorvel_eleve_salle_annee "
                          "WHEN (SELECT nom FROM dorvel_eleve WHERE uuid = NEW.eleve_uuid) = 'Boom' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY_THROWS_EXCEPTION(
            ImportElevesInterrompu, import({row("Avant", "A", "A"), row("Boom", "B", "B"), row("Apres", "C", "C")}));
        QCOMPARE(query("SELECT nom FROM dorvel_eleve").size(), 1);
        QCOMPARE(query("SELECT nom FROM dorvel_eleve").first().text("nom"), QStringLiteral("Avant"));
        QCOMPARE(count("dorvel_eleve_salle_annee"), 1);
    }

    // A row that fails after some batches: the error says why, in French and without the
    // statement, and carries what the rows before it gave.
    void aStoppedImportSaysHowFarItWent()
    {
        auto db = await(store.database());
        // This trigger sits on the student table, so the row fails at its first write. The text
        // given to RAISE is expected again inside the French message below.
        await(db->execute("CREATE TRIGGER refuse_boom BEFORE INSERT ON dorvel_eleve "
                          "WHEN NEW.nom = 'Boom' BEGIN SELECT RAISE(FAIL, 'refusé'); END"));
        QList<Row> rows;
        for (int i = 0; i < 600; ++i)
            rows.append(row(i == 400 ? QStringLiteral("Boom") : "Nom" + QString::number(i), "Postnom", "Prenom"));
        // Repeats the row at index 9, giving one duplicate; the next line gives one row without a
        // nom.
        rows[10] = row("Nom9", "Postnom", "Prenom");
        rows[11] = row("", "Postnom", "Prenom");
        // Caught by hand because the exception object itself is examined, not just its type.
        try {
            import(rows);
            QFAIL("the import went through");
        } catch (const ImportElevesInterrompu& stopped) {
            // Indexes 0 to 399 were handled before the failure: 400 rows less one duplicate and
            // one missing row leave 398 insertions.
            compare(stopped.dejaTraites(), 398, 1, 1);
            QCOMPARE(errorText(stopped),
                     QStringLiteral("L'enregistrement contredit une règle de la base de données locale (refusé) : il n'a "
                                    "pas été fait. L'importation s'est arrêtée après 400 ligne(s) sur 600 : les 398 élève(s) déjà "
                                    "enregistré(s) le restent ; les lignes suivantes n'ont pas été importées."));
        }
        // The table agrees with the number in the message, so rows written shortly before the
        // failing one were kept as well.
        QCOMPARE(count("dorvel_eleve"), 398);
        QCOMPARE(count("dorvel_eleve_salle_annee"), 398);
    }

    // Uses StudentImport directly so that another write can be placed between two batches, which a
    // single import call gives no chance to do.
    void writesBetweenTwoBatchesAreSeen()
    {
        auto db = await(store.database());
        // One object serves both batches, so whatever it remembers from the first is still there
        // in the second and has to be brought up to date. The local name hides the import() helper
        // in this test.
        auto import = std::make_shared<StudentImport>(StudentImport::Target{"y-1", "c-1", "e-1", std::nullopt},
                                                      QStringLiteral("2024-05-06T07:08:09.123"), QDate(2024, 5, 6));
        ImportElevesResult result;
        // The shared pointer and the rows are copied into the task. The result is captured by
        // reference and keeps adding up over the batches; it outlives the task because await waits
        // for it.
        auto runBatch = [&](QList<Row> rows) {
            await(db->run([import, rows, &result](SqliteDatabase& d) { import->run(d, rows, result); }));
        };
        runBatch({row("Premier", "A", "A")});
        // Written past the import object, with an id far above the one it has just used.
        await(db->execute("INSERT INTO dorvel_eleve (uuid, id, nom, postnom, prenom, sexe) "
                          "VALUES ('ailleurs', 50, 'Second', 'B', 'B', 'M')"));
        runBatch({row("Second", "B", "B"), row("Troisieme", "C", "C")});
        // All three rows count as inserted, including "Second": that student existed, but the
        // enrolment is new.
        compare(result, 3, 0, 0);
        QCOMPARE(count("dorvel_eleve"), 3);
        // Numbering continues after the foreign id: 50 + 1 = 51, not 2 or 3.
        QCOMPARE(query("SELECT id FROM dorvel_eleve WHERE nom = 'Troisieme'").first().integer("id"), 51);
        QCOMPARE(query("SELECT COUNT(*) AS n FROM dorvel_eleve_salle_annee WHERE eleve_uuid = 'ailleurs'")
                     .first()
                     .integer("n"),
                 1);
    }

    // The repeated row comes 597 rows after its original, so duplicates have to be recognised over
    // the whole list.
    void importsInBatchesKeepCountingIds()
    {
        QList<Row> rows;
        for (int i = 0; i < 600; ++i)
            rows.append(row("Nom" + QString::number(i), "Postnom", "Prenom"));
        rows.append(row("Nom3", "Postnom", "Prenom"));
        compare(import(rows), 600, 1, 0);
        // 600 distinct ids for 600 students: no number is given out twice.
        QCOMPARE(query("SELECT MAX(id) AS m, COUNT(DISTINCT id) AS n FROM dorvel_eleve").first().integer("n"), 600);
        // The highest enrolment id is also 600, so the duplicate at the end used none up.
        QCOMPARE(query("SELECT MAX(id) AS m FROM dorvel_eleve_salle_annee").first().integer("m"), 600);
    }

    // A birth date that is given and is no date: the student comes in without it and is named
    // with the text, in file order across batches; a duplicate, a row without a name and an
    // empty date are not named. Two-digit years are read against the application's clock.
    void unreadableBirthDatesAreNamed()
    {
        QList<Row> rows;
        for (int i = 0; i < 600; ++i)
            rows.append(row("Nom" + QString::number(i), "Postnom", "Prenom"));
        // Pairs of row index and date text. With the clock at 6 May 2024, index 5 is tomorrow but
        // still in 2024, while the 25 at index 6 becomes 1925. Index 599 can be read in two orders
        // and is therefore no date.
        const QList<std::pair<int, QString>> dates{{3, "31/02/2015"}, {4, " 6/5/24 "}, {5, "7/5/24"},  {6, "1/1/25"},
                                                   {7, ""},           {300, "vers 2010"}, {599, "12-03-10"}};
        for (const auto& [index, text] : dates)
            rows[index].insert("date_naissance", text);
        // Missing nom and unreadable date together: the row counts as missing and its date is not
        // reported.
        Row unnamed = row("", "Postnom", "Prenom");
        unnamed.insert("date_naissance", "??");
        rows.append(unnamed);
        // Copies the row at index 3 with its bad date, so that date must be named once and not
        // twice.
        rows.append(rows.at(3));
        const ImportElevesResult result = import(rows);
        compare(result, 600, 1, 1);
        // Copied into pairs so that the whole list, order included, can be compared at once.
        QList<std::pair<QString, QString>> named;
        for (const ImportElevesResult::DateNonReconnue& date : result.datesNonReconnues)
            named.append({date.nomComplet, date.texte});
        // The text is reported as it was given, beside the full name built as nom, postnom,
        // prenom.
        QCOMPARE(named, (QList<std::pair<QString, QString>>{{"Nom3 Postnom Prenom", "31/02/2015"},
                                                           {"Nom300 Postnom Prenom", "vers 2010"},
                                                           {"Nom599 Postnom Prenom", "12-03-10"}}));
        // Returns an empty optional when the stored date is null, which is what the unreadable and
        // empty texts have to give.
        const auto birthDate = [&](int index) {
            return query("SELECT date_naissance FROM dorvel_eleve WHERE nom = 'Nom" + QString::number(index) + "'")
                .first()
                .text("date_naissance");
        };
        QCOMPARE(birthDate(3), std::nullopt);
        QCOMPARE(birthDate(4), QStringLiteral("2024-05-06"));
        QCOMPARE(birthDate(5), QStringLiteral("2024-05-07"));
        QCOMPARE(birthDate(6), QStringLiteral("1925-01-01"));
        QCOMPARE(birthDate(7), std::nullopt);
        QCOMPARE(birthDate(300), std::nullopt);

        // The same file again: every row is a duplicate, and none is named again.
        const ImportElevesResult again = import(rows);
        // The 600 students and the extra copy make 601 duplicates. The rows with unreadable dates
        // match as well, although their stored birth date is null.
        compare(again, 0, 601, 1);
        QVERIFY(again.datesNonReconnues.isEmpty());
    }
};

// Supplies main() with a core application and no GUI. The moc output is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
