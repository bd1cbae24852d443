/*
 * Checks PDF output at two levels. Line breaking and heights are tested directly, with a measurer
 * that counts characters so that each expected break can be worked out by hand. Whole documents
 * are built from sections of nodes, serialised, then read back through PdfTools for their text,
 * page sizes and fonts. serialiseNow returns the bytes to its caller, while serialise is awaited
 * and leaves the event loop running; both report a document that cannot be laid out with PdfError.
 */
#include "platform/core/pdf_column.h"
#include "platform/core/pdf_error.h"
#include "platform/core/pdf_canvas.h"
#include "platform/core/pdf_rule.h"
#include "platform/core/pdf_space.h"
#include "platform/core/pdf_table.h"
#include "platform/core/pdf_text.h"
#include "platform/core/pdf_wrap.h"
#include "platform/core/pdf_writer.h"
#include "platform/core/win_ansi_text.h"
#include "support/pdf_tools.h"
#include "support/test_environment.h"

#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Every character one point wide.
class CountingMeasurer : public PdfMeasurer {
public:
    // The style is ignored, so a font size changes line heights but not where lines break.
    double textWidth(const QString& text, const PdfTextStyle&) const override { return text.size(); }
};

PdfNodePtr text(const QString& value, double size = 10)
{
    return PdfText::make(value, PdfTextStyle{size, false, Qt::black});
}

// The header is a single node repeated on the pages, but the footer is a function, since its text
// depends on the page number and the total. The caller fills in the body.
PdfSection sectionWithFooter(PageFormat format)
{
    PdfSection section;
    section.format = format;
    section.header = text(QStringLiteral("En-tête du rapport"), 12);
    section.footer = [](int page, int count) {
        return PdfText::make(QStringLiteral("Page %1 / %2").arg(page).arg(count), {}, PdfAlign::right);
    };
    return section;
}

// The count covers data rows only; a heading row comes on top, so 150 gives 151 table rows. Data
// row i reads back as "École n° i i".
PdfNodePtr tableOf(int rows)
{
    QList<QList<PdfNodePtr>> cells{{text(QStringLiteral("Établissement")), text(QStringLiteral("Élèves"))}};
    for (int i = 0; i < rows; ++i)
        cells << QList<PdfNodePtr>{text(QStringLiteral("École n° %1").arg(i)), text(QString::number(i))};
    return PdfTable::make({2, 1}, cells);
}

} // namespace

class TestPdfWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesFrenchTextInTheWesternCodePage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The byte strings are split after some escapes because \x takes in all hexadecimal digits
        // that follow: unsplit, "\xE9cole" would read the c as part of the escape.
        QTest::newRow("accents") << QStringLiteral("Élève à l'école, reçu") << QByteArray("\xC9l\xE8ve \xE0 l'\xE9" "cole, re\xE7u");
        QTest::newRow("typographic quote and euro") << QStringLiteral("l’an 5 €") << QByteArray("l\x92" "an 5 \x80");
        QTest::newRow("ligature and middle dot") << QStringLiteral("cœur · Œuvre") << QByteArray("c\x9C" "ur \xB7 \x8C" "uvre");
        // The code page has ó (F3), which is kept, but not Ł, ź or ő, which fall back to L, z and
        // o.
        QTest::newRow("accent outside the code page") << QStringLiteral("Łódź ő") << QByteArray("L\xF3" "dz o");
        QTest::newRow("Lingala letters") << QStringLiteral("Kɛnɔ Mbɔŋgɔ") << QByteArray("Keno Mbongo");
        // A letter and its mark are joined when the code page has the result: e with U+0301
        // becomes é (E9). For ɛ it has none, so the letter becomes e and the mark is dropped.
        QTest::newRow("combining accents") << QStringLiteral("e\u0301cole, ɛ\u0301, A\u0300")
                                           << QByteArray("\xE9" "cole, e, \xC0");
        QTest::newRow("no Latin letter") << QStringLiteral("学校") << QByteArray("??");
        QTest::newRow("controls dropped, tab a blank") << QStringLiteral("a\tb\x01" "c") << QByteArray("a bc");
    }

    void encodesFrenchTextInTheWesternCodePage()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(WinAnsiText::encode(text), bytes);
    }

    void wrapsAtBlanksAndCutsOnlyTooLongWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("fits") << "aaa bbb" << 7.0 << QStringList{"aaa bbb"};
        // "aaa bbb" takes 7 of the 8 points and " ccc" would make 11, so the line ends there and
        // the blank at the break disappears.
        QTest::newRow("breaks at a blank") << "aaa bbb ccc" << 8.0 << QStringList{"aaa bbb", "ccc"};
        // "cdefghij" is 8 wide and fits no line of 4, so it starts on a new line and is cut into 4
        // and 4.
        QTest::newRow("long word cut") << "ab cdefghij k" << 4.0 << QStringList{"ab", "cdef", "ghij", "k"};
        QTest::newRow("line feeds kept") << "un\ndeux trois" << 20.0 << QStringList{"un", "deux trois"};
        QTest::newRow("empty text is one empty line") << "" << 5.0 << QStringList{""};
        QTest::newRow("blank runs fold") << "a   b" << 10.0 << QStringList{"a b"};
        // "MINEPSP/CABMIN/" is 15 wide; adding "1234/" would make 20, over 16, so the break falls
        // after the second slash.
        QTest::newRow("long word breaks after its slashes") << "MINEPSP/CABMIN/1234/2019" << 16.0
                                                            << QStringList{"MINEPSP/CABMIN/", "1234/2019"};
        // "N° MINEPSP/" would be 11 wide, one over the limit. "1234-2019" is 9 wide and stays
        // whole.
        QTest::newRow("each part on its line") << "N° MINEPSP/CABMIN/1234-2019" << 10.0
                                               << QStringList{"N°", "MINEPSP/", "CABMIN/", "1234-2019"};
        QTest::newRow("a part too wide is cut") << "ab/cdefghij" << 4.0 << QStringList{"ab/", "cdef", "ghij"};
    }

    void wrapsAtBlanksAndCutsOnlyTooLongWords()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        QCOMPARE(PdfText::wrap(text, PdfTextStyle{}, width, CountingMeasurer()), lines);
    }

    void wrapPlacesItemsOnLinesThatFit()
    {
        const CountingMeasurer measurer;
        const PdfTextStyle style{10};
        auto item = [&](const QString& t) { return std::make_shared<const PdfText>(t, style); };
        const PdfNodePtr wrap = PdfWrap::make({item("aaaa"), item("bbbb"), item("cccc")}, 2, 3);
        QCOMPARE(wrap->height(20, measurer), style.lineHeight());
        // Two items of 4 with a gap of 2 fill the width of 10 exactly and still share a line; the
        // third goes below, with 3 between the lines. At width 20 all three need 4+2+4+2+4 = 16,
        // hence one line above.
        QCOMPARE(wrap->height(10, measurer), 2 * style.lineHeight() + 3);
    }

    void tableFlowsOverPagesWithHeaderAndFooterOnEach()
    {
        PdfSection first = sectionWithFooter(PageFormat::a4());
        first.body = {text(QStringLiteral("Résumé")), PdfSpace::make(6), tableOf(150)};
        PdfSection second = sectionWithFooter(PageFormat::a3().landscape().withMargins(24));
        second.body = {PdfRule::make(1, Qt::gray), tableOf(3)};
        const QByteArray pdf = PdfWriter::serialiseNow(PdfDocument{{first, second}});
        const int pages = PdfTools::pageCount(pdf);
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        const QStringList sizes = PdfTools::pageSizes(pdf);
        // A4 is 210 by 297 mm, which is 595.28 by 841.89 points. A3 on its side is 420 by 297 mm,
        // so its height equals that of A4 upright.
        QCOMPARE(sizes.first(), QStringLiteral("595.28 x 841.89"));
        QCOMPARE(sizes.last(), QStringLiteral("1190.55 x 841.89"));
        QStringList rowsSeen;
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = PdfTools::lines(pdf, page);
            QCOMPARE(lines.first(), QStringLiteral("En-tête du rapport"));
            // The total counts the pages of both sections together, and numbering continues from
            // one to the next.
            QCOMPARE(lines.last(), QStringLiteral("Page %1 / %2").arg(page).arg(pages));
            // The heading row appears only where a table starts, on the first page and on the
            // last; it is not repeated on the pages a table runs on to.
            QCOMPARE(lines.count(QStringLiteral("Établissement Élèves")), page == 1 || page == pages ? 1 : 0);
            for (const QString& line : lines) {
                if (line.startsWith(QStringLiteral("École n° ")))
                    rowsSeen << line;
            }
        }
        // 150 rows from the first table and 3 from the second: none is lost or printed twice at a
        // page break. Index 149 is thus the last row of the first table.
        QCOMPARE(rowsSeen.size(), 153);
        QCOMPARE(rowsSeen.at(149), QStringLiteral("École n° 149 149"));
        QStringList fonts = PdfTools::fonts(pdf);
        fonts.removeDuplicates();
        QCOMPARE(fonts, QStringList{QStringLiteral("Helvetica")});
    }

    // Letters the standard fonts lack print as their nearest letter, read back from the PDF.
    void lettersOutsideTheFontPrintAsTheirNearest()
    {
        PdfSection section;
        section.format = PageFormat::a4();
        section.body = {text(QStringLiteral("Kɛnɔ Mbɔŋgɔ")), text(QStringLiteral("e\u0301cole Ndjili"))};
        const QByteArray pdf = PdfWriter::serialiseNow(PdfDocument{{section}});
        QCOMPARE(PdfTools::lines(pdf), (QStringList{"Keno Mbongo", QStringLiteral("école Ndjili")}));
    }

    // A table row taller than a page keeps what fits, its long cell ending with "…"; the rows
    // after it follow on the next page.
    void rowTallerThanAPageIsCutAtThePage()
    {
        PdfSection section;
        section.format = PageFormat::a4();
        const QList<QList<PdfNodePtr>> cells{{text(QStringLiteral("Nom")), text(QStringLiteral("Élèves"))},
                                             {text(QStringLiteral("Nom ").repeated(10000)), text(QStringLiteral("12"))},
                                             {text(QStringLiteral("École suivante")), text(QStringLiteral("7"))}};
        section.body = {PdfTable::make({2, 1}, cells)};
        const QByteArray pdf = PdfWriter::serialiseNow(PdfDocument{{section}});
        // Page 1 has the heading row, page 2 the cut row of 40,000 characters, page 3 the row
        // after it.
        QCOMPARE(PdfTools::pageCount(pdf), 3);
        const QStringList cut = PdfTools::lines(pdf, 2);
        QVERIFY2(cut.last().startsWith(QStringLiteral("Nom Nom")) && cut.last().endsWith(QStringLiteral("…")), qPrintable(cut.last()));
        QCOMPARE(PdfTools::lines(pdf, 3), (QStringList{QStringLiteral("École suivante 7")}));
    }

    void textOfLimitedLinesEndsWithAnEllipsis()
    {
        const CountingMeasurer measurer;
        const PdfText limited(QStringLiteral("un deux trois quatre cinq"), PdfTextStyle{10}, PdfAlign::left, 2);
        // At width 6 each of the five words needs its own line, so the limit of 2 decides the
        // height. At width 100 the 25 characters fit on one line.
        QCOMPARE(limited.height(6, measurer), 2 * PdfTextStyle{10}.lineHeight());
        QCOMPARE(limited.height(100, measurer), PdfTextStyle{10}.lineHeight());
    }

    void centredBodyStandsInTheMiddleOfItsPage()
    {
        PdfSection section;
        section.format = PageFormat::a3().landscape().withMargins(24);
        section.centred = true;
        section.body = {PdfText::make(QStringLiteral("Rien à imprimer."), {}, PdfAlign::center)};
        const QByteArray pdf = PdfWriter::serialiseNow(PdfDocument{{section}});
        QCOMPARE(PdfTools::pageCount(pdf), 1);
        QCOMPARE(PdfTools::lines(pdf), QStringList{QStringLiteral("Rien à imprimer.")});
    }

    void pieceTallerThanAPageIsAnError()
    {
        PdfSection section;
        section.format = PageFormat::fromMillimetres(80, 40, 4);
        // The page is 40 mm high, about 113 points, margins included. The first space fits; the
        // second, of 200, would not fit even on a fresh page, so moving it on cannot help.
        section.body = {PdfSpace::make(10), PdfSpace::make(200)};
        QVERIFY_THROWS_EXCEPTION(PdfError, PdfWriter::serialiseNow(PdfDocument{{section}}));
        try {
            // The awaited path must deliver the same exception type and message to the caller as
            // the direct one.
            await(PdfWriter::serialise(PdfDocument{{section}}));
            QFAIL("no error");
        } catch (const PdfError& error) {
            QCOMPARE(error.message(), QStringLiteral("Un élément du document est plus haut qu'une page."));
        }
        // A document without sections is an error too, not an empty file.
        QVERIFY_THROWS_EXCEPTION(PdfError, PdfWriter::serialiseNow(PdfDocument{}));
    }

    void serialisesOnAWorkerWhileTheEventLoopRuns()
    {
        PdfSection section = sectionWithFooter(PageFormat::a4());
        // The table is made long enough for the work to last over several timer ticks.
        section.body = {tableOf(3000)};
        const PdfDocument document{{section}};
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        // The timer fires on this thread only while its event loop runs, so ticks would stay at 0
        // if the serialisation blocked it.
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        const QByteArray pdf = await(PdfWriter::serialise(document));
        timer.stop();
        // The threshold is low on purpose of speed differences: it shows that the loop kept
        // turning, not how fast.
        QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));
        QVERIFY(PdfTools::pageCount(pdf) > 50);
        QCOMPARE(PdfTools::lines(pdf, 1).first(), QStringLiteral("En-tête du rapport"));
    }
};

QTEST_MAIN(TestPdfWriter)
#include "test_pdf_writer.moc"
