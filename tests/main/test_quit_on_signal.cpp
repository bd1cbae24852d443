// A signal (the desktop logging out, Ctrl+C in the terminal) ends the program's loop without
// closing its window: nobody is there to answer the question about typing not saved, and the
// program goes on to close its store.

#include "main/my_app.h"
#include "main/quit_on_signal.h"
#include "main/shown_dialog.h"
#include "platform/ui/unsaved_typing.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>

class TestQuitOnSignal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MyApp::configureToolkit();
        // As a terminal starts the program, whatever started this test (SIGHUP ignored, say).
        for (const int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    }

    void aSignalEndsTheLoopWithoutAQuestion_data()
    {
        QTest::addColumn<int>("stopSignal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalEndsTheLoopWithoutAQuestion()
    {
        QFETCH(int, stopSignal);
        auto* screen = new QLineEdit;
        screen->setText(QStringLiteral("Kasongo"));
        UnsavedTyping::declare(screen, [] { return std::optional<QString>(QStringLiteral("de la fiche du nouvel élève")); });
        MyApp window(screen);
        window.show();
        const QuitOnSignal quitOnSignal;
        // A question shown instead would hold the loop: the loop ends and says so.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [] {
            if (visibleDialog(QStringLiteral("confirmDialog")))
                QCoreApplication::exit(1);
        });
        watch.start(10);
        QTimer::singleShot(0, [stopSignal] { std::raise(stopSignal); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
    }

    // A signal ignored when the program started (SIGHUP under nohup) stays ignored: the loop
    // runs on past it.
    void aSignalIgnoredAtStartLeavesTheLoopRunning()
    {
        std::signal(SIGHUP, SIG_IGN);
        auto asATerminalStarts = qScopeGuard([] { std::signal(SIGHUP, SIG_DFL); });
        const QuitOnSignal quitOnSignal;
        QVERIFY(loopRunsOnPast(SIGHUP));
    }

    // Two signals may come, a terminal's Ctrl+C twice, or a desktop logging out while a script
    // stops the program: the later one, come once the loop has ended, leaves the wait for the
    // store's closing (a loop of its own) to its end.
    void aSignalAfterTheLoopLeavesTheClosingAlone()
    {
        MyApp window(new QLineEdit);
        window.show();
        const QuitOnSignal quitOnSignal;
        QTimer::singleShot(0, [] { std::raise(SIGINT); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(loopRunsOnPast(SIGTERM));
    }

private:
    // Whether a loop of its own (the wait for the store's closing, say) runs on past the signal:
    // its wake-up is read within the loop, and a quit it asked for would end the loop there.
    static bool loopRunsOnPast(int signal)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&loop, signal] {
            std::raise(signal);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
        });
        return loop.exec() == 7;
    }
};

QTEST_MAIN(TestQuitOnSignal)
#include "test_quit_on_signal.moc"
