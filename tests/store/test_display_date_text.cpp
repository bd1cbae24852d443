/*
 * Checks the text shown for a stored date: a year-month-day value is turned round to
 * day/month/year with any time dropped, text of another shape is kept as it is, and a missing or
 * blank value gives the text the caller supplies. One table of cases covers the conversion, and a
 * separate test varies the replacement text.
 */
#include "store/display_date_text.h"

#include <QTest>

// Each screen says only what it shows for a missing date; the rest is the same everywhere.
class TestDisplayDateText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsStoredDates_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("calendar date") << std::optional<QString>("2024-03-05") << "05/03/2024";
        QTest::newRow("date and time") << std::optional<QString>("2024-03-05T10:00") << "05/03/2024";
        QTest::newRow("date and time with seconds") << std::optional<QString>("2024-03-05T10:20:00") << "05/03/2024";
        // The parts are only reordered, not padded or parsed as numbers.
        QTest::newRow("no leading zeros added") << std::optional<QString>("2024-3-5") << "5/3/2024";
        QTest::newRow("shown form kept") << std::optional<QString>("05/03/2024") << "05/03/2024";
        // Only exactly three parts between hyphens are turned round; two or four leave the text
        // unchanged.
        QTest::newRow("two parts kept") << std::optional<QString>("2024-03") << "2024-03";
        QTest::newRow("four parts kept") << std::optional<QString>("2024-03-05-01") << "2024-03-05-01";
        QTest::newRow("none") << std::optional<QString>() << "—";
        QTest::newRow("empty") << std::optional<QString>("") << "—";
        QTest::newRow("blank") << std::optional<QString>("   ") << "—";
    }

    void showsStoredDates()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        QCOMPARE(DisplayDateText::shown(stored, QStringLiteral("—")), shown);
    }

    void eachScreenKeepsItsMissingText()
    {
        // An empty replacement is allowed and comes back empty.
        QCOMPARE(DisplayDateText::shown(std::nullopt, QString()), QString());
        QCOMPARE(DisplayDateText::shown(QStringLiteral(" "), QStringLiteral("Date inconnue")), QStringLiteral("Date inconnue"));
        QCOMPARE(DisplayDateText::shown(QStringLiteral("2024-03-05"), QStringLiteral("--")), QStringLiteral("05/03/2024"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayDateText)
#include "test_display_date_text.moc"
