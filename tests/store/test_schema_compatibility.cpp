/*
 * Checks that the store can open database files with older or incomplete layouts and bring them to
 * the current one without losing rows. Each test writes a file by hand where the store will look
 * for it, and the first query through the store then opens and converts it. Files come either from
 * fixed old CREATE statements or from SchemaDefinition with some changes applied. Two numbers in
 * the file matter: user_version, which the store gives every file, and application_id, which holds
 * the layout stamp and decides whether the layout is checked on opening.
 */
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"
#include "store/schema_definition.h"
#include "support/store_sql.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using StoreSql::query;

namespace {

// The oldest layout: one row holds the school's details, its pupils and its staff. It has no
// totals, only counts by sex, and no link to a separate sheet.
const char* kLegacyStatistics =
    "CREATE TABLE statistiques_ecole (uuid TEXT PRIMARY KEY, id INT, sync INT, province TEXT, "
    "province_educationnelle TEXT, sous_province_educ TEXT, type_ecole TEXT, id_dinacope_arrete TEXT, "
    "nom_etablissement TEXT, adresse_etablissement TEXT, nom_chef_etab TEXT, numero_promoteur TEXT, telephone TEXT, "
    "utilisateur_uuid TEXT, nbre_eleve_garcon INT, nbre_eleve_fille INT, nbre_enseignant_homme INT, "
    "nbre_enseignant_femme INT, nbre_administratif_h INT, nbre_administratif_f INT, nbre_ouvrier_h INT, "
    "nbre_ouvrier_f INT)";

// The layout in between: the school's details are already elsewhere, reached by info_ecole_uuid,
// but pupil and staff counts still share a row.
const char* kIntermediateStatistics =
    "CREATE TABLE statistiques_ecole (uuid TEXT PRIMARY KEY, id INT, sync INT, info_ecole_uuid TEXT, "
    "annee_scoalire TEXT, trimestre TEXT, niveau_option TEXT, nbre_eleve INT, nbre_eleve_garcon INT, "
    "nbre_eleve_fille INT, nbre_salle TEXT, nbre_enseignant INT, nbre_enseignant_homme INT, "
    "nbre_enseignant_femme INT, nbre_administratif INT, nbre_administratif_h INT, nbre_administratif_f INT, "
    "nbre_ouvrier INT, nbre_ouvrier_h INT, nbre_ouvrier_f INT, etape_saisie INT DEFAULT 0, terminee INT DEFAULT 1)";

// Writes an older database file where the store will open it.
void writeOldFile(const QStringList& statements)
{
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(AppDatabase::databasesFolder());
    SqliteDatabase file(AppDatabase::databasePath());
    for (const QString& statement : statements)
        file.execute(statement);
}

// Goes through the store, so a call also opens and converts the file if nothing has done so yet.
QStringList columnsOf(const QString& table)
{
    auto db = await(AppDatabase::instance().database());
    return await(db->columnsOf(table));
}

// The tables as the store writes them, with the version the store gives every file: a file of
// an earlier build, which made no index.
QStringList earlierFileStatements()
{
    QStringList statements;
    for (const SchemaDefinition::Table& table : SchemaDefinition::tables())
        statements << table.createStatement();
    // Only user_version is set. application_id keeps SQLite's default of 0, so these files bear no
    // layout stamp and get the full check.
    statements << QStringLiteral("PRAGMA user_version = 1");
    return statements;
}

// The current layout as the store writes it.
QStringList currentFileStatements()
{
    QStringList statements = earlierFileStatements();
    for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
        statements << index.createStatement();
    return statements;
}

bool indexExists(const QString& name)
{
    return !query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"), {name}).isEmpty();
}

// What the store answers about a statement: one line per table it reads.
QStringList planOf(const QString& sql)
{
    QStringList lines;
    // The detail column holds the readable part of the plan: SEARCH when an index or key narrows
    // the read, SCAN when the table is walked.
    for (const SqlRow& row : query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        lines << row.textOr(QStringLiteral("detail"));
    return lines;
}

bool tableExists(const QString& table)
{
    return !query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = '%1'").arg(table)).isEmpty();
}

} // namespace

class TestSchemaCompatibility : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private Q_SLOTS:
    // A new environment for each test, so that the test can place its own file before the store
    // opens one.
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    // One old row U becomes a sheet in info_ecole with the same uuid, a row of pupil counts and a
    // row of staff counts, both pointing back to U.
    void oneTableLayoutIsSplitIntoThree()
    {
        writeOldFile({kLegacyStatistics,
                      "INSERT INTO statistiques_ecole (uuid, id, nom_etablissement, id_dinacope_arrete, "
                      "nbre_eleve_garcon, nbre_enseignant_homme, nbre_enseignant_femme) "
                      "VALUES ('U', 4, 'EP Lumière', 'D-77', 10, 3, 2)"});

        // This first query is what makes the store open and convert the file.
        const SqlRow sheet = query(QStringLiteral("SELECT * FROM info_ecole")).value(0);
        QCOMPARE(sheet.text("uuid"), QStringLiteral("U"));
        QCOMPARE(sheet.integer("id"), 4);
        // The old row left sync NULL, and the sheet gets 0 instead.
        QCOMPARE(sheet.integer("sync"), 0);
        // The old layout has no such column, so the conversion supplies this value itself.
        QCOMPARE(sheet.text("niveau_option"), QStringLiteral("Enseignement primaire"));
        QCOMPARE(sheet.text("id_dinacope"), QStringLiteral("D-77"));
        QCOMPARE(sheet.text("nom_etablissement"), QStringLiteral("EP Lumière"));

        const SqlRows pupils = query(QStringLiteral("SELECT * FROM statistiques_ecole"));
        QCOMPARE(pupils.size(), 1);
        QCOMPARE(pupils.first().text("info_ecole_uuid"), QStringLiteral("U"));
        // 10 boys and a NULL count of girls give 10: a missing count is added as zero, where plain
        // SQL addition would give NULL.
        QCOMPARE(pupils.first().integer("nbre_eleve"), 10);
        QCOMPARE(pupils.first().integer("etape_saisie"), 0);
        QCOMPARE(pupils.first().integer("terminee"), 1);

        const SqlRows staff = query(QStringLiteral("SELECT * FROM statistiques_ecole_personnel"));
        QCOMPARE(staff.size(), 1);
        // 3 men and 2 women make 5. Both administrative counts were NULL, and their total is 0
        // rather than NULL.
        QCOMPARE(staff.first().integer("nbre_enseignant"), 5);
        QCOMPARE(staff.first().integer("nbre_administratif"), 0);
        QCOMPARE(staff.first().text("info_ecole_uuid"), QStringLiteral("U"));
        const QString id = staff.first().textOr(QStringLiteral("uuid"));
        // The staff row is new and cannot reuse U, so it gets a uuid of its own, checked here for
        // lower-case hex in groups of 8, 4, 4, 4 and 12.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch());
        // No table under the legacy name may remain once the conversion is done.
        QVERIFY(!tableExists(QStringLiteral("statistiques_ecole_legacy")));
        QVERIFY(!columnsOf(QStringLiteral("statistiques_ecole")).contains(QStringLiteral("nom_etablissement")));
    }

    // Each old row is split in two: the pupil counts stay in statistiques_ecole and the staff
    // counts move to statistiques_ecole_personnel.
    void intermediateLayoutMovesStaffCounts()
    {
        writeOldFile({kIntermediateStatistics,
                      "INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, nbre_eleve, nbre_enseignant, "
                      "etape_saisie) VALUES ('a', 1, 7, 'S', 30, 4, 3)",
                      "INSERT INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, nbre_eleve, nbre_enseignant, "
                      "etape_saisie) VALUES ('b', 2, -8, 'S', 12, 2, 1)"});

        const SqlRows pupils = query(QStringLiteral("SELECT uuid, etape_saisie, nbre_eleve FROM statistiques_ecole ORDER BY id"));
        QCOMPARE(pupils.size(), 2);
        // Step 3 of the old entry form becomes 2, while step 1 of the other row stays 1.
        QCOMPARE(pupils.at(0).integer("etape_saisie"), 2);
        QCOMPARE(pupils.at(1).integer("etape_saisie"), 1);
        QCOMPARE(pupils.at(0).integer("nbre_eleve"), 30);

        const SqlRows staff = query(QStringLiteral("SELECT id, sync, nbre_enseignant FROM statistiques_ecole_personnel ORDER BY id"));
        QCOMPARE(staff.size(), 2);
        QCOMPARE(staff.at(0).integer("id"), 1);
        // The staff rows keep the id and sync of the row they came from, sign included, so 7 stays
        // 7 and -8 stays -8.
        QCOMPARE(staff.at(0).integer("sync"), 7);
        QCOMPARE(staff.at(0).integer("nbre_enseignant"), 4);
        QCOMPARE(staff.at(1).integer("sync"), -8);
        QVERIFY(!columnsOf(QStringLiteral("statistiques_ecole")).contains(QStringLiteral("nbre_enseignant")));
        QVERIFY(!tableExists(QStringLiteral("statistiques_ecole_old")));
    }

    void interruptedConversionLeavesTheOldLayoutWhole()
    {
        // A legacy table without nbre_ouvrier_f makes the staff copy fail half-way.
        QString broken = QString::fromLatin1(kLegacyStatistics);
        // Removes the last column with the comma before it and leaves the closing parenthesis, so
        // the statement is still valid SQL.
        broken.replace(QStringLiteral(", nbre_ouvrier_f INT"), QString());
        writeOldFile({broken, "INSERT INTO statistiques_ecole (uuid, id, nom_etablissement) VALUES ('U', 1, 'X')"});

        bool failed = false;
        try {
            await(AppDatabase::instance().initialize());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);

        // Reads the file directly, because going through the store would start the conversion
        // again.
        SqliteDatabase file(AppDatabase::databasePath());
        QVERIFY(file.columnsOf(QStringLiteral("statistiques_ecole")).contains(QStringLiteral("nom_etablissement")));
        QVERIFY(!file.tableExists(QStringLiteral("statistiques_ecole_legacy")));
        // The query needs info_ecole to exist, so the table itself may have been made; what must
        // not remain is a sheet copied before the failure.
        QVERIFY(file.query(QStringLiteral("SELECT * FROM info_ecole")).isEmpty());
        QCOMPARE(file.query(QStringLiteral("SELECT * FROM statistiques_ecole")).size(), 1);
    }

    // A file of the current version that lacks one piece, as a file of an older build does: the
    // open still brings the piece in.
    void oneMissingPieceOfAStampedFileIsBroughtIn_data()
    {
        // The changes run on top of a complete current file. The last value tells whether the
        // column must be in the table after opening. Where a change drops an indexed column, it
        // drops the index first, since SQLite refuses to drop a column that an index uses.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("present");

        QTest::newRow("first added column") << QStringList{"ALTER TABLE info_ecole DROP COLUMN latitude"}
                                            << "info_ecole" << "latitude" << true;
        // A file that lacks the stamp lacks the index on it too.
        QTest::newRow("last added column")
            << QStringList{"DROP INDEX idx_dorvel_secteur_chafferie_commune_abs_sync",
                           "ALTER TABLE dorvel_secteur_chafferie_commune DROP COLUMN sync"}
            << "dorvel_secteur_chafferie_commune" << "sync" << true;
        QTest::newRow("table of a step") << QStringList{"DROP TABLE dorvel_pays"} << "dorvel_pays" << "nom" << true;
        QTest::newRow("table of the creation") << QStringList{"DROP TABLE dorvel_frais"} << "dorvel_frais" << "uuid"
                                               << true;
        // Puts the old combined table into an otherwise current file. Here nbre_enseignant must be
        // gone after opening, as the staff counts belong in their own table.
        QTest::newRow("intermediate statistics")
            << QStringList{"DROP TABLE statistiques_ecole", kIntermediateStatistics} << "statistiques_ecole"
            << "nbre_enseignant" << false;
        // The column was never missing in this case; the loop over the indexes at the end of the
        // test is what checks it.
        QTest::newRow("one index") << QStringList{"DROP INDEX idx_dorvel_eleve_abs_sync"} << "dorvel_eleve" << "sync"
                                   << true;
    }

    void oneMissingPieceOfAStampedFileIsBroughtIn()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, present);

        writeOldFile(currentFileStatements() + changes);

        // Opens the store, and with it brings in the missing piece.
        QCOMPARE(columnsOf(table).contains(column), present);
        // The whole layout is checked, not just the piece removed, so a repair that loses another
        // table or index fails too. This matters for the dropped tables, whose indexes went with
        // them.
        QStringList expected;
        for (const SchemaDefinition::Table& each : SchemaDefinition::tables())
            expected << each.name;
        for (const QString& name : expected)
            QVERIFY2(tableExists(name), qPrintable(name));
        for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
            QVERIFY2(indexExists(index.name), qPrintable(index.name));
    }

    // A store of an earlier build opens with every index added, its rows as they were, and the
    // look-ups by stamp and by number then search the index rather than read the table.
    void earlierStoreOpensWithTheIndexes()
    {
        // The second pupil has a negative id and sync, to show that the indexes on absolute values
        // leave the signs alone. The 7 in application_id plays the part of another layout's stamp.
        writeOldFile(earlierFileStatements()
                     + QStringList{"INSERT INTO dorvel_eleve (uuid, id, sync, nom) VALUES ('e1', 1, 4, 'Ngoyi'), "
                                   "('e2', -2, -5, 'Kabamba')",
                                   "PRAGMA application_id = 7"});

        for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
            QVERIFY2(indexExists(index.name), qPrintable(index.name));
        QStringList rows;
        for (const SqlRow& row : query(QStringLiteral("SELECT uuid, id, sync, nom FROM dorvel_eleve ORDER BY uuid")))
            rows << QStringLiteral("%1:%2:%3:%4").arg(row.textOr("uuid"), row.value("id").toString(),
                                                       row.value("sync").toString(), row.textOr("nom"));
        QCOMPARE(rows, QStringList({"e1:1:4:Ngoyi", "e2:-2:-5:Kabamba"}));
        // Finds e2 through its -5. "<expr>" in the plan stands for an indexed expression; SQLite
        // uses such an index only when the query writes the expression as the index does, so
        // ABS(sync) has to stay in this form.
        QCOMPARE(planOf(QStringLiteral("SELECT uuid FROM dorvel_eleve WHERE ABS(sync) = 5")),
                 QStringList{"SEARCH dorvel_eleve USING INDEX idx_dorvel_eleve_abs_sync (<expr>=?)"});
        // The index is ordered by ABS(id), so the largest value is read from its end without going
        // through the table.
        QCOMPARE(planOf(QStringLiteral("SELECT MAX(ABS(id)) FROM dorvel_eleve")),
                 QStringList{"SEARCH dorvel_eleve USING INDEX idx_dorvel_eleve_abs_id"});
        // The ids are 1 and -2, so the largest absolute value is 2.
        QCOMPARE(query(QStringLiteral("SELECT MAX(ABS(id)) AS n FROM dorvel_eleve")).value(0).integer("n"), 2);
    }

    // A store written before the indexes, holding an id or a stamp without an absolute value,
    // opens: that value stays as it is, its table goes without the index SQLite cannot build,
    // and every other index is made.
    void storeHoldingANumberWithoutAbsoluteValueOpens()
    {
        // -9223372036854775808 is the smallest 64-bit integer. Its absolute value is one more than
        // the largest, 9223372036854775807, so SQLite's ABS() raises an overflow error and an
        // index on it cannot be built.
        writeOldFile(earlierFileStatements()
                     + QStringList{"INSERT INTO dorvel_eleve (uuid, id, sync, nom) VALUES "
                                   "('e1', -9223372036854775808, 4, 'Ngoyi'), ('e2', 2, 5, 'Kabamba')",
                                   "INSERT INTO dorvel_salle (uuid, id, sync) VALUES ('s1', 1, -9223372036854775808)",
                                   "PRAGMA application_id = 7"});

        QStringList rows;
        for (const SqlRow& row : query(QStringLiteral("SELECT uuid, id, sync FROM dorvel_eleve UNION ALL "
                                                      "SELECT uuid, id, sync FROM dorvel_salle ORDER BY uuid")))
            rows << QStringLiteral("%1:%2:%3").arg(row.textOr("uuid"), row.value("id").toString(), row.value("sync").toString());
        QCOMPARE(rows, QStringList({"e1:-9223372036854775808:4", "e2:2:5", "s1:1:-9223372036854775808"}));
        // One index per bad number: e1 has it in id, s1 in sync. The other index of each table is
        // still expected.
        const QStringList missing{QStringLiteral("idx_dorvel_eleve_abs_id"), QStringLiteral("idx_dorvel_salle_abs_sync")};
        // Passes when exactly one side is true: an index must exist unless it is listed as
        // missing, and a listed one must not exist.
        for (const SchemaDefinition::Index& index : SchemaDefinition::indexes())
            QVERIFY2(indexExists(index.name) != missing.contains(index.name), qPrintable(index.name));
    }

    // An open leaves the file bearing the current layout's stamp, after a full check of any file
    // that bears none (a new or older file) or another layout's.
    void openStampsTheFile_data()
    {
        QTest::addColumn<QStringList>("file");
        // An empty list stands for no file at all, leaving the store to create it.
        QTest::newRow("new file") << QStringList{};
        // Latitude is dropped so that its return proves the layout was checked, and not merely
        // that the stamp was written.
        QTest::newRow("older file") << currentFileStatements() + QStringList{"ALTER TABLE info_ecole DROP COLUMN latitude"};
        QTest::newRow("another layout's stamp")
            << currentFileStatements()
                   + QStringList{"ALTER TABLE info_ecole DROP COLUMN latitude", "PRAGMA application_id = 7"};
    }

    void openStampsTheFile()
    {
        QFETCH(QStringList, file);
        // Calling writeOldFile() even with no statements would open a database at the store's
        // path, so the new-file case skips it.
        if (!file.isEmpty())
            writeOldFile(file);

        QVERIFY(columnsOf(QStringLiteral("info_ecole")).contains(QStringLiteral("latitude")));
        QCOMPARE(query(QStringLiteral("PRAGMA application_id")).value(0).integer("application_id"),
                 AppDatabase::layoutStamp());
    }

    // The stamp is trusted: a file that bears it is opened without reading its layout.
    void fileBearingTheStampIsNotChecked()
    {
        // The file claims the current layout but lacks latitude. The column stays missing, which
        // shows that the open did not look. A change to the layout therefore needs a different
        // stamp, or files already stamped would not receive it.
        writeOldFile(currentFileStatements()
                     + QStringList{"ALTER TABLE info_ecole DROP COLUMN latitude",
                                   QStringLiteral("PRAGMA application_id = %1").arg(AppDatabase::layoutStamp())});

        QVERIFY(!columnsOf(QStringLiteral("info_ecole")).contains(QStringLiteral("latitude")));
    }

    void missingColumnsAreAddedWithTheirDefaults()
    {
        // Three tables short of columns, two of them with a row, so that the values given to
        // existing rows can be checked as well. All other tables are absent and have to be
        // created.
        writeOldFile({"CREATE TABLE dorvel_utilisateur (uuid VARCHAR(36) PRIMARY KEY, id INT, sync INT DEFAULT 0, "
                      "nom TEXT, email TEXT, telephone TEXT, mot_de_passe TEXT, date_enregistrement DATE)",
                      "INSERT INTO dorvel_utilisateur (uuid, id, nom) VALUES ('u', 1, 'Mbuyi')",
                      "CREATE TABLE dorvel_message (uuid TEXT PRIMARY KEY, id INT, sync INT DEFAULT 0, objet TEXT, "
                      "message TEXT, date_message DATE, niveau_uuid TEXT, annee_scolaire_uuid TEXT)",
                      "INSERT INTO dorvel_message (uuid, id, objet) VALUES ('m', 1, 'Absence')",
                      "CREATE TABLE dorvel_province (id INT PRIMARY KEY, nom TEXT)"});

        const SqlRow user = query(QStringLiteral("SELECT * FROM dorvel_utilisateur")).value(0);
        // Shows first that the column exists, then that the old row has no value in it. The next
        // column, type_utilisateur, is filled with its default of 0 instead.
        QVERIFY(user.contains(QStringLiteral("code_validation")));
        QVERIFY(user.isNull(QStringLiteral("code_validation")));
        QCOMPARE(user.integer("type_utilisateur"), 0);
        QCOMPARE(query(QStringLiteral("SELECT point_retrancher FROM dorvel_message")).value(0).integer("point_retrancher"), 0);
        // SQLite appends added columns at the end, so uuid comes after id and nom here, and sync
        // last.
        QCOMPARE(columnsOf(QStringLiteral("dorvel_province")), QStringList({"id", "nom", "uuid", "sync"}));
        QVERIFY(tableExists(QStringLiteral("dorvel_cours_salle_annee")));
        QVERIFY(tableExists(QStringLiteral("dorvel_pays")));
        // The stamp that a step brings in is indexed once it is there.
        QVERIFY(indexExists(QStringLiteral("idx_dorvel_province_abs_sync")));
    }
};

QTEST_GUILESS_MAIN(TestSchemaCompatibility)
#include "test_schema_compatibility.moc"
