/*
 * Checks how media received from a server get their local place: a file name and folder levels
 * built from untrusted text, and integers read from loosely typed JSON. The path cases fix one
 * rule, that a text yields a single usable component or a fallback. They call the rules directly,
 * with no database, disk or network, and share no state, so the tests can run in any order.
 */
#include "received/received_number.h"
#include "services/json.h"
#include "services/media_path_rules.h"

#include <QDir>
#include <QTest>

class TestSyncMediaPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // per row, so the column names and types here must match its QFETCH calls.
    void fileNameFollowsTheServerPathSafely_data()
    {
        QTest::addColumn<QVariant>("serverPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows path") << QVariant(QStringLiteral("C:\\srv\\cours.pdf")) << QStringLiteral("cours.pdf");
        QTest::newRow("unix path") << QVariant(QStringLiteral("/srv/media/photo.jpg")) << QStringLiteral("photo.jpg");
        QTest::newRow("bare name, trimmed") << QVariant(QStringLiteral("  notes.txt ")) << QStringLiteral("notes.txt");
        QTest::newRow("missing") << QVariant() << QStringLiteral("m-1");
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << QStringLiteral("m-1");
        QTest::newRow("parent folder") << QVariant(QStringLiteral("..")) << QStringLiteral("m-1");
        // The backslash separates on any platform, so the last component is `..` and the second
        // argument is used instead.
        QTest::newRow("ends in parent") << QVariant(QStringLiteral("a\\..")) << QStringLiteral("m-1");
        QTest::newRow("current folder") << QVariant(QStringLiteral("x/.")) << QStringLiteral("m-1");
        QTest::newRow("trailing slash") << QVariant(QStringLiteral("dossier/")) << QStringLiteral("m-1");
        // A colon is no separator: the name is refused whole, not cut to `cours.pdf`.
        QTest::newRow("drive relative") << QVariant(QStringLiteral("C:cours.pdf")) << QStringLiteral("m-1");
    }

    void fileNameFollowsTheServerPathSafely()
    {
        QFETCH(QVariant, serverPath);
        QFETCH(QString, expected);
        // An invalid QVariant stands for an absent path, which keeps "missing" apart from "blank".
        const std::optional<QString> path =
            serverPath.isNull() ? std::nullopt : std::optional<QString>(serverPath.toString());
        QCOMPARE(MediaPathRules::fileName(path, QStringLiteral("m-1")), expected);
    }

    void unsafeMediumUuidNeverBecomesAName()
    {
        // The fallback is held to the same rule as the path, so `_` is the last resort when both
        // fail.
        QCOMPARE(MediaPathRules::fileName(std::nullopt, QStringLiteral("../x")), QStringLiteral("_"));
        QCOMPARE(MediaPathRules::fileName(QStringLiteral(".."), QStringLiteral("..")), QStringLiteral("_"));
    }

    void folderLevelsAreSingleComponents_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain, trimmed") << QVariant(QStringLiteral(" e1 ")) << QStringLiteral("e1");
        QTest::newRow("missing") << QVariant() << QStringLiteral("_");
        QTest::newRow("blank") << QVariant(QStringLiteral(" ")) << QStringLiteral("_");
        QTest::newRow("dot") << QVariant(QStringLiteral(".")) << QStringLiteral("_");
        QTest::newRow("dot dot") << QVariant(QStringLiteral("..")) << QStringLiteral("_");
        QTest::newRow("slash") << QVariant(QStringLiteral("a/b")) << QStringLiteral("_");
        QTest::newRow("backslash") << QVariant(QStringLiteral("a\\b")) << QStringLiteral("_");
        QTest::newRow("drive") << QVariant(QStringLiteral("C:")) << QStringLiteral("_");
    }

    void folderLevelsAreSingleComponents()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const std::optional<QString> text = value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
        QCOMPARE(MediaPathRules::fieldOrUnderscore(text), expected);
    }

    void targetDirHasFourLevelsUnderMedia()
    {
        // The absent and `..` levels each become `_` and keep their depth. Left as it is, `..`
        // would make cleanPath drop a level, giving `/db/media/e1/l1`.
        const QString dir = MediaPathRules::targetDir(QStringLiteral("/db"), QStringLiteral("e1"), std::nullopt,
                                                      QStringLiteral(".."), QStringLiteral("l1"));
        QCOMPARE(QDir::cleanPath(dir), QStringLiteral("/db/media/e1/_/_/l1"));
    }

    void mediumNumbersReadAsEveryReceivedNumber()
    {
        const auto toInt = [](const Json& value) { return ReceivedNumber::of(value).integer(); };
        QCOMPARE(toInt(Json(3)), std::optional<qint64>(3));
        // The fraction is cut, not rounded: rounding would give 5.
        QCOMPARE(toInt(Json(4.9)), std::optional<qint64>(4));
        QCOMPARE(toInt(Json(" 5 ")), std::optional<qint64>(5));
        QCOMPARE(toInt(Json("x")), std::nullopt);
        QCOMPARE(toInt(Json(nullptr)), std::nullopt);
        QCOMPARE(toInt(Json::array()), std::nullopt);
        // Beyond the integers a number is none, never a wrapped or undefined one.
        QCOMPARE(toInt(Json::parse("18446744073709551615")), std::nullopt);
        QCOMPARE(toInt(Json(1e300)), std::nullopt);
    }
};

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSyncMediaPaths)
#include "test_sync_media_paths.moc"
