/*
 * Checks how student lists are read from CSV bytes and from Excel workbooks into one shape:
 * normalised column names and rows keyed by them. Most cases feed small byte strings to parseCsv
 * and look at the separator, quoting, encoding and blank rows; the workbook cases build a sheet in
 * memory and pass it to parseExcel. The column name and file extension helpers are tested
 * directly.
 */
#include "pages/student/student_file_reader.h"
#include "platform/core/xlsx_reader.h"
#include "support/workbook_fixture.h"

#include <QTest>

// Lets an optional line number travel through the QVariant-based test data columns; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

namespace {

using Ligne = StudentFileReader::Ligne;

// Keeps only the rows, for the tests that do not look at the columns or at the unclosed quote.
QList<Ligne> csvRows(const QByteArray& bytes)
{
    return StudentFileReader::parseCsv(bytes).lignes.mid(0);
}

} // namespace

class TestStudentFileReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerNames_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("name");
        // Blanks at the ends are dropped, capitals are lowered and an inner blank becomes an
        // underscore.
        QTest::newRow("blanks around") << "  Date Naissance\t" << "date_naissance";
        // Blanks are replaced one by one and not merged, so two of them give two underscores and a
        // different column name.
        QTest::newRow("two blanks between") << "Date  Naissance" << "date__naissance";
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFnom") << "nom";
        QTest::newRow("no-break space at the end") << QStringLiteral("Postnom\u00A0") << "postnom";
        // Accents are not folded, so "prénom" and "prenom" stay two different columns.
        QTest::newRow("accent kept") << QStringLiteral("Prénom") << QStringLiteral("prénom");
        QTest::newRow("carriage return") << "telephone_1\r" << "telephone_1";
    }

    void headerNames()
    {
        QFETCH(QString, cell);
        QFETCH(QString, name);
        QCOMPARE(StudentFileReader::columnName(cell), name);
    }

    void separatorOfTheFirstLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("nom");
        // One semicolon in the first line is enough to make it the separator; the comma is then
        // plain text, and the first field of the next line is "A,1".
        QTest::newRow("semicolon beats comma") << QByteArray("nom;x,postnom\nA,1;B\n") << QStringList{"A,1"};
        // With no semicolon in the header the comma separates, and a semicolon found later in the
        // data does not change that.
        QTest::newRow("commas only") << QByteArray("nom,postnom\nA;1,B\n") << QStringList{"A;1"};
    }

    void separatorOfTheFirstLine()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, nom);
        QStringList read;
        for (const Ligne& row : csvRows(csv))
            read << row.value("nom");
        QCOMPARE(read, nom);
    }

    void csvRecords()
    {
        // After the header come a normal row with a quoted separator, an empty line, a line of
        // separators only, a row with a single field, and a row with doubled quotes, a quoted line
        // feed and one field too many. The two lines without content are dropped, which leaves
        // three rows.
        const QByteArray csv = "Nom ; Postnom;Prenom;telephone_1;adresse\r\n"
                               "Kasongo;Mbuyi;Jean;+243812345678;\"Av. 12; Gombe\"\r\n"
                               "\r\n"
                               ";;;;\r\n"
                               "Lukusa\r\n"
                               "\"Ngoy \"\"Junior\"\"\";\"Ilunga\nWa\";Paul;0812345678;x;surplus\r\n";
        const StudentFileReader::Contenu read = StudentFileReader::parseCsv(csv);
        QCOMPARE(read.colonnes, (QStringList{"nom", "postnom", "prenom", "telephone_1", "adresse"}));
        QCOMPARE(read.lignes.size(), 3);
        QCOMPARE(read.lignes[0], (Ligne{{"nom", "Kasongo"}, {"postnom", "Mbuyi"}, {"prenom", "Jean"},
                                        {"telephone_1", "+243812345678"}, {"adresse", "Av. 12; Gombe"}}));
        // Missing fields are filled with empty text, so a short row still has every column as a
        // key.
        QCOMPARE(read.lignes[1], (Ligne{{"nom", "Lukusa"}, {"postnom", ""}, {"prenom", ""}, {"telephone_1", ""}, {"adresse", ""}}));
        QCOMPARE(read.lignes[2].value("nom"), QStringLiteral("Ngoy \"Junior\""));
        QCOMPARE(read.lignes[2].value("postnom"), QStringLiteral("Ilunga\nWa"));
        QCOMPARE(read.lignes[2].value("telephone_1"), QStringLiteral("0812345678"));
        // The sixth field, "surplus", has no column and is dropped.
        QCOMPARE(read.lignes[2].size(), 5);
    }

    void faultyQuotingReadAsText()
    {
        // Three faults in one row: a quote in the middle of a field stays as text, text after a
        // closing quote is appended to the field, and a quote left open runs to the end of the
        // input, whose final line feed is not kept in the value.
        const QList<Ligne> rows = csvRows("nom;postnom;prenom\nA\"b;\"C\"d;\"open\n");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("nom"), QStringLiteral("A\"b"));
        QCOMPARE(rows[0].value("postnom"), QStringLiteral("Cd"));
        QCOMPARE(rows[0].value("prenom"), QStringLiteral("open"));
    }

    // A quote that never closes takes the rest of the file into one field: the reader says on
    // which line it opened. A quote inside a field, or one closed on a later line, is no such quote.
    void unclosedQuoteLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<std::optional<qsizetype>>("line");
        QTest::addColumn<int>("rows");
        // The open quote swallows the lines of G and J into the second field of D, so only the
        // rows of A and D remain.
        QTest::newRow("opened on line 3") << QByteArray("nom;postnom;prenom\nA;B;C\nD;\"E;F\nG;H;I\nJ;K;L\n")
                                          << std::optional<qsizetype>(3) << 2;
        QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBFnom;postnom\n\"A;B\n") << std::optional<qsizetype>(2)
                                                 << 1;
        QTest::newRow("closed on a later line") << QByteArray("nom;adresse\nA;\"1\n2\"\nB;3\n") << std::optional<qsizetype>()
                                                << 2;
        QTest::newRow("quote inside a field") << QByteArray("nom;postnom\nA\"b;C\n") << std::optional<qsizetype>() << 1;
    }

    void unclosedQuoteLine()
    {
        QFETCH(QByteArray, csv);
        QFETCH(std::optional<qsizetype>, line);
        QFETCH(int, rows);
        const StudentFileReader::Contenu read = StudentFileReader::parseCsv(csv);
        QCOMPARE(read.guillemetNonFerme, line);
        QCOMPARE(read.lignes.size(), rows);
    }

    void duplicateHeaderKeepsFirstPlaceAndLastValue()
    {
        // The column keeps its first position, but the last field of that name wins: "B" replaces
        // "A". In the short row the missing third field counts as empty and replaces "C" in the
        // same way.
        const StudentFileReader::Contenu read = StudentFileReader::parseCsv("nom;x;nom\nA;1;B\nC;2\n");
        QCOMPARE(read.colonnes, (QStringList{"nom", "x"}));
        QCOMPARE(read.lignes[0].value("nom"), QStringLiteral("B"));
        QCOMPARE(read.lignes[1].value("nom"), QString());
    }

    void textEncodings_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QStringList>("colonnes");
        const QStringList plain{"nom", "prenom"};
        QTest::newRow("utf-8") << QByteArray("nom;prenom\nA;Bénédicte\n") << QStringLiteral("Bénédicte") << plain;
        QTest::newRow("utf-8 with its mark") << QByteArray("\xEF\xBB\xBFnom;prenom\nA;Bénédicte\n")
                                            << QStringLiteral("Bénédicte") << plain;
        // The mark must go before the quotes are interpreted; otherwise the first quote would no
        // longer open its field.
        QTest::newRow("utf-8 mark before a quoted name") << QByteArray("\xEF\xBB\xBF\"nom\";\"prenom\"\nA;Zoé\n")
                                                        << QStringLiteral("Zoé") << plain;
        // A lone E9 byte is not valid UTF-8, so the text has to be read in a one-byte encoding.
        // The literal is split before "dicte" because d is a hexadecimal digit and would be taken
        // into the escape. The empty prenom marks this row for the other branch of the test.
        QTest::newRow("latin-1") << QByteArray("nom;pr\xE9nom\nA;B\xE9n\xE9" "dicte\n") << QString()
                                 << QStringList{"nom", QStringLiteral("prénom")};
    }

    void textEncodings()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, prenom);
        QFETCH(QStringList, colonnes);
        const StudentFileReader::Contenu read = StudentFileReader::parseCsv(csv);
        QCOMPARE(read.colonnes, colonnes);
        QCOMPARE(read.lignes.size(), 1);
        // An empty expected value means that the accented header is in use, so the first name is
        // looked up under "prénom" instead.
        if (!prenom.isEmpty())
            QCOMPARE(read.lignes[0].value("prenom"), prenom);
        else
            QCOMPARE(read.lignes[0].value(QStringLiteral("prénom")), QStringLiteral("Bénédicte"));
    }

    // A list saved by a French Windows spreadsheet is in its Western code page (1252), whose
    // bytes 0x80 to 0x9F carry letters and signs, not control characters.
    void westernCodePage()
    {
        // Byte 9C becomes œ, 92 the curved apostrophe, 8C Œ, 80 the euro sign and 85 the ellipsis.
        // Strict Latin-1 would turn all of these into control characters.
        const StudentFileReader::Contenu read =
            StudentFileReader::parseCsv(QByteArray("nom;postnom;prenom;adresse\nK\x9Cnig;N\x92Sele;\x8C" "dipe;"
                                                   "Caf\xE9 \x80 \x85\x81\n"));
        QCOMPARE(read.lignes.size(), 1);
        QCOMPARE(read.lignes[0].value("nom"), QStringLiteral("Kœnig"));
        QCOMPARE(read.lignes[0].value("postnom"), QStringLiteral("N’Sele"));
        QCOMPARE(read.lignes[0].value("prenom"), QStringLiteral("Œdipe"));
        // Byte 81 has no character in code page 1252, so it is expected back as the control
        // character of the same number instead of being lost.
        QCOMPARE(read.lignes[0].value("adresse"), QStringLiteral("Café € …\u0081"));
    }

    void noDataLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one line") << QByteArray("nom;postnom;prenom");
        QTest::newRow("header and line feed") << QByteArray("nom;postnom;prenom\n");
        // Empty lines, a line with only a blank and a line with only a separator all count as no
        // data.
        QTest::newRow("blank lines") << QByteArray("nom;postnom\n\n \n;\r\n");
        // Line feeds inside quotes belong to the one record.
        QTest::newRow("one record over lines") << QByteArray("nom;\"post\nnom\";\"a \"\"b\"\"\n\"\n");
        // The quote opened in the header takes in the line of Kabongo, so there is a header and
        // nothing after it.
        QTest::newRow("quote never closed") << QByteArray("nom;\"postnom\nKabongo;Ilunga\n");
        // A single line of 1,048,576 semicolons is a very wide header with no row below it.
        QTest::newRow("one line of separators only") << QByteArray(1 << 20, ';');
    }

    void noDataLine()
    {
        QFETCH(QByteArray, csv);
        QVERIFY(csvRows(csv).isEmpty());
    }

    // The header's own quoted line feeds and doubled quotes do not hide the line after it.
    void headerOverLinesThenARow()
    {
        // The header spans two lines of the file and its second name reads p"o, line feed, st. The
        // data row has no line feed at its end and must still be read.
        const StudentFileReader::Contenu read = StudentFileReader::parseCsv("nom;\"p\"\"o\nst\"\nKabongo;Ilunga");
        QCOMPARE(read.colonnes, (QStringList{"nom", "p\"o\nst"}));
        QCOMPARE(read.lignes.size(), 1);
        QCOMPARE(read.lignes[0].value("p\"o\nst"), QStringLiteral("Ilunga"));
    }

    void workbookRows()
    {
        // Row and column numbers start at 0 here. Row 0 is the header, row 2 is never written and
        // row 3 holds only blanks, so the data rows are 1, 4 and 5.
        const QByteArray book = WorkbookFixture::write([](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            lxw_format* date = workbook_add_format(workbook);
            format_set_num_format(date, "dd/mm/yyyy");
            worksheet_write_string(sheet, 0, 0, " Nom ", nullptr);
            worksheet_write_string(sheet, 0, 1, "Postnom", nullptr);
            worksheet_write_string(sheet, 0, 2, "Date Naissance", nullptr);
            worksheet_write_string(sheet, 0, 3, "Telephone 1", nullptr);
            worksheet_write_string(sheet, 1, 0, "Kalala", nullptr);
            worksheet_write_string(sheet, 1, 1, " Tshimanga ", nullptr);
            lxw_datetime birth{2011, 10, 4, 0, 0, 0};
            worksheet_write_datetime(sheet, 1, 2, &birth, date);
            // Stored as a number, not as text; it must come back as plain digits, without decimals
            // or an exponent.
            worksheet_write_number(sheet, 1, 3, 812345678, nullptr);
            worksheet_write_string(sheet, 3, 0, "  ", nullptr);  // a blank row
            worksheet_write_string(sheet, 4, 1, "Seul", nullptr);
            // Lies two columns beyond the last header, which widens the sheet to six columns.
            // Columns 4 and 5 then both have an empty name and, like any duplicate header, share
            // one entry.
            worksheet_write_string(sheet, 5, 5, "hors en-tete", nullptr);
        });
        const StudentFileReader::Contenu read = StudentFileReader::parseExcel(book);
        QCOMPARE(read.colonnes, (QStringList{"nom", "postnom", "date_naissance", "telephone_1", ""}));
        QCOMPARE(read.lignes.size(), 3);
        // Cells are trimmed like the headers, and the date comes back as ISO text at midnight UTC,
        // not in the dd/mm/yyyy format of the cell.
        QCOMPARE(read.lignes[0], (Ligne{{"nom", "Kalala"}, {"postnom", "Tshimanga"}, {"date_naissance", "2011-10-04T00:00:00.000Z"},
                                        {"telephone_1", "812345678"}, {"", ""}}));
        QCOMPARE(read.lignes[1].value("postnom"), QStringLiteral("Seul"));
        QCOMPARE(read.lignes[1].value("nom"), QString());
        // The sheet is as wide as its last used column: the header's empty names become "".
        QCOMPARE(read.lignes[2].value(""), QStringLiteral("hors en-tete"));
    }

    void workbookWithHeaderOnly()
    {
        QVERIFY(StudentFileReader::parseExcel(WorkbookFixture::sheetOfTexts({{"nom", "postnom"}})).lignes.isEmpty());
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        // The extension is what follows the last dot, in lower case. A name without a dot comes
        // back whole, so "eleves" is its own extension.
        QTest::newRow("capitals") << "ELEVES.CSV" << "csv";
        QTest::newRow("two dots") << "liste.2024.xlsx" << "xlsx";
        QTest::newRow("none") << "eleves" << "eleves";
    }

    void extensions()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(StudentFileReader::extensionOf(name), extension);
    }
};

// Nothing here needs a window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestStudentFileReader)
#include "test_student_file_reader.moc"
