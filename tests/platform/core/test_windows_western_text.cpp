/*
 * Checks the byte-to-character table in both directions, then encodes the decoded high bytes with
 * the PDF encoder to show that both sides agree.
 */
#include "platform/core/win_ansi_text.h"
#include "platform/core/windows_western_text.h"

#include <QTest>

// Reading a CSV file and writing a PDF share the one code page: what one reads, the other writes
// back to the same byte.
class TestWindowsWesternText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteReadComesBackAsItself()
    {
        for (int code = 0; code < 256; ++code) {
            const char byte = char(code);
            // The length of 1 is given so that byte 0 still counts as one character and not as the
            // end of an empty text.
            const QString text = WindowsWesternText::decode(QByteArrayView(&byte, 1));
            QCOMPARE(text.size(), 1);
            QCOMPARE(WindowsWesternText::byteOf(text.at(0).unicode()), std::optional<char>(byte));
        }
    }

    void readsTheHighBytesAsTheirLetters()
    {
        QCOMPARE(WindowsWesternText::decode("\x80\x8C\x92\x9C\x9F\xE9"), QStringLiteral("€Œ’œŸé"));
        // These five bytes have no letter in the code page; they decode to the control character
        // of the same number, which keeps the round trip whole.
        QCOMPARE(WindowsWesternText::decode("\x81\x8D\x8F\x90\x9D"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
    }

    void charactersOutsideHaveNoByte()
    {
        QVERIFY(!WindowsWesternText::byteOf(u'ł'));
        QVERIFY(!WindowsWesternText::byteOf(u'学'));
    }

    void pdfTextUsesTheSameHighBytes()
    {
        // Leaves out 81, 8D, 8F, 90 and 9D, the bytes without a letter.
        const QByteArray high("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
                              "\x9A\x9B\x9C\x9E\x9F");
        QCOMPARE(WinAnsiText::encode(WindowsWesternText::decode(high)), high);
    }
};

QTEST_GUILESS_MAIN(TestWindowsWesternText)
#include "test_windows_western_text.moc"
