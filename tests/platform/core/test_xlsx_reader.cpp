/*
 * Builds small workbooks in memory, with libxlsxwriter or from hand-written XML parts, and
 * compares what XlsxReader::firstSheet makes of them with the expected texts. Successful reads go
 * through grid(), which turns the sparse rows into a full table; refused ones go through
 * errorOf(), which turns the exception into its message. The conversions of dates, number formats
 * and plain numbers are also called directly, with one table row per case. No file is read from
 * disk, so the content of each case stands beside its expected result.
 */
#include "platform/core/xlsx_reader.h"
#include "platform/core/zip_archive.h"
#include "support/workbook_fixture.h"

#include <QTest>

namespace {

// Every cell text of the sheet, row by row, with empty texts where the row holds no value.
QList<QStringList> grid(const QList<XlsxReader::Row>& rows)
{
    // Counts on rows and cells in ascending order. A row that came too late would be appended at
    // the end and not put in its place, so a comparison also shows a wrong order.
    QList<QStringList> result;
    for (const XlsxReader::Row& row : rows) {
        // Row numbers start at 0: after rows 0, 1 and 2 the result holds three lines, so row 4
        // first adds one empty line for row 3.
        while (result.size() < row.number)
            result.append(QStringList());
        QStringList line;
        for (const XlsxReader::Cell& cell : row.cells) {
            // Columns start at 0 as well; a lone cell in column 1 gets one empty text before it.
            // Nothing is added after the last cell, so lines may differ in length.
            while (line.size() < cell.column)
                line.append(QString());
            line.append(cell.text);
        }
        result.append(line);
    }
    return result;
}

QString errorOf(const QByteArray& content)
{
    // A read that succeeds gives an empty text, which fails against any expected message.
    // Exceptions of other types are not caught here and make the test fail by themselves.
    try {
        XlsxReader::firstSheet(content);
    } catch (const XlsxReader::Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesWrittenByARealWriter()
    {
        const QByteArray book = WorkbookFixture::write([](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Élèves");
            lxw_format* date = workbook_add_format(workbook);
            format_set_num_format(date, "dd/mm/yyyy");
            lxw_format* moment = workbook_add_format(workbook);
            format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
            lxw_format* clock = workbook_add_format(workbook);
            format_set_num_format(clock, "hh:mm:ss");
            lxw_format* builtinDate = workbook_add_format(workbook);
            // 14 is a built-in format number: the reader has to know it as a date by its number,
            // without a format code to look at.
            format_set_num_format_index(builtinDate, 14);
            lxw_format* money = workbook_add_format(workbook);
            // The d of [Red] sits in a format for money; taken for a day, it would turn 1234.5
            // into a date.
            format_set_num_format(money, "#,##0.00 [$€-40C];[Red]-#,##0.00");
            worksheet_write_string(sheet, 0, 0, "Kabila", nullptr);
            worksheet_write_number(sheet, 0, 1, 991234567, nullptr);
            worksheet_write_number(sheet, 0, 2, 12.5, nullptr);
            worksheet_write_number(sheet, 0, 3, 0.1, nullptr);
            worksheet_write_number(sheet, 0, 4, -3, nullptr);
            lxw_datetime birth{2012, 3, 5, 0, 0, 0};
            worksheet_write_datetime(sheet, 1, 0, &birth, date);
            // The quarter of a second has to come back as .250, so the time is kept to the
            // millisecond.
            lxw_datetime stamp{2024, 9, 2, 7, 30, 15.25};
            worksheet_write_datetime(sheet, 1, 1, &stamp, moment);
            // Without a year, month and day the cell holds a fraction of a day, and its text is
            // the clock time alone.
            lxw_datetime time{0, 0, 0, 13, 5, 9};
            worksheet_write_datetime(sheet, 1, 2, &time, clock);
            worksheet_write_number(sheet, 1, 3, 45000, builtinDate);
            worksheet_write_number(sheet, 1, 4, 1234.5, money);
            worksheet_write_boolean(sheet, 2, 0, 1, nullptr);
            worksheet_write_boolean(sheet, 2, 1, 0, nullptr);
            // The last argument is the result stored beside the formula. The reader gives that
            // stored result, as a number here and as a text in the next cell.
            worksheet_write_formula_num(sheet, 2, 2, "=1+1", nullptr, 2);
            worksheet_write_formula_str(sheet, 2, 3, "=A1", nullptr, "Kabila");
            // A cell with a format but no value is left out: the expected line stops after four
            // texts, where a kept cell in column 6 would make it seven long.
            worksheet_write_blank(sheet, 2, 6, date);
            lxw_format* bold = workbook_add_format(workbook);
            format_set_bold(bold);
            lxw_rich_string_tuple first{nullptr, (char*)"Jean "};
            lxw_rich_string_tuple second{bold, (char*)"Pierre"};
            // The writer finds the end of the runs by the null pointer. The reader joins the two
            // runs into one text and drops the bold.
            lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
            worksheet_write_rich_string(sheet, 4, 1, runs, nullptr);
            // A second sheet with a text of its own shows that nothing from it is mixed into the
            // first.
            lxw_worksheet* other = workbook_add_worksheet(workbook, "Autre");
            worksheet_write_string(other, 0, 0, "ailleurs", nullptr);
        });
        const QList<QStringList> cells = grid(XlsxReader::firstSheet(book));
        const QList<QStringList> expected{
            {"Kabila", "991234567", "12.5", "0.1", "-3"},
            {"2012-03-05T00:00:00.000Z", "2024-09-02T07:30:15.250Z", "13:05:09", "2023-03-15T00:00:00.000Z", "1234.5"},
            {"true", "false", "2", "Kabila"},
            {},
            {"", "Jean Pierre"}};
        QCOMPARE(cells, expected);
    }

    void inlineTextsOfTheConstantMemoryWriter()
    {
        const QByteArray book = WorkbookFixture::sheetOfTexts({{"nom", "prenom"}, {"Ilunga", "Marie"}}, true);
        // Makes sure that the workbook really has no shared texts; otherwise the comparison below
        // could pass without reading a single inline text.
        QVERIFY(!ZipArchive::open(book)->contains(QStringLiteral("xl/sharedStrings.xml")));
        QCOMPARE(grid(XlsxReader::firstSheet(book)), (QList<QStringList>{{"nom", "prenom"}, {"Ilunga", "Marie"}}));
    }

    void firstSheetIsTheWorkbooksFirst()
    {
        // The second sheet added holds the data; the first, left empty, is the one read.
        const QByteArray book = WorkbookFixture::write([](lxw_workbook* workbook) {
            workbook_add_worksheet(workbook, "Vide");
            lxw_worksheet* data = workbook_add_worksheet(workbook, "Données");
            worksheet_write_string(data, 0, 0, "nom", nullptr);
        });
        // A sheet without values is a valid, empty result, unlike a workbook without sheets, which
        // is an error.
        QVERIFY(XlsxReader::firstSheet(book).isEmpty());
    }

    void serialDays_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        // The kinds travel through the table as int and are cast back in serialDays().
        const int date = int(XlsxReader::NumberKind::date);
        const int dateTime = int(XlsxReader::NumberKind::dateTime);
        const int time = int(XlsxReader::NumberKind::time);
        QTest::newRow("day 1") << 1.0 << date << false << "1900-01-01T00:00:00.000Z";
        // Up to day 59 the count starts from 31 December 1899: 59 days later is 28 February.
        QTest::newRow("day 59") << 59.0 << date << false << "1900-02-28T00:00:00.000Z";
        QTest::newRow("day 60, the 29 February that never was") << 60.0 << date << false << "1900-02-28T00:00:00.000Z";
        // Day 60 has no real date and repeats 28 February, so from day 61 on the count starts one
        // day earlier, from 30 December 1899: 61 days later is 1 March.
        QTest::newRow("day 61") << 61.0 << date << false << "1900-03-01T00:00:00.000Z";
        // The 1904 calendar counts from 0 and has no false leap day to step over.
        QTest::newRow("1904 day 0") << 0.0 << date << true << "1904-01-01T00:00:00.000Z";
        QTest::newRow("1904 day 40000") << 40000.0 << date << true << "2013-07-07T00:00:00.000Z";
        // The same 45000.75 is used twice: .75 of a day is 18 hours, dropped for a date and kept
        // for a moment.
        QTest::newRow("a plain date drops the hours") << 45000.75 << date << false << "2023-03-15T00:00:00.000Z";
        QTest::newRow("moment") << 45000.75 << dateTime << false << "2023-03-15T18:00:00.000Z";
        // About 9 microseconds before midnight. Rounded to the millisecond this is midnight, and
        // the carry has to reach the date: neither 24:00 nor the day before is right.
        QTest::newRow("moment rounding to the next day") << 44999.9999999999 << dateTime << false
                                                         << "2023-03-15T00:00:00.000Z";
        QTest::newRow("time") << 0.5 << time << false << "12:00:00";
        QTest::newRow("time of a moment") << 45000.25 << time << false << "06:00:00";
        // A number too large for a date is not an error; its plain digits are given instead.
        QTest::newRow("out of the calendar") << 1e12 << date << false << "1000000000000";
    }

    void serialDays()
    {
        QFETCH(double, serial);
        QFETCH(int, kind);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(XlsxReader::serialText(serial, XlsxReader::NumberKind(kind), date1904), text);
    }

    void formatKinds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        using K = XlsxReader::NumberKind;
        // Rows with an empty code are judged by the format number alone. Custom formats start at
        // 164, and there the code decides.
        QTest::newRow("general") << 0 << "" << int(K::number);
        QTest::newRow("builtin date") << 14 << "" << int(K::date);
        QTest::newRow("builtin moment") << 22 << "" << int(K::dateTime);
        QTest::newRow("builtin time") << 20 << "" << int(K::time);
        QTest::newRow("builtin minutes") << 45 << "" << int(K::time);
        QTest::newRow("two decimals") << 2 << "" << int(K::number);
        QTest::newRow("custom date") << 164 << "dd/mm/yyyy" << int(K::date);
        QTest::newRow("locale and date") << 165 << "[$-40C]d mmmm yyyy" << int(K::date);
        // The letter m is ambiguous: alone it means months, but beside hours or seconds, as in the
        // next row, it means minutes.
        QTest::newRow("month alone") << 166 << "mmmm" << int(K::date);
        QTest::newRow("minutes and seconds") << 167 << "mm:ss" << int(K::time);
        // Brackets cannot simply be skipped: [h] is a real hour, unlike [$-40C] or [Red]. Without
        // it, the mm left over would read as a month.
        QTest::newRow("elapsed hours") << 168 << "[h]:mm" << int(K::time);
        // The M of AM/PM is part of the marker and must not count as a month, which would make
        // this a moment.
        QTest::newRow("am pm") << 169 << "h:mm AM/PM" << int(K::time);
        QTest::newRow("moment") << 170 << "d/m/yy h:mm" << int(K::dateTime);
        // Letters in quotes are shown as they are, so the d, y and s of days are no date parts. In
        // the next row the backslash does the same for a single d.
        QTest::newRow("quoted letters") << 171 << "0\" days\"" << int(K::number);
        QTest::newRow("escaped letter") << 172 << "0\\d" << int(K::number);
        QTest::newRow("colour and currency") << 173 << "#,##0.00 [$€-40C];[Red]-#,##0.00" << int(K::number);
        QTest::newRow("text") << 49 << "@" << int(K::number);
        QTest::newRow("general by name") << 174 << "General" << int(K::number);
    }

    void formatKinds()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QCOMPARE(int(XlsxReader::kindOfFormat(id, code)), kind);
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 243812345678.0 << "243812345678";
        // The sign of a negative zero is dropped, so that the text is not "-0".
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("shortest") << 0.3 << "0.3";
        // Gives the fewest digits that still read back as the same double: sixteen here, and one
        // for 0.3.
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
        // Very large values take an exponent, while the twelve digits of the first row, as long as
        // a phone number, stay written out.
        QTest::newRow("large") << 1e20 << "1e+20";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(XlsxReader::numberText(value), text);
    }

    void handMadeParts()
    {
        // Rich and phonetic runs, a 1904 calendar, rows out of order and cells without reference.
        const QByteArray shared = "<si><r><t>Mu</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">kendi </t></r>"
                                  "<rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si><si><t>B</t></si>";
        // The xf under cellStyleXfs is there to mislead: a cell's s counts within cellXfs only.
        // Were both lists counted together, s="1" would land on format 0 and the date in row 3
        // would come out as "0".
        const QByteArray styles = "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"d/m/yyyy\"/></numFmts>"
                                  "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                                  "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/></cellXfs>";
        // Cells without r take the next free column, so row 3 fills columns 0 and 1. In row 1 the
        // references leave A1 and C1 empty, E1 has a style but no value, the error keeps its text,
        // and the ISO date gains a midnight time.
        const QByteArray sheet = "<row r=\"3\"><c t=\"s\"><v>1</v></c><c s=\"1\"><v>0</v></c></row>"
                                 "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>C</t></is></c>"
                                 "<c r=\"E1\" s=\"1\"/><c r=\"F1\" t=\"e\"><v>#N/A</v></c><c r=\"G1\" t=\"d\"><v>2020-05-06</v></c></row>";
        // The last argument selects the 1904 calendar, which is why the value 0 in row 3 becomes 1
        // January 1904.
        const QByteArray book = WorkbookFixture::handMadeWorkbook(sheet, shared, styles, true);
        const QList<XlsxReader::Row> rows = XlsxReader::firstSheet(book);
        // Row 2 is absent from the sheet and gets no Row; the empty line in the comparison below
        // comes from grid().
        QCOMPARE(rows.size(), 2);
        // The row written second comes first, since the reader sorts by number.
        QCOMPARE(rows[0].number, 0);
        QCOMPARE(grid(rows), (QList<QStringList>{{"", "Mukendi ", "", "C", "", "#N/A", "2020-05-06T00:00:00.000Z"},
                                                 {},
                                                 {"B", "1904-01-01T00:00:00.000Z"}}));
    }

    void unreadableContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "le fichier n'est pas un classeur Excel (.xlsx).";
        QTest::newRow("csv text") << QByteArray("nom;prenom\nA;B\n") << "le fichier n'est pas un classeur Excel (.xlsx).";
        // The signature at the start is enough to recognise the old format, so the user is told to
        // save the file again and not merely that it is no workbook.
        QTest::newRow("legacy xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                                    << "les classeurs Excel 97-2003 (.xls) ne sont pas pris en charge ; "
                                       "enregistrez le fichier au format .xlsx.";
        QTest::newRow("zip without workbook")
            << WorkbookFixture::zipOf({{QStringLiteral("a.txt"), "x"}}) << "le fichier n'est pas un classeur Excel (.xlsx).";
        // Being a zip with a workbook part is enough to get past the general message; the empty
        // list of sheets then has its own.
        const QByteArray noSheet = WorkbookFixture::zipOf(
            {{QStringLiteral("xl/workbook.xml"),
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>"}});
        QTest::newRow("no sheet") << noSheet << "le classeur ne contient aucune feuille.";
        // The v element is never closed. The message names the part and the line where parsing
        // stopped.
        QTest::newRow("broken sheet xml") << WorkbookFixture::handMadeWorkbook("<row><c><v>1</c></row>")
                                          << "la partie « xl/worksheets/sheet1.xml » du classeur est illisible (ligne 1).";
        // Shared texts are numbered from 0 and there is just one, so index 4 points past the end.
        // The message repeats the index as the cell gives it.
        QTest::newRow("missing shared string")
            << WorkbookFixture::handMadeWorkbook("<row><c t=\"s\"><v>4</v></c></row>", "<si><t>a</t></si>")
            << "le texte partagé n° 4 manque dans le classeur.";
    }

    void unreadableContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QCOMPARE(errorOf(content), message);
    }

    void oversizedPartIsRefused()
    {
        // A few hundred kilobytes that would unpack to more than the ceiling.
        const QByteArray huge(XlsxReader::maxPartSize + 1, ' ');
        const QByteArray book = WorkbookFixture::handMadeWorkbook(huge);
        // The packed file has to stay small, so that the refusal can come only from the unpacked
        // size.
        QVERIFY(book.size() < 1024 * 1024);
        // The figure is written out here while the content follows maxPartSize, so changing the
        // ceiling means looking at this text again.
        QCOMPARE(errorOf(book), QStringLiteral("l'élément « xl/worksheets/sheet1.xml » dépasse 64 Mio une fois décompressé."));
    }

    // One shared text that many cells name: a small file that would expand to gigabytes is
    // refused once all cells' text together passes the ceiling of one part; up to it, it is read.
    void sharedTextNamedByManyCells_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<bool>("refused");
        // Four quarters reach the ceiling exactly and are still read: the limit itself is allowed.
        // Three hundred cells would come to 75 times the ceiling.
        QTest::newRow("four quarters of the ceiling") << 4 << false;
        QTest::newRow("one cell more") << 5 << true;
        QTest::newRow("three hundred cells") << 300 << true;
    }

    void sharedTextNamedByManyCells()
    {
        QFETCH(int, cells);
        QFETCH(bool, refused);
        // A quarter of the ceiling keeps the part with the shared texts well under its own limit,
        // so what is refused is the sum over the cells and not the size of a part.
        const QByteArray text(XlsxReader::maxSheetText / 4, 'a');
        QByteArray sheet;
        for (int r = 0; r < cells; ++r)
            sheet += "<row r=\"" + QByteArray::number(r + 1) + "\"><c t=\"s\"><v>0</v></c></row>";
        const QByteArray book = WorkbookFixture::handMadeWorkbook(sheet, "<si><t>" + text + "</t></si>");
        QVERIFY(book.size() < 1024 * 1024);
        if (refused) {
            QCOMPARE(errorOf(book), QStringLiteral("le texte des cellules dépasse 64 Mio une fois le classeur décompressé."));
            // QCOMPARE returns only on failure. Without this return, firstSheet() below would
            // throw again, outside errorOf().
            return;
        }
        const QList<XlsxReader::Row> rows = XlsxReader::firstSheet(book);
        QCOMPARE(rows.size(), cells);
        // The last cell has the whole text, so nothing was cut short near the ceiling. The text is
        // plain ASCII, so its bytes and characters are equal in number.
        QCOMPARE(rows.last().cells.first().text.size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "test_xlsx_reader.moc"
