/*
 * Drives the student import screen as a user would: a stubbed picker hands it a file, the screen
 * previews it, the import button stores it, and the checks compare labels, callbacks and database
 * rows. Every test starts from a new environment and an opened database. It then builds the page
 * with showPage(), feeds it with pick() or a real file, and runs importNow(). The two callbacks
 * given to the page leave their trace in fields of the test class, which tell a plain return from
 * one that asks for the list to be reloaded.
 */
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "pages/student/import_eleves_page.h"
#include "pages/student/import_eleves_resume.h"
#include "pages/student/student_info_line.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/theme.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "support/file_size_limit.h"
#include "support/screenshots.h"
#include "support/small_file_system.h"
#include "support/store_sql.h"
#include "support/test_environment.h"
#include "support/workbook_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <memory>

namespace {

// These four ids go into the page when it is built and are read back from the enrolment rows,
// which shows that the import stored the context it was given.
const QString kEcole = QStringLiteral("ecole-1");
const QString kAnnee = QStringLiteral("annee-1");
const QString kClasse = QStringLiteral("classe-1");
const QString kSalle = QStringLiteral("salle-1");

// The index is padded to six digits, so each row has its own name and phone: index 4 gives
// Nom000004 and 0812000004. The same arguments give the same bytes again, which the tests on
// duplicates rely on.
QByteArray csvOfStudents(int count, int firstIndex = 0)
{
    QByteArray csv = "nom;postnom;prenom;sexe;telephone_1\n";
    for (int i = firstIndex; i < firstIndex + count; ++i)
        csv += QStringLiteral("Nom%1;Postnom%1;Prenom%1;F;0812%1\n").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    return csv;
}

// The three names, 20,000 columns the import does not read (colonne_0… holding v0…), then
// optionally one more column.
QByteArray wideCsv(int rows, const QByteArray& lastName = {}, const QByteArray& lastValue = {})
{
    // With the three names in front, colonne_N stands at column N + 3: colonne_0 at 3 and
    // colonne_19999 at 20002. The optional column then lands at 20003.
    QByteArray csv = "nom;postnom;prenom";
    for (int c = 0; c < 20000; ++c)
        csv += ";colonne_" + QByteArray::number(c);
    // Header and rows both test lastName, not lastValue, so they keep the same number of columns
    // even when the value is empty.
    csv += (lastName.isEmpty() ? QByteArray() : ";" + lastName) + '\n';
    for (int r = 0; r < rows; ++r) {
        csv += "Nom" + QByteArray::number(r) + ";Postnom;Prenom";
        for (int c = 0; c < 20000; ++c)
            csv += ";v" + QByteArray::number(c);
        csv += (lastName.isEmpty() ? QByteArray() : ";" + lastValue) + '\n';
    }
    return csv;
}

// Asks the model, not the painted header, so a column scrolled far out of sight can be read too.
QString headerText(const QTableView* table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal).toString();
}

// A column with no font of its own gives an invalid variant, which turns into a default QFont:
// strikeOut() is then false. headerIcon() works the same way and gives a null icon.
QFont headerFont(const QTableView* table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>();
}

QIcon headerIcon(const QTableView* table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
}

// Reads the display text, which the preview may have cut. Tests that need the whole value read
// page->rows() instead.
QString cellText(const QTableView* table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The count that the summary's line of this label shows.
QString shownCount(const ImportElevesResume* summary, const QString& label)
{
    for (const QWidget* line : summary->findChildren<QWidget*>(QStringLiteral("ligneResume"))) {
        // A count is the label that follows its name among the line's children, so the loop stops
        // one short of the end. When no line carries the name, the result is a null string, which
        // matches no expected count.
        const QList<QLabel*> texts = line->findChildren<QLabel*>();
        for (qsizetype i = 0; i + 1 < texts.size(); ++i)
            if (texts.at(i)->text() == label)
                return texts.at(i + 1)->text();
    }
    return {};
}

// A missing list gives no lines, so the comparison in the test fails with a message where a null
// pointer would crash the run.
QStringList linesOf(const QListView* list)
{
    QStringList lines;
    if (!list)
        return lines;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        lines << list->model()->index(r, 0).data().toString();
    return lines;
}

// The table name is pasted into the statement, so pass only names written in the tests. COUNT(*)
// always returns one row, which makes first() valid, and -1 cannot be mistaken for a real count.
int countOf(const QString& table)
{
    return StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().integer("n").value_or(-1);
}

// Empty: the machine's own zone again.
void setTimeZone(const QByteArray& zone)
{
    // The variable is removed, not set to an empty text, because an empty TZ means UTC to the C
    // library and not the machine's zone.
    if (zone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    // Changing the variable is not enough: tzset() makes the C library read it again.
    tzset();
}

} // namespace

// Qt Test runs the private slots that take no arguments, with init() before and cleanup() after
// each of them and each of their data rows. One object serves the whole run, so whatever a test
// leaves in these fields is still there for the next unless init() or cleanup() resets it.
class TestImportElevesPage : public QObject {
    Q_OBJECT

private:
    // Declared before the page so that the page is destroyed first, the order that cleanup() also
    // follows.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<ImportElevesPage> page;
    // What the stubbed picker returns next. No value stands for a dialog that was cancelled; a
    // file whose bytes are missing stands for one that could not be read.
    std::optional<FilePicker::PickedFile> nextFile;
    FilePicker::Request lastRequest;
    // One entry for each call of the page's completion callback, holding the flag it was given.
    // True means that an import of this visit stored rows, even if the last one stored none.
    QList<bool> finished;
    // Counts the other way out, the return with nothing imported.
    int closed = 0;

    void usePicker()
    {
        // The request is kept so that a test can check which extensions the page asked for.
        // nextFile is copied out, not consumed, so it stays in place until pick() or a test
        // replaces it.
        FilePicker::setFileChooser([this](QWidget*, FilePicker::Request request) -> QCoro::Task<std::optional<FilePicker::PickedFile>> {
            lastRequest = request;
            co_return nextFile;
        });
    }

    void showPage(std::optional<QString> salleUuid = kSalle, std::optional<QString> salleLabel = QStringLiteral("Salle A"),
                  QString sectionLabel = QStringLiteral("Primaire"), int width = 900)
    {
        // Building a new page destroys the one before it. Leaving out the room's id and label
        // gives the case of a class without a room.
        page = std::make_unique<ImportElevesPage>(
            kEcole, kAnnee, kClasse, salleUuid, QStringLiteral("2025-2026"), sectionLabel, QStringLiteral("6e primaire"),
            salleLabel, true, [this] { ++closed; },
            [this](bool inseres) -> QCoro::Task<> {
                // co_return alone makes this lambda a coroutine, as the page's callback type
                // needs. Tests wait for the entry to appear in finished, because the page may
                // reach this call only after the click has returned.
                finished << inseres;
                co_return;
            });
        page->resize(width, 900);
        // The page must really be shown: isVisible() is false for each child of a hidden window,
        // so the visibility checks would fail without it.
        page->show();
    }

    void pick(const QString& name, std::optional<QByteArray> bytes)
    {
        // The bytes travel with the name, so nothing has to exist at the /tmp path. The name still
        // matters, for its extension decides how the bytes are read.
        nextFile = FilePicker::PickedFile{name, QStringLiteral("/tmp/") + name, std::move(bytes)};
        // Calls the page's own choice step and waits for its end, so the file is parsed and the
        // preview or error is in place when pick() returns.
        await(page->_choisirFichier());
    }

    void importNow()
    {
        // isImporting() is true as soon as the import has been started, so the wait below cannot
        // end before the import began. A failed QVERIFY here leaves only this helper; the calling
        // test goes on but is marked as failed.
        QTest::mouseClick(page->importButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !page->isImporting(); }));
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Waits until the database is open, so that tests can query it directly and a page never
        // meets it half opened.
        await(AppDatabase::instance().database());
        usePicker();
        // Needed because the same test object is used again: entries of the last test would
        // satisfy a wait on finished at once.
        finished.clear();
        closed = 0;
    }

    // Runs after a failed test too. The page goes before the environment because it works on the
    // database that lives there, and the stub is taken out because it points into this object.
    void cleanup()
    {
        page.reset();
        FilePicker::setFileChooser({});
        env.reset();
    }

    // Follows the plain path from choice to return: 50 rows are read, 5 are previewed, 50 are
    // stored, and the page reports that the list has changed.
    void previewShowsFiveAndImportTakesAll()
    {
        showPage();
        pick(QStringLiteral("eleves.csv"), csvOfStudents(50));
        QCOMPARE(lastRequest.extensions, (QStringList{"csv", "xlsx", "xls"}));
        QCOMPARE(FilePicker::filterOf(lastRequest), QStringLiteral("Fichiers CSV ou Excel (*.csv *.xlsx *.xls)"));
        QCOMPARE(page->fileName(), QStringLiteral("eleves.csv"));
        QCOMPARE(page->fileNameLabel()->text(), QStringLiteral("eleves.csv"));
        QCOMPARE(page->rows().size(), 50);
        QCOMPARE(page->previewTitle()->text(), QStringLiteral("Aperçu (5 première(s) ligne(s))"));
        QCOMPARE(page->previewTable()->model()->rowCount(), 5);
        QCOMPARE(headerText(page->previewTable(), 0), QStringLiteral("nom"));
        QCOMPARE(headerText(page->previewTable(), 4), QStringLiteral("telephone_1"));
        // Row 4 is the fifth and last one in the preview; its index 4 padded to six digits gives
        // 0812000004.
        QCOMPARE(cellText(page->previewTable(), 4, 4), QStringLiteral("0812000004"));
        QVERIFY(page->importButton()->isVisible());
        QVERIFY(!page->errorLabel()->isVisible());

        // The import runs (behind a slow statement, so that it cannot end at once): everything
        // that starts another is disabled and the button says so.
        bool slowDone = false;
        // The flag is a parameter, not a capture: the lambda object dies at the end of this
        // statement, while the coroutine lives on and would lose its captures. slowDone itself
        // stays alive because the test waits for the import below.
        [](bool& done) -> QCoro::Task<> {
            const auto connection = co_await AppDatabase::instance().database();
            co_await connection->query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                                      "WHERE x < 300000) SELECT COUNT(*) FROM c"));
            done = true;
        }(slowDone);
        // Called directly, so control comes back at the first point where the import waits. The
        // checks that follow see the busy state before the event loop turns again.
        page->_importer();
        QVERIFY(page->isImporting());
        QVERIFY(!page->backButton()->isEnabled());
        QVERIFY(!page->chooseButton()->isEnabled());
        QVERIFY(!page->importButton()->isEnabled());
        QCOMPARE(page->importButton()->text(), QStringLiteral("Importation..."));
        QVERIFY(waitUntil([&] { return !page->isImporting(); }));
        // Shows that the slow statement really was over by the time the import ended, so the
        // import did wait behind it.
        QVERIFY(slowDone);

        QCOMPARE(page->result()->inseres, 50);
        QVERIFY(page->backButton()->isEnabled());
        QCOMPARE(page->importButton()->text(), QStringLiteral("Importer"));
        QVERIFY(page->summary()->isSuccess());
        // Reasons with a count of zero get no line: a clean import shows only the inserted rows
        // and the total.
        QCOMPARE(page->summary()->lineLabels(), (QStringList{"Insérés avec succès", "Total lignes traitées"}));
        QCOMPARE(page->summary()->total(), 50);
        QCOMPARE(countOf("dorvel_eleve"), 50);
        // DISTINCT folds the 50 enrolments into one row only if they all carry the same four ids,
        // so one check covers every pupil.
        const SqlRows enrolments = StoreSql::query(QStringLiteral(
            "SELECT DISTINCT ecole_uuid, annee_scolaire_uuid, classe_uuid, salle_uuid FROM dorvel_eleve_salle_annee"));
        QCOMPARE(enrolments.size(), 1);
        QCOMPARE(enrolments.first().textOr("salle_uuid"), kSalle);
        QCOMPARE(enrolments.first().textOr("annee_scolaire_uuid"), kAnnee);
        QCOMPARE(enrolments.first().textOr("classe_uuid"), kClasse);
        QCOMPARE(enrolments.first().textOr("ecole_uuid"), kEcole);

        QVERIFY(page->finishButton()->isVisible());
        QTest::mouseClick(page->finishButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !finished.isEmpty(); }));
        QCOMPARE(finished, QList<bool>{true});
    }

    // The second file repeats the two stored pupils and adds a row without a postnom: 0 inserted +
    // 2 duplicates + 1 missing = 3 rows handled.
    void duplicatesAndMissingNames()
    {
        showPage();
        pick(QStringLiteral("eleves.csv"), csvOfStudents(2));
        importNow();
        QByteArray again = csvOfStudents(2);
        again += "Sans;;Prenom;M;0\n";
        pick(QStringLiteral("eleves.csv"), again);
        // Choosing a file already drops the result of the last import, so an old summary cannot be
        // taken for that of the new file.
        QVERIFY(!page->result());
        importNow();
        const ImportElevesResult result = *page->result();
        QCOMPARE(result.inseres, 0);
        QCOMPARE(result.doublons, 2);
        QCOMPARE(result.manquants, 1);
        QVERIFY(!page->summary()->isSuccess());
        QCOMPARE(page->summary()->lineLabels(),
                 (QStringList{"Insérés avec succès", "Ignorés (doublons)", "Ignorés (champs manquants)", "Total lignes traitées"}));
        QCOMPARE(page->summary()->total(), 3);
        QCOMPARE(page->summary()->findChild<QLabel*>("totalCount")->text(), QStringLiteral("3"));

        // Importing the same rows again counts them as duplicates once more; the list still
        // reloads, for the first import of this visit inserted rows.
        importNow();
        QCOMPARE(page->result()->doublons, 2);
        // The count in the store, not only the summary, shows that no duplicate was written.
        QCOMPARE(countOf("dorvel_eleve"), 2);
        QTest::mouseClick(page->finishButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !finished.isEmpty(); }));
        QCOMPARE(finished, QList<bool>{true});
        // Once rows were stored, the back button also goes through the completion callback, so
        // closed stays at 0. contextCardAndBack() shows the other case.
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return finished.size() == 2; }));
        QCOMPARE(finished.last(), true);
        QCOMPARE(closed, 0);
    }

    // Each row gives a file name, its bytes and the exact message. withContent separates a file
    // that could not be read from one that was read and is empty, because an empty QByteArray
    // alone cannot tell them apart.
    void readingFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withContent");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("Le fichier est vide ou non reconnu.");
        QTest::newRow("no content") << "eleves.csv" << false << QByteArray() << "Impossible de lire le fichier.";
        QTest::newRow("header alone") << "eleves.csv" << true << QByteArray("nom;postnom;prenom\n") << empty;
        QTest::newRow("one line") << "eleves.csv" << true << QByteArray("nom,postnom,prenom") << empty;
        QTest::newRow("empty file") << "eleves.csv" << true << QByteArray() << empty;
        QTest::newRow("text under a workbook name")
            << "eleves.xlsx" << true << QByteArray("nom;postnom\nA;B\n")
            << "Erreur lors de la lecture : le fichier n'est pas un classeur Excel (.xlsx).";
        // Only the .csv ending leads to the text reader, so valid CSV under another name, or none,
        // fails as a workbook. The message then adds which endings are read, a sentence that the
        // .xlsx case above does not carry.
        QTest::newRow("no extension goes to the workbook reader")
            << "eleves" << true << csvOfStudents(2)
            << "Erreur lors de la lecture : le fichier n'est pas un classeur Excel (.xlsx). Seuls les fichiers se terminant "
               "par .csv (texte séparé par ; ou ,) ou par .xlsx (classeur Excel) sont lus.";
        QTest::newRow("text under another ending")
            << "eleves.txt" << true << csvOfStudents(2)
            << "Erreur lors de la lecture : le fichier n'est pas un classeur Excel (.xlsx). Seuls les fichiers se terminant "
               "par .csv (texte séparé par ; ou ,) ou par .xlsx (classeur Excel) sont lus.";
        QTest::newRow("legacy xls") << "eleves.xls" << true << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                                    << "Erreur lors de la lecture : les classeurs Excel 97-2003 (.xls) ne sont pas pris en "
                                       "charge ; enregistrez le fichier au format .xlsx.";
        // Only the first sheet counts: it is blank here, so the file is reported as empty although
        // the second sheet holds a pupil.
        const QByteArray secondSheet = WorkbookFixture::write([](lxw_workbook* workbook) {
            workbook_add_worksheet(workbook, "Vide");
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Élèves");
            worksheet_write_string(sheet, 0, 0, "nom", nullptr);
            worksheet_write_string(sheet, 1, 0, "Kabongo", nullptr);
        });
        QTest::newRow("students on the second sheet") << "eleves.xlsx" << true << secondSheet << empty;
        // A cell of type s holds the index of a shared text: 1 is the header nom, 0 the long text.
        QByteArray manyCells = "<row><c t=\"s\"><v>1</v></c></row>";
        for (int r = 0; r < 300; ++r)
            manyCells += "<row><c t=\"s\"><v>0</v></c></row>";
        // The long text is stored once, at 16 MiB, below the limit of 64. The 300 cells that name
        // it stand for 300 x 16 = 4800 MiB, so the limit has to count the text for each cell that
        // uses it, not once per file.
        const QByteArray amplified = WorkbookFixture::handMadeWorkbook(
            manyCells, "<si><t>" + QByteArray(16 * 1024 * 1024, 'x') + "</t></si><si><t>nom</t></si>");
        QTest::newRow("one shared text that 300 cells name")
            << "eleves.xlsx" << true << amplified
            << "Erreur lors de la lecture : le texte des cellules dépasse 64 Mio une fois le classeur décompressé.";
    }

    void readingFailures()
    {
        QFETCH(QString, name);
        QFETCH(bool, withContent);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        showPage();
        // A good file comes first, so the checks below prove that a failed choice clears the rows,
        // the name and the button of the one before it.
        pick(QStringLiteral("bon.csv"), csvOfStudents(3));
        QCOMPARE(page->rows().size(), 3);
        // std::nullopt and an empty array take different paths in the page and give different
        // messages.
        pick(name, withContent ? std::optional<QByteArray>(content) : std::nullopt);
        QCOMPARE(page->errorText(), error);
        QVERIFY(page->errorLabel()->isVisible());
        QCOMPARE(page->errorLabel()->text(), error);
        QVERIFY(!page->fileName());
        QVERIFY(page->rows().isEmpty());
        QVERIFY(!page->importButton()->isVisible());
        QCOMPARE(page->fileNameLabel()->text(), QStringLiteral("Aucun fichier sélectionné"));
    }

    // A long cell shows its start in the preview; the row keeps it whole for the import.
    void longCellIsCutInThePreview()
    {
        // 200,001 characters, far beyond what the preview shows.
        const QString longName = QStringLiteral("N") + QString(200000, u'a');
        // The numbers in the cells are positions in the list of shared texts: 1, 2, 3 make the
        // header nom, postnom, prenom. The pupil's row is 0, 2, 3, so his postnom is the word
        // "postnom" itself, which the check on column 1 expects.
        const QByteArray book = WorkbookFixture::handMadeWorkbook(
            "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>"
            "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>",
            "<si><t>" + longName.toUtf8() + "</t></si><si><t>nom</t></si><si><t>postnom</t></si><si><t>prenom</t></si>");
        showPage();
        pick(QStringLiteral("eleves.xlsx"), book);
        QVERIFY(!page->errorText());
        QCOMPARE(page->rows().at(0).value(QStringLiteral("nom")), longName);
        const QString shown = cellText(page->previewTable(), 0, 0);
        // The preview keeps 300 characters and adds an ellipsis to show that something was cut.
        QCOMPARE(shown, longName.left(300) + QStringLiteral("…"));
        QCOMPARE(cellText(page->previewTable(), 0, 1), QStringLiteral("postnom"));
        importNow();
        QCOMPARE(page->result()->inseres, 1);
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT nom FROM dorvel_eleve")).first().textOr(QStringLiteral("nom")), longName);
    }

    // The rows a quote that never closes swallowed are not lost unnamed: the preview and the
    // summary say where the quote opened.
    void unclosedQuoteIsSaidWhereItOpened()
    {
        showPage();
        pick(QStringLiteral("eleves.csv"), QByteArray("nom;postnom;prenom\nA;B;C\nD;\"E;F\nG;H;I\nJ;K;L\n"));
        const QString said =
            QStringLiteral("Guillemet non fermé à partir de la ligne 3 : les lignes suivantes n'ont pas été lues.");
        QVERIFY(page->unclosedQuoteLabel()->isVisible());
        QCOMPARE(page->unclosedQuoteLabel()->text(), said);
        importNow();
        QCOMPARE(page->summary()->unclosedQuoteText(), said);
        // A file without such a quote must take the notice away again, or it would seem to speak
        // of the new file.
        pick(QStringLiteral("eleves.csv"), csvOfStudents(2));
        QVERIFY(!page->unclosedQuoteLabel()->isVisible());
    }

    // The extension is compared without regard to case. With fewer than five rows, the title gives
    // the number really shown, here 3.
    void capitalExtensionIsCsv()
    {
        showPage();
        pick(QStringLiteral("ELEVES.CSV"), csvOfStudents(3));
        QCOMPARE(page->previewTitle()->text(), QStringLiteral("Aperçu (3 première(s) ligne(s))"));
        QVERIFY(!page->errorText());
    }

    // Cancelling the dialog counts as a new choice of nothing: file, preview, result and summary
    // go away, and no error is shown.
    void cancellingClearsPreviewAndSummary()
    {
        showPage();
        pick(QStringLiteral("eleves.csv"), csvOfStudents(3));
        importNow();
        QVERIFY(page->summary());
        nextFile.reset();
        await(page->_choisirFichier());
        QVERIFY(!page->summary());
        QVERIFY(!page->result());
        QVERIFY(!page->finishButton()->isVisible());
        QVERIFY(!page->previewTable()->isVisible());
        QVERIFY(!page->errorText());
        QVERIFY(!page->fileName());
    }

    void storeFailureKeepsTheRows()
    {
        showPage();
        pick(QStringLiteral("eleves.csv"), csvOfStudents(3));
        // Dropped after the preview, so the choice succeeds and the failure comes from the import
        // itself when it writes the enrolments.
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_eleve_salle_annee"));
        importNow();
        QVERIFY(!page->result());
        QVERIFY(page->errorText()->startsWith(QStringLiteral("Erreur lors de l'importation : ")));
        // Longer than the prefix means that a cause follows it; its wording is left open.
        QVERIFY(page->errorText()->size() > QStringLiteral("Erreur lors de l'importation : ").size());
        QVERIFY(page->errorLabel()->isVisible());
        // The rows and the buttons stay usable, so the user can start the import again without
        // choosing the file again.
        QCOMPARE(page->rows().size(), 3);
        QVERIFY(page->importButton()->isEnabled());
        QVERIFY(page->backButton()->isEnabled());
    }

    // The disk fills in the middle of a long import (a real small file system, or the file-size
    // limit where mounting is not allowed): the message says so in French, without the
    // statement, and how far the import went; the rows stored before stay, and the way back
    // reloads the list.
    void fullDiskStopsTheImportAndSaysHowFar_data()
    {
        // The shared support code supplies the rows and with them the two columns fetched below,
        // realFileSystem and said.
        SmallFileSystem::addFullDiskRows();
    }

    void fullDiskStopsTheImportAndSaysHowFar()
    {
        QFETCH(bool, realFileSystem);
        QFETCH(QString, said);
        std::unique_ptr<SmallFileSystem> disk;
        if (realFileSystem) {
            // The small file system is put under the environment's folder, where the store lives,
            // before the page is shown.
            disk = SmallFileSystem::underTheStore(env->root(), 4 * 1024 * 1024);
            if (!disk->isMounted())
                QSKIP(qPrintable(disk->whyNotMounted()));
        }
        // Enough rows for the import to store some of them before the space runs out, which is the
        // case under test.
        constexpr int kRows = 5000;
        showPage();
        pick(QStringLiteral("eleves.csv"), csvOfStudents(kRows));
        // Empties SQLite's write-ahead log before space gets tight, so the limit is reached by
        // what the import writes and not by what was left in the log.
        StoreSql::query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        {
            // Declared inside the block so that the file-size limit ends with it: the queries and
            // the return below then run with normal limits.
            std::optional<FileSizeLimit> limit;
            if (disk)
                disk->fill(256 * 1024);
            else
                limit.emplace(256 * 1024);
            importNow();
        }
        if (disk)
            disk->makeRoom();
        const int stored = countOf(QStringLiteral("dorvel_eleve"));
        // Both ends matter: 0 would mean that nothing got in before the failure, 5000 that the
        // disk never filled.
        QVERIFY2(stored > 0 && stored < kRows, qPrintable(QString::number(stored)));
        // Equal counts show that no pupil was stored without an enrolment at the point where the
        // import stopped.
        QCOMPARE(countOf(QStringLiteral("dorvel_eleve_salle_annee")), stored);
        QVERIFY(!page->result());
        // arg() fills only the last text, as it binds before the +, so a percent sign in said is
        // left alone. The first arg() replaces both places of %1 with the stored count, the second
        // fills %2.
        QCOMPARE(page->errorText(),
                 QStringLiteral("Erreur lors de l'importation : ") + said
                     + QStringLiteral(" L'importation s'est arrêtée après %1 ligne(s) sur %2 : les %1 élève(s) déjà "
                                      "enregistré(s) le restent ; les lignes suivantes n'ont pas été importées.")
                           .arg(stored)
                           .arg(kRows));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !finished.isEmpty(); }));
        // There is no result after the failure, yet the flag is true, because some rows did reach
        // the store and the list has to show them.
        QCOMPARE(finished, QList<bool>{true});
        if (disk) {
            // Done here and not left to cleanup(): disk is a local and is gone when this method
            // ends, before cleanup() runs, while the page and the database still use files on it.
            page.reset();
            await(AppDatabase::instance().fermerEtRenommer());
        }
    }

    void contextCardAndBack()
    {
        // Without a room the card has no line for it, whereas an empty section keeps its line and
        // shows a dash.
        showPage(std::nullopt, std::nullopt, QString());
        QStringList labels;
        QStringList values;
        for (const StudentInfoLine* line : page->findChildren<StudentInfoLine*>()) {
            labels << line->label();
            values << line->shownValue();
        }
        QCOMPARE(labels, (QStringList{"Année scolaire", "Section", "Classe"}));
        QCOMPARE(values, (QStringList{"2025-2026", QStringLiteral("—"), "6e primaire"}));
        QCOMPARE(page->backButton()->toolTip(), QStringLiteral("Retour à la liste"));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // Nothing was imported yet, so this return goes through the plain callback. It only
        // counts, so the page stays alive and usable for the import below.
        QCOMPARE(closed, 1);

        // Without a room the students are enrolled without one.
        pick(QStringLiteral("eleves.csv"), csvOfStudents(2));
        importNow();
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve_salle_annee WHERE salle_uuid IS NULL"))
                     .first()
                     .integer("n"),
                 2);
    }

    // Picks a real file on disk, read by the picker itself.
    void pickFromDisk(const QString& path)
    {
        // The stub that supplies bytes is removed first, so the picker takes the path from the
        // second stub and opens the file itself. Callers clear that second stub with
        // setChooser({}), because cleanup() resets only the first. Qt Test does not run this slot
        // as a test, since it takes an argument.
        FilePicker::setFileChooser({});
        FilePicker::setChooser([path](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> { co_return path; });
    }

    // Comparing the written size with the given one catches a write cut short. The file is closed
    // when the local QFile goes out of scope.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // A file above the ceiling is refused before a byte of it is read.
    void fileAboveTheCeilingIsRefused()
    {
        const QString path = env->path(QStringLiteral("enorme.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file starts with valid rows, so the empty rows() below shows that none of them was
        // taken in.
        file.write(csvOfStudents(3));
        // Growing the file gives it the size without writing the data. One byte above the ceiling
        // is the smallest size to be refused, and it still rounds to 64,0 in the message.
        QVERIFY(file.resize(ImportElevesPage::tailleMaximale + 1));
        file.close();
        pickFromDisk(path);
        showPage();
        await(page->_choisirFichier());
        FilePicker::setChooser({});
        QCOMPARE(page->errorText(),
                 QStringLiteral("Le fichier est trop volumineux (64,0 Mo) : la taille maximale est de 64 Mo."));
        QVERIFY(page->rows().isEmpty());
        QVERIFY(!page->fileName());
    }

    // A large file is read and parsed beside the window: the event loop keeps turning all along.
    void largeFileIsReadBesideTheWindow()
    {
        const QString path = env->path(QStringLiteral("grand.csv"));
        QByteArray csv = "nom;postnom;prenom;sexe;telephone_1;adresse;nom_pere;nom_mere\n";
        const QByteArray line = "Kabongo;Mbuyi;Jean;M;0812345678;Avenue de la Paix 12, Lubumbashi;Pierre Kabongo;"
                                "Marie Ilunga\n";
        while (csv.size() < 30 * 1024 * 1024)
            csv += line;
        writeFile(path, csv);
        const qsizetype expected = (csv.size() - line.size()) / line.size() + 1;
        // Frees the 30 MiB copy, which is on disk by now, before the page loads its own.
        csv.clear();
        pickFromDisk(path);
        showPage();
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticks;
        ticks.setInterval(5);
        // The timer fires only when the event loop turns, so the largest gap between two ticks is
        // the longest pause the window suffered: ticks at 5, 10 and 200 ms give 190.
        connect(&ticks, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticks.start();
        await(page->_choisirFichier());
        const qint64 total = clock.elapsed();
        ticks.stop();
        FilePicker::setChooser({});
        QCOMPARE(page->rows().size(), expected);
        QCOMPARE(page->preview().size(), 5);
        // The last field of the last row shows that the file was parsed to its end.
        QCOMPARE(page->rows()[expected - 1].value("nom_mere"), QStringLiteral("Marie Ilunga"));
        // The pause is measured against the total time and not against a fixed number of
        // milliseconds, so the check does not depend on the speed of the machine.
        QVERIFY2(longest * 2 < total, qPrintable(QStringLiteral("longest pause %1 ms of %2 ms").arg(longest).arg(total)));
    }

    // Thousands of columns: every one is in the preview, and building it does not hang.
    void wideFileKeepsEveryColumn()
    {
        showPage();
        pick(QStringLiteral("large.csv"), wideCsv(200));
        QCOMPARE(page->rows().size(), 200);
        // 3 names + 20,000 unread columns = 20,003, so the last index is 20002.
        QCOMPARE(page->previewTable()->model()->columnCount(), 20003);
        QCOMPARE(page->previewTable()->model()->rowCount(), 5);
        QCOMPARE(cellText(page->previewTable(), 4, 20002), QStringLiteral("v19999"));
        QCOMPARE(page->ignoredColumns().size(), 20000);
        // The label names ten columns and counts the rest: 20,000 - 10 = 19,990.
        QVERIFY(page->ignoredColumnsLabel()->text().endsWith(QStringLiteral(" et 19990 autre(s).")));
    }

    // Far along a wide header, a column the import leaves out is marked as one near its start,
    // a known one after it is not, and every mark shares one drawn cross.
    void widePreviewMarksColumnsAnywhere()
    {
        showPage();
        // The known column sexe comes after the unread ones, at 20003, so the marking cannot
        // simply run on to the end of the header.
        pick(QStringLiteral("large.csv"), wideCsv(2, "sexe", "F"));
        const QTableView* table = page->previewTable();
        QCOMPARE(table->model()->columnCount(), 20004);
        QCOMPARE(headerText(table, 20002), QStringLiteral("colonne_19999"));
        QVERIFY(headerFont(table, 20002).strikeOut());
        QVERIFY(headerFont(table, 20002).italic());
        QVERIFY(!headerIcon(table, 20002).isNull());
        // Equal cache keys mean that both columns hold the same icon, not two drawn alike; with
        // 20,000 columns, one cross for each would cost time and memory.
        QCOMPARE(headerIcon(table, 20002).cacheKey(), headerIcon(table, 3).cacheKey());
        QCOMPARE(table->model()->headerData(20002, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Colonne inconnue du format : elle ne sera pas importée."));
        // The muted colour applies to the header and to the cells below it, so the whole column
        // reads as left out.
        const QColor muted = Theme::colors().onSurfaceVariant;
        QCOMPARE(table->model()->headerData(20002, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color(), muted);
        QCOMPARE(table->model()->index(1, 20002).data(Qt::ForegroundRole).value<QBrush>().color(), muted);
        QCOMPARE(cellText(table, 1, 20002), QStringLiteral("v19999"));
        QCOMPARE(headerText(table, 20003), QStringLiteral("sexe"));
        QVERIFY(!headerFont(table, 20003).strikeOut());
        QVERIFY(headerIcon(table, 20003).isNull());
        // For a known column the model answers with nothing for tooltip and colour, which leaves
        // the view's default look.
        QVERIFY(!table->model()->headerData(20003, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!table->model()->index(1, 20003).data(Qt::ForegroundRole).isValid());
        QCOMPARE(cellText(table, 1, 20003), QStringLiteral("F"));
        QCOMPARE(page->preview().at(1).value(QStringLiteral("colonne_19999")), QStringLiteral("v19999"));
        QCOMPARE(table->horizontalHeader()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }

    // The cut is at 300 UTF-16 units, not bytes. An é is one unit, so 300 of them fit and 301 do
    // not; the emoji takes two, so 150 fill the room.
    void previewCutsLongCellsAtWholeCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        const QString e = QStringLiteral("é");
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("300 two-byte characters") << e.repeated(300) << e.repeated(300);
        QTest::newRow("301 two-byte characters") << e.repeated(301) << e.repeated(300) + QStringLiteral("…");
        QTest::newRow("4000 two-byte characters") << e.repeated(4000) << e.repeated(300) + QStringLiteral("…");
        QTest::newRow("400 four-byte characters") << smile.repeated(400) << smile.repeated(150) + QStringLiteral("…");
        // The letter and 149 emoji make 1 + 298 = 299 units. The next emoji would take units 300
        // and 301, so it is left out whole instead of being split in half.
        QTest::newRow("a four-byte character across the cut")
            << QStringLiteral("a") + smile.repeated(400) << QStringLiteral("a") + smile.repeated(149) + QStringLiteral("…");
    }

    // Only the start of a long value is decoded for the preview: the cut still falls between
    // whole characters, and the import takes the value whole.
    void previewCutsLongCellsAtWholeCharacters()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        showPage();
        pick(QStringLiteral("eleves.csv"), "nom;postnom;prenom\n" + value.toUtf8() + ";Mbuyi;Jean\n");
        QCOMPARE(cellText(page->previewTable(), 0, 0), shown);
        // The row kept for the import has the full value, whatever the preview shows.
        QCOMPARE(page->rows().at(0).value(QStringLiteral("nom")), value);
    }

    // At 700 px the preview scrolls sideways inside the page, never the page itself, and its
    // last column comes whole into view.
    void narrowPreviewReachesItsLastColumn()
    {
        showPage(kSalle, QStringLiteral("Salle A"), QStringLiteral("Primaire"), 700);
        // The header is made from the page's own list of supported columns, so the preview is as
        // wide as a complete file makes it.
        QByteArray csv = ImportElevesPage::colonnesPrisesEnCharge().join(u';').toUtf8() + '\n';
        for (int r = 0; r < 3; ++r)
            csv += "Kasongo;Mbuyi;Jean;M;2/3/2012;Lubumbashi;Pierre Kasongo;Marie Ilunga;;Avenue de la Paix 12;"
                   "0812345678;0998765432;tuteur@exemple.cd;EPST-0042;1;10;1/9/2025\n";
        pick(QStringLiteral("eleves.csv"), csv);
        // Gives the layout time to settle: sizes and scroll ranges read before that would be those
        // of an unfinished page.
        runFor(50);
        QTableView* table = page->previewTable();
        auto* outer = page->findChild<QScrollArea*>();
        // A maximum of 0 means that the page itself has nothing to scroll sideways.
        QCOMPARE(outer->horizontalScrollBar()->maximum(), 0);
        QVERIFY(table->mapTo(page.get(), QPoint(table->width(), 0)).x() <= page->width());
        QScrollBar* bar = table->horizontalScrollBar();
        bar->setValue(bar->maximum());
        const int last = table->model()->columnCount() - 1;
        // With the bar at its end, a left edge not below 0 and a right edge inside the viewport
        // mean that the last column is seen whole.
        QVERIFY(table->columnViewportPosition(last) >= 0);
        QVERIFY(table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width());
    }

    // A column the import does not read is marked in the preview and named in the summary.
    void unknownColumnIsMarkedAndNamed()
    {
        showPage();
        // The two names differ by one letter: lieux_naissance is the column the import knows,
        // lieu_naissance is not. Only the second may be marked.
        pick(QStringLiteral("eleves.csv"),
             QByteArray("nom;postnom;prenom;lieux_naissance;lieu_naissance\nKasongo;Mbuyi;Jean;Kolwezi;Likasi\n"));
        QCOMPARE(page->ignoredColumns(), QStringList{"lieu_naissance"});
        QCOMPARE(headerText(page->previewTable(), 4), QStringLiteral("lieu_naissance"));
        QVERIFY(headerFont(page->previewTable(), 4).strikeOut());
        QVERIFY(!headerIcon(page->previewTable(), 4).isNull());
        QVERIFY(!headerFont(page->previewTable(), 3).strikeOut());
        QVERIFY(headerIcon(page->previewTable(), 3).isNull());
        // The cross stands right before the name it marks, also in the last column, which takes
        // the width left over.
        QHeaderView* bar = page->previewTable()->horizontalHeader();
        // The section must be much wider than its name, or a cross drawn at the wrong end of it
        // would still pass the distance check below.
        QVERIFY(bar->sectionSize(4) > 300);
        const QImage drawn = bar->grab(QRect(bar->sectionViewportPosition(4), 0, bar->sectionSize(4), bar->height())).toImage();
        int crossEnd = -1;
        // Finds the rightmost clearly red pixel, one whose red exceeds both green and blue by more
        // than 80. If none is found, crossEnd stays at -1 and the check below fails.
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.red() > pixel.green() + 80 && pixel.red() > pixel.blue() + 80)
                    crossEnd = x;
            }
        int textStart = drawn.width();
        // Looks for the first dark, nearly grey pixel after the cross, starting two pixels on to
        // pass its soft edge. If there is none, textStart stays at the full width and the gap is
        // too large to pass.
        for (int x = crossEnd + 2; x < drawn.width() && textStart == drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.lightness() < 200 && qAbs(pixel.red() - pixel.blue()) < 40)
                    textStart = x;
            }
        QVERIFY(crossEnd >= 0);
        QVERIFY2(textStart - crossEnd <= 10, qPrintable(QStringLiteral("%1 %2").arg(crossEnd).arg(textStart)));
        QVERIFY(page->ignoredColumnsLabel()->isVisible());
        QCOMPARE(page->ignoredColumnsLabel()->text(), QStringLiteral("Colonnes non importées (marquées d’une croix) : lieu_naissance."));
        importNow();
        QCOMPARE(page->summary()->ignoredColumnsText(), QStringLiteral("Colonnes ignorées : lieu_naissance"));
        // The known column was stored with its own value, Kolwezi, and not with Likasi from the
        // column of the similar name.
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT lieux_naissance FROM dorvel_eleve")).first().textOr("lieux_naissance"),
                 QStringLiteral("Kolwezi"));

        // Every column known: nothing is said.
        pick(QStringLiteral("eleves.csv"), csvOfStudents(2));
        QVERIFY(page->ignoredColumns().isEmpty());
        QVERIFY(!page->ignoredColumnsLabel()->isVisible());
    }

    // One zone lies behind UTC and the other ahead of it. A date turned into local time on the way
    // would slip to the day before or after in one of them.
    void workbookDatesUnderTimeZones_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
        QTest::newRow("Lubumbashi") << QByteArray("Africa/Lubumbashi");
    }

    void workbookDatesUnderTimeZones()
    {
        QFETCH(QByteArray, zone);
        // Empty when the variable was not set, which setTimeZone() takes as the order to remove it
        // again.
        const QByteArray previous = qgetenv("TZ");
        setTimeZone(zone);
        const QByteArray book = WorkbookFixture::write([](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            lxw_format* date = workbook_add_format(workbook);
            // A workbook stores a date as a plain number; the cell's date format is what tells the
            // reader to take it as a day.
            format_set_num_format(date, "dd/mm/yyyy");
            // Capitals and the space are deliberate variations: "Date Naissance" must still be
            // found as date_naissance, as the preview check below shows.
            const char* header[] = {"Nom", "Postnom", "Prenom", "Date Naissance", "date_inscription", "telephone_1"};
            for (int c = 0; c < 6; ++c)
                worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
            worksheet_write_string(sheet, 1, 0, "Mwamba", nullptr);
            worksheet_write_string(sheet, 1, 1, "Kalenga", nullptr);
            worksheet_write_string(sheet, 1, 2, "Grace", nullptr);
            lxw_datetime birth{2011, 1, 1, 0, 0, 0};
            worksheet_write_datetime(sheet, 1, 3, &birth, date);
            lxw_datetime enrolled{2025, 9, 1, 0, 0, 0};
            worksheet_write_datetime(sheet, 1, 4, &enrolled, date);
            // Written as a number, not as text; the store must hold its plain digits, with neither
            // decimals nor an exponent.
            worksheet_write_number(sheet, 1, 5, 990001122, nullptr);
        });
        showPage();
        pick(QStringLiteral("eleves.xlsx"), book);
        // The preview row holds the full moment at midnight UTC; only the stored value is
        // shortened to the day.
        QCOMPARE(page->preview().first().value("date_naissance"), QStringLiteral("2011-01-01T00:00:00.000Z"));
        importNow();
        setTimeZone(previous);
        QCOMPARE(page->result()->inseres, 1);
        const SqlRow stored = StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve")).first();
        QCOMPARE(stored.textOr("date_naissance"), QStringLiteral("2011-01-01"));
        QCOMPARE(stored.textOr("date_inscription"), QStringLiteral("2025-09-01"));
        QCOMPARE(stored.textOr("telephone_1"), QStringLiteral("990001122"));
    }

    // The same list in three forms, checked against one set of expectations, so the path through a
    // workbook and the one through CSV must agree.
    void spreadsheetDatesAreReadOrNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("typed CSV") << QStringLiteral("saisie.csv");
        QTest::newRow("workbook saved by LibreOffice") << QStringLiteral("libreoffice.xlsx");
        QTest::newRow("CSV saved by LibreOffice") << QStringLiteral("libreoffice.csv");
    }

    // Lists typed and saved by a real spreadsheet program (see fixtures/dates_naissance), chosen
    // and imported through the screen: every date written in a form the import reads is stored
    // as yyyy-MM-dd, two-digit years against the application's clock, and every birth date that
    // is no date is named in the summary with its pupil; an empty one is not.
    void spreadsheetDatesAreReadOrNamed()
    {
        QFETCH(QString, file);
        const QString path = QStringLiteral(DORVEL_STUDENT_FIXTURES "/dates_naissance/") + file;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // Set before the file is read, so that the century given to a two-digit year does not
        // change as real years go by.
        env->fixClock(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
        const QString sept1 = QStringLiteral("2024-09-01");
        const QString sept2 = QStringLiteral("2024-09-02");
        const QString sept3 = QStringLiteral("2024-09-03");
        // Pupil: birth date, enrolment date; empty where none is stored.
        const QMap<QString, QStringList> expected{
            {"Kabongo Mutombo Jean", {"2010-03-12", sept1}},   {"Mbuyi Kalala Grâce", {"2012-11-05", sept2}},
            {"Ilunga Kasongo Esther", {"2015-04-07", sept2}},  {"Ngoy Kabeya Pierre", {"1998-09-21", sept3}},
            {"Mwamba Kalenga Élodie", {"2011-02-03", sept2}},  {"Kasongo Mbuyi Joseph", {"2013-06-14", sept3}},
            {"Tshibangu Ilunga Marie", {"2014-10-09", sept2}}, {"Banza Ngoie Paul", {"2009-12-01", sept2}},
            {"Kalenga Mwenze Ruth", {"2012-05-08", sept2}},    {"Mukendi Tshilombo David", {"2010-12-25", sept2}},
            {"Ngalula Kabamba Sarah", {"2011-07-19", sept2}},  {"Kyungu Mpanga Samuel", {"2013-02-08", sept2}},
            {"Mujinga Kapinga Rachel", {"2012-04-03", sept2}}, {"Kazadi Kitenge Daniel", {"2010-11-30", ""}},
            {"Umba Mulumba Léa", {"2014-01-06", sept1}},       {"Kahilu Kibwe Moïse", {"2011-03-15", sept1}},
            {"Lenge Mukuna Judith", {"2012-08-20", sept1}},    {"Mbayo Kasongo Isaac", {"2013-05-09", sept1}},
            {"Nawej Tshisola Anne", {"2012-02-29", sept1}},    {"Kapend Yav Thomas", {"", sept1}},
            {"Mutombo Kabongo Suzanne", {"", sept1}},          {"Kilolo Banza Hélène", {"", sept1}},
            {"Kasongo Ngoy Lydia", {"", sept1}},               {"Mwenze Kalala Simon", {"", sept1}},
            {"Tshibola Mbuyi Naomi", {"", sept1}},             {"Kayembe Mulamba Luc", {"", sept1}},
            {"Mbombo Kanku Eve", {"", sept1}}};
        // Seven of the eight pupils stored without a birth date are named: impossible days or
        // months such as 29 February 2013 or month 13, and plain words. Mbombo Kanku Eve is the
        // eighth, whose cell was empty. Kazadi Kitenge Daniel lacks only an enrolment date, which
        // this list does not cover.
        const QStringList named{"Kapend Yav Thomas : « 31/02/2015 »",       "Mutombo Kabongo Suzanne : « 29/02/2013 »",
                                "Kilolo Banza Hélène : « 31.04.2011 »",     "Kasongo Ngoy Lydia : « 2012/13/05 »",
                                "Mwenze Kalala Simon : « 00/06/2010 »",     "Tshibola Mbuyi Naomi : « inconnue »",
                                "Kayembe Mulamba Luc : « vers 2011 »"};

        pickFromDisk(path);
        showPage();
        await(page->_choisirFichier());
        FilePicker::setChooser({});
        QVERIFY2(!page->errorText(), qPrintable(page->errorText().value_or(QString())));
        importNow();
        QCOMPARE(page->result()->inseres, 27);
        QCOMPARE(page->result()->doublons, 0);
        QCOMPARE(page->result()->manquants, 1);

        QMap<QString, QStringList> stored;
        for (const SqlRow& eleve : StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve")))
            stored.insert(eleve.textOr("nom") + u' ' + eleve.textOr("postnom") + u' ' + eleve.textOr("prenom"),
                          {eleve.textOr("date_naissance"), eleve.textOr("date_inscription")});
        // Compares pupil by pupil so that a failure names the one that differs. The keys are
        // compared afterwards to catch a pupil who was stored but not expected.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(stored.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + stored.value(it.key()).join(u',')));
        QCOMPARE(stored.keys(), expected.keys());

        const ImportElevesResume* summary = page->summary();
        QCOMPARE(summary->lineLabels(), (QStringList{"Insérés avec succès", "Ignorés (champs manquants)",
                                                     "Dates de naissance non reconnues", "Total lignes traitées"}));
        // 27 inserted + 1 with a missing name = 28. The 7 unreadable dates are not added, for
        // those pupils were inserted and are already counted.
        QCOMPARE(summary->total(), 28);
        QCOMPARE(shownCount(summary, QStringLiteral("Dates de naissance non reconnues")), QStringLiteral("7"));
        QVERIFY(summary->unreadableDatesList()->isVisible());
        QCOMPARE(linesOf(summary->unreadableDatesList()), named);
    }

    // Thousands of unreadable dates across the import's batches: the summary names every one,
    // in file order, in a list that keeps the card's height.
    void thousandsOfUnreadableDatesAreNamed()
    {
        constexpr int kRows = 2000;
        QByteArray csv = "nom;postnom;prenom;date_naissance\n";
        // The word "le" in front makes each date unreadable, and i % 28 + 1 varies the number. The
        // last row is 1999: 1999 % 28 = 11, so it reads "le 12", as checked below.
        for (int i = 0; i < kRows; ++i)
            csv += "Nom" + QByteArray::number(i) + ";Postnom;Prenom;le " + QByteArray::number(i % 28 + 1) + "\n";
        showPage();
        pick(QStringLiteral("eleves.csv"), csv);
        importNow();
        // An unreadable birth date does not cost the pupil his place: all 2,000 are inserted.
        QCOMPARE(page->result()->inseres, kRows);
        QCOMPARE(shownCount(page->summary(), QStringLiteral("Dates de naissance non reconnues")), QString::number(kRows));
        const QStringList lines = linesOf(page->summary()->unreadableDatesList());
        QCOMPARE(lines.size(), kRows);
        QCOMPARE(lines.last(), QStringLiteral("Nom1999 Postnom Prenom : « le 12 »"));
        // The list scrolls inside its own height; 2,000 lines laid out in full would be far taller
        // than 400 pixels.
        QVERIFY(page->summary()->unreadableDatesList()->height() < 400);
    }

    // With DORVEL_SCREENSHOTS set to a folder, the screen is saved there, narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"700 px", 700}, {"wide", 1200}});
    }

    void screenshots()
    {
        // Declares folder, or skips the test when no folder was given, so an ordinary run writes
        // no pictures.
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        MyApp::configureToolkit();
        QFETCH(int, width);
        showPage(kSalle, QStringLiteral("Salle A"), QStringLiteral("Primaire"), width);
        // Taller than the 900 pixels of showPage(), so that more of the page fits in one picture.
        page->resize(width, 1400);
        runFor(100);
        page->grab().save(QStringLiteral("%1/import_eleves_%2_vide.png").arg(folder).arg(width));
        // Stores two pupils first, so that the next file holds two duplicates, six new pupils and
        // one row without a postnom: its summary then shows every kind of line for 9 rows.
        pick(QStringLiteral("liste_des_eleves_de_la_classe_de_sixieme_primaire_2025.csv"), csvOfStudents(2));
        importNow();
        QByteArray csv = csvOfStudents(8);
        csv += "Sans;;Prenom;M;0\n";
        pick(QStringLiteral("liste_des_eleves_de_la_classe_de_sixieme_primaire_2025.csv"), csv);
        runFor(100);
        page->grab().save(QStringLiteral("%1/import_eleves_%2_apercu.png").arg(folder).arg(width));
        importNow();
        runFor(100);
        page->grab().save(QStringLiteral("%1/import_eleves_%2_resume.png").arg(folder).arg(width));
        pickFromDisk(QStringLiteral(DORVEL_STUDENT_FIXTURES "/dates_naissance/saisie.csv"));
        await(page->_choisirFichier());
        FilePicker::setChooser({});
        importNow();
        runFor(100);
        auto* scroll = page->findChild<QScrollArea*>();
        // The summary may lie below the visible part of the page, so it is scrolled into view, and
        // the page gets a moment to repaint before it is saved.
        scroll->ensureWidgetVisible(page->summary());
        runFor(50);
        page->grab().save(QStringLiteral("%1/import_eleves_%2_dates.png").arg(folder).arg(width));
        // pickFromDisk() removed the stub that pick() depends on, so it has to be put back first.
        usePicker();
        pick(QStringLiteral("eleves.xlsx"), QByteArray("pas un classeur"));
        runFor(100);
        page->grab().save(QStringLiteral("%1/import_eleves_%2_erreur.png").arg(folder).arg(width));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImportElevesPage)
#include "test_import_eleves_page.moc"
