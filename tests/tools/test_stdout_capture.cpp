#include "support/stdout_capture.h"

#include "main/ui_wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

const char* const kCaughtFailures = "DORVEL_CAUGHT_FAILURES";

} // namespace

// Checks that fail while standard output is caught: run by the test below, in a process of its
// own, so that their failures are only read.
class CaughtFailures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void verifyFailsWhileCaught()
    {
        StdoutCapture output;
        std::puts("[sync] ligne du journal avant l'échec");
        QVERIFY2(1 + 1 == 3, "échec voulu");
    }

    void compareFailsWhileCaught()
    {
        StdoutCapture output;
        std::puts("[sync] autre ligne du journal");
        QCOMPARE(1 + 1, 3);
    }

    void passesWhileCaught()
    {
        StdoutCapture output;
        std::puts("[sync] ligne d'une fonction qui passe");
        QVERIFY(output.text().contains(QStringLiteral("qui passe")));
    }
};

// What a test writes while it catches standard output stays caught, but a failed check still
// says, on the real output, which function failed, why and where.
class TestStdoutCapture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFailureWhileCaughtStillNamesItsFunction()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kCaughtFailures), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(hungWaitMs()));
        const QString printed = QString::fromUtf8(child.readAllStandardOutput());

        QCOMPARE(child.exitCode(), 2);
        QVERIFY2(printed.contains(QStringLiteral("FAIL!  : CaughtFailures::verifyFailsWhileCaught() '1 + 1 == 3' "
                                                 "returned FALSE. (échec voulu)")),
                 qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("FAIL!  : CaughtFailures::compareFailsWhileCaught() Compared values "
                                                 "are not the same")),
                 qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("   Actual   (1 + 1): 2")), qPrintable(printed));
        QCOMPARE(printed.count(QStringLiteral("   Loc: [")), 2);
        QVERIFY(printed.contains(QStringLiteral("PASS   : CaughtFailures::passesWhileCaught()")));
        QVERIFY2(!printed.contains(QStringLiteral("[sync]")), qPrintable(printed));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(kCaughtFailures)) {
        CaughtFailures failures;
        return QTest::qExec(&failures, argc, argv);
    }
    TestStdoutCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stdout_capture.moc"
