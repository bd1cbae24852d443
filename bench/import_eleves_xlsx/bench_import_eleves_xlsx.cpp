// Times the student workbook reader on a 10,000-row xlsx written by libxlsxwriter against a
// bare pass over the same file (unzipping the sheet and the shared strings, then reading every
// XML element without interpreting any), and the import through the screen (pick, read,
// import) against the reader and the store's import called directly.

#include "common/best_of_rounds.h"
#include "common/stopwatch.h"
#include "pages/student/import_eleves_page.h"
#include "pages/student/student_file_reader.h"
#include "platform/core/xlsx_reader.h"
#include "platform/core/zip_archive.h"
#include "platform/ui/file_picker.h"
#include "store/app_database.h"
#include "support/store_sql.h"
#include "support/test_environment.h"
#include "support/workbook_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Also the count each timed pass must come back with: a pass that returns any other number of rows
// throws instead of giving a time.
constexpr int kRows = 10000;
constexpr int kRounds = 3;

// The position of a name here is its column in the sheet, so the numbers passed for each row below
// follow this order. The count, 17, is written out again in the header loop and in the bare pass's
// check: a name added here has to be added there and in the row loop.
const char* const kHeader[] = {"nom", "postnom", "prenom", "sexe", "date_naissance", "lieux_naissance", "nom_pere",
                               "nom_mere", "nom_tuteur", "adresse", "telephone_1", "telephone_2", "email_tuteur",
                               "matricule_epst", "province_origine_id", "territoire_origine_id", "date_inscription"};

QByteArray studentWorkbook()
{
    return WorkbookFixture::write([](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Élèves");
        lxw_format* date = workbook_add_format(workbook);
        format_set_num_format(date, "dd/mm/yyyy");
        for (int c = 0; c < 17; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
        // Row 0 holds the header, so i is both the sheet row and the seed of the values, from 1 to
        // 10,000.
        for (int i = 1; i <= kRows; ++i) {
            const auto text = [&](int column, const QString& value) {
                worksheet_write_string(sheet, lxw_row_t(i), lxw_col_t(column), value.toUtf8().constData(), nullptr);
            };
            text(0, QStringLiteral("Nom%1").arg(i));
            // The remainders make these values repeat, 97 postnoms and 89 prenoms over the whole
            // sheet, while the names in column 0 all differ: the shared strings hold both reused
            // and single-use entries.
            text(1, QStringLiteral("Postnom%1").arg(i % 97));
            text(2, QStringLiteral("Prénom%1").arg(i % 89));
            text(3, i % 2 ? QStringLiteral("F") : QStringLiteral("M"));
            // Days stop at 28 so that the date exists in every month. Row 10,000 gives 2008 + 0,
            // month 1 + 4 and day 1 + 4: 5 May 2008.
            lxw_datetime birth{2008 + i % 8, 1 + i % 12, 1 + i % 28, 0, 0, 0};
            worksheet_write_datetime(sheet, lxw_row_t(i), 4, &birth, date);
            text(5, QStringLiteral("Lubumbashi"));
            text(6, QStringLiteral("Père %1").arg(i));
            text(7, QStringLiteral("Mère %1").arg(i));
            text(8, QStringLiteral("Tuteur %1").arg(i % 500));
            text(9, QStringLiteral("Avenue %1, Kampemba").arg(i % 300));
            // Written as a number where the second telephone is text, so the reader meets both
            // kinds of cell: row 1 holds 990000001 here and "+243 81 0000001" in the next column.
            worksheet_write_number(sheet, lxw_row_t(i), 10, 990000000 + i, nullptr);
            text(11, QStringLiteral("+243 81 %1").arg(i, 7, 10, QLatin1Char('0')));
            text(12, QStringLiteral("tuteur%1@example.org").arg(i));
            text(13, QStringLiteral("EPST-%1").arg(i, 6, 10, QLatin1Char('0')));
            worksheet_write_number(sheet, lxw_row_t(i), 14, 1 + i % 26, nullptr);
            worksheet_write_number(sheet, lxw_row_t(i), 15, 100 + i % 145, nullptr);
            lxw_datetime enrolled{2025, 9, 1 + i % 20, 0, 0, 0};
            worksheet_write_datetime(sheet, lxw_row_t(i), 16, &enrolled, date);
        }
    });
}

// Every token of the part, nothing interpreted.
qint64 bareXmlPass(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    qint64 elements = 0;
    // The loop also ends on malformed or truncated XML, since atEnd() turns true on an error; the
    // check after it tells that case from a complete read.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    if (xml.hasError())
        throw std::runtime_error("bare pass: broken XML");
    return elements;
}

double barePass(const QByteArray& book)
{
    const Stopwatch timer;
    const std::unique_ptr<ZipArchive> zip = ZipArchive::open(book);
    // Text cells hold just an index into the shared strings, so both parts are needed to go over
    // the same content as the reader does.
    const qint64 elements = bareXmlPass(zip->read(QStringLiteral("xl/sharedStrings.xml"), XlsxReader::maxPartSize))
                            + bareXmlPass(zip->read(QStringLiteral("xl/worksheets/sheet1.xml"), XlsxReader::maxPartSize));
    const double ms = timer.elapsedMs();
    // Checked once the time is taken. The header and 10,000 rows of 17 cells make 170,017 cell
    // elements in the sheet alone, so a total under 170,000 means that part of the workbook was
    // not read.
    if (elements < kRows * 17)
        throw std::runtime_error("bare pass: too few elements");
    return ms;
}

double readerPass(const QByteArray& book)
{
    const Stopwatch timer;
    const StudentFileReader::Contenu contenu = StudentFileReader::parseExcel(book);
    const double ms = timer.elapsedMs();
    // The header must not be counted among the lines, or this would see 10,001.
    if (contenu.lignes.size() != kRows)
        throw std::runtime_error("reader: rows read: " + std::to_string(contenu.lignes.size()));
    return ms;
}

// Both import passes call this before starting their timer, so each round fills emptied tables and
// the deletion stays out of the time.
void clearStudents()
{
    StoreSql::execute(QStringLiteral("DELETE FROM dorvel_eleve"));
    StoreSql::execute(QStringLiteral("DELETE FROM dorvel_eleve_salle_annee"));
}

// Takes the lines by value and moves them on, so a caller that gives up its own spares a copy of
// 10,000 rows inside the timed part.
AppDatabase::ImportElevesDemande demande(ImportLignes lignes)
{
    return {.anneeScolaireUuid = QStringLiteral("y-1"), .classeUuid = QStringLiteral("c-1"),
            .ecoleUuid = QStringLiteral("e-1"), .lignes = std::move(lignes), .salleUuid = QStringLiteral("r-1")};
}

// The baseline for the screen: the same reading and the same store import, awaited one after the
// other with no page between them.
double readThenStoreImport(const QByteArray& book)
{
    clearStudents();
    const Stopwatch timer;
    StudentFileReader::Contenu contenu = StudentFileReader::parseExcel(book);
    const ImportElevesResult result = await(AppDatabase::instance().importEleves(demande(std::move(contenu.lignes))));
    const double ms = timer.elapsedMs();
    if (result.inseres != kRows)
        throw std::runtime_error("store import: rows imported: " + std::to_string(result.inseres));
    return ms;
}

double throughTheScreen(const QByteArray& book)
{
    clearStudents();
    // Hands over the bytes already in memory, so neither a dialog nor a disk read enters the time;
    // nothing is written at the path given here.
    FilePicker::setFileChooser([book](QWidget*, FilePicker::Request) -> QCoro::Task<std::optional<FilePicker::PickedFile>> {
        co_return FilePicker::PickedFile{QStringLiteral("eleves.xlsx"), QStringLiteral("/tmp/eleves.xlsx"), book};
    });
    // The same school, year, class and room identifiers as in demande(), so that both passes
    // import into the same place.
    ImportElevesPage page(QStringLiteral("e-1"), QStringLiteral("y-1"), QStringLiteral("c-1"), QStringLiteral("r-1"),
                          QStringLiteral("2025-2026"), QStringLiteral("Secondaire"), QStringLiteral("1re"),
                          QStringLiteral("A"), true, [] {}, [](bool) -> QCoro::Task<> { co_return; });
    page.resize(1000, 900);
    page.show();
    // Started once the page is built and shown: what is timed is the picking with its reading,
    // then the import, which needs the rows the first step leaves in the page.
    const Stopwatch timer;
    await(page._choisirFichier());
    await(page._importer());
    const double ms = timer.elapsedMs();
    // The result is absent when the import did not finish, hence the test before it is read; the
    // page's own error text then explains the failure.
    if (!page.result() || page.result()->inseres != kRows)
        throw std::runtime_error("screen import: " + page.errorText().value_or(QStringLiteral("no result")).toStdString());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    // Built once, outside the rounds: generating the workbook is not timed, and all passes read
    // the same bytes.
    const QByteArray book = studentWorkbook();
    std::printf("workbook: %.1f KiB\n", book.size() / 1024.0);

    BestOfRounds reading(kRows, kRounds);
    if (!reading.run([&] { return readerPass(book); }, [&] { return barePass(book); }))
        return 1;
    reading.print("student workbook reader:             ", "bare unzip and XML pass:             ", 2.0);

    BestOfRounds importing(kRows, kRounds);
    // The measured pass comes first and its baseline second, the order of the two labels printed
    // below.
    if (!importing.run([&] { return throughTheScreen(book); }, [&] { return readThenStoreImport(book); }))
        return 1;
    importing.print("pick, read and import on the screen: ", "reader, then the store's import:     ", 1.1);
    return 0;
}
