#include "platform/core/folded_text.h"

#include <QTest>

#include <string>

namespace {

// The whole text decomposed at once by Qt, as folding did before it went piece by piece.
QString foldedAtOnce(const QString& text)
{
    QString kept;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    return kept.toCaseFolded();
}

} // namespace

class TestFoldedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldsAccentsAndCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("ascii") << QStringLiteral("Dupont-Durand 3e B") << QStringLiteral("dupont-durand 3e b");
        QTest::newRow("french accents") << QStringLiteral("Grâce Éléonore Ñúñez Ça") << QStringLiteral("grace eleonore nunez ca");
        QTest::newRow("mixed case") << QStringLiteral("ÀÉÎÕÜ àéîõü ÿŸ") << QStringLiteral("aeiou aeiou yy");
        QTest::newRow("ligatures") << QStringLiteral("Œuvre Æsop cœur") << QStringLiteral("œuvre æsop cœur");
        QTest::newRow("two accents on a letter") << QStringLiteral("Nguyễn Thị Ánh Ǖ") << QStringLiteral("nguyen thi anh u");
        QTest::newRow("combining marks typed apart")
            << QStringLiteral("e\u0301le\u0300ve a\u0323\u0301") << QStringLiteral("eleve a");
        QTest::newRow("mark before any letter") << QStringLiteral("\u0301\u0308Ab") << QStringLiteral("ab");
        QTest::newRow("greek") << QStringLiteral("Ἀθῆναι") << QStringLiteral("αθηναι");
        QTest::newRow("hangul") << QStringLiteral("한국") << QStringLiteral("\u1112\u1161\u11AB\u1100\u116E\u11A8");
        // A letter whose decomposition begins with marks.
        QTest::newRow("tibetan") << QStringLiteral("\u0F40\u0F73\u0F42") << QStringLiteral("\u0F40\u0F42");
        // Surrogate pairs, one decomposed into a letter and a spacing mark that stays.
        QTest::newRow("outside the basic plane")
            << QStringLiteral("\U0001D15E\U0001D49C") << QStringLiteral("\U0001D157\U0001D165\U0001D49C");
    }

    // Each text alone, and repeated across many of the pieces a long text is decomposed in,
    // folds as the whole text decomposed at once.
    void foldsAccentsAndCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(FoldedText::of(text), folded);
        QCOMPARE(FoldedText::of(text), foldedAtOnce(text));
        const QString repeated = text.repeated(300);
        QCOMPARE(FoldedText::of(repeated), folded.repeated(300));
        QCOMPARE(FoldedText::of(repeated), foldedAtOnce(repeated));
        // Cut at every offset, a piece may begin with a mark or inside a pair of surrogates.
        const QString shifted = QStringLiteral("x").repeated(61) + repeated;
        QCOMPARE(FoldedText::of(shifted), foldedAtOnce(shifted));
    }

    void foldsUtf8AsText()
    {
        std::string out = "deja: ";
        FoldedText::appendUtf8(out, "Déjà VU");
        FoldedText::appendUtf8(out, " ABC");
        QCOMPARE(out, std::string("deja: deja vu abc"));
    }

    // A pupil's field of 200,000 accented letters folds in full.
    void foldsALongAccentedText()
    {
        const QString accented = QStringLiteral("éèêëàâîïôûüçÉÈÊËÀÂÎÏÔÛÜÇ");
        const QString plain = QStringLiteral("eeeeaaiiouuceeeeaaiiouuc");
        QString text;
        QString expected;
        for (qsizetype i = 0; i < 200000; ++i) {
            text.append(accented.at(i % accented.size()));
            expected.append(plain.at(i % plain.size()));
        }
        QCOMPARE(FoldedText::of(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestFoldedText)
#include "test_folded_text.moc"
