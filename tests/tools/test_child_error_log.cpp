#include "support/child_error_log.h"

#include "main/ui_wait.h"

#include <QProcess>
#include <QTest>

// A child's standard error kept for the test that started it: a sanitizer report in it is
// found, across restarts and lines written in pieces, and ordinary output is not taken for one.
class TestChildErrorLog : public QObject {
    Q_OBJECT

private:
    // Runs a shell that writes the text on its standard error.
    static void run(QProcess& process, const QString& text)
    {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({QStringLiteral("-c"), QStringLiteral("printf '%s' \"$0\" >&2"), text});
        process.start();
        QVERIFY(process.waitForFinished(hungWaitMs()));
    }

private Q_SLOTS:
    void reportsAreFound_data()
    {
        QTest::addColumn<QStringList>("writes");  // one run of the child each
        QTest::addColumn<QString>("report");  // its first line; empty: none
        QTest::newRow("ordinary output") << QStringList{"Serveur de développement Dorvel\nPort 8765 indisponible.\n"}
                                         << "";
        QTest::newRow("address") << QStringList{"prêt\n==12==ERROR: AddressSanitizer: heap-use-after-free\n    #0 f\n"}
                                 << "==12==ERROR: AddressSanitizer: heap-use-after-free";
        QTest::newRow("leak") << QStringList{"==7==ERROR: LeakSanitizer: detected memory leaks\n"}
                              << "==7==ERROR: LeakSanitizer: detected memory leaks";
        QTest::newRow("leak check crash") << QStringList{"==7==LeakSanitizer has encountered a fatal error.\n"}
                                          << "==7==LeakSanitizer has encountered a fatal error.";
        QTest::newRow("undefined behaviour")
            << QStringList{"dev_rows.cpp:12:5: runtime error: signed integer overflow\n"}
            << "dev_rows.cpp:12:5: runtime error: signed integer overflow";
        QTest::newRow("after a restart") << QStringList{"premier\n", "==3==ERROR: AddressSanitizer: SEGV\n"}
                                         << "==3==ERROR: AddressSanitizer: SEGV";
        QTest::newRow("a line in two pieces") << QStringList{"==3==ERROR: Address", "Sanitizer: SEGV\n"}
                                              << "==3==ERROR: AddressSanitizer: SEGV";
    }

    void reportsAreFound()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, report);
        QProcess process;
        ChildErrorLog errors(process);
        QString found;
        for (const QString& text : writes) {
            run(process, text);
            found = errors.sanitizerReport();
        }
        QCOMPARE(found.section(QLatin1Char('\n'), 0, 0), report);
        // The first report stays, whatever comes after it.
        run(process, QStringLiteral("==9==ERROR: AddressSanitizer: autre\n"));
        if (!report.isEmpty())
            QCOMPARE(errors.sanitizerReport().section(QLatin1Char('\n'), 0, 0), report);
    }
};

QTEST_GUILESS_MAIN(TestChildErrorLog)
#include "test_child_error_log.moc"
