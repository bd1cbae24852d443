#include "main/my_app.h"
#include "main/show_root.h"
#include "main/ui_wait.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/unawaited_task.h"

#include <QAction>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace {

// Fails once the trigger fires, as a store call fails when its answer comes: long after the task
// was started and its handle dropped. An action, as its signal carries no private tag for the
// awaiter to bind.
QCoro::Task<int> failingLater(QAction* trigger)
{
    co_await qCoro(trigger, &QAction::triggered);
    throw std::runtime_error("disque plein");
}

QCoro::Task<void> failing() { throw std::runtime_error("table absente"); co_return; }

QCoro::Task<int> succeeding() { co_return 4; }

} // namespace

class TestUnawaitedTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void failureIsShownInRedAndWrittenToTheDebugOutput()
    {
        std::unique_ptr<MyApp> root;
        QList<SnackBarMessage> messages;
        showRoot(root, new QWidget, {800, 600}, messages);
        QTest::ignoreMessage(QtWarningMsg, "Tâche interrompue : table absente");
        UnawaitedTask::start(failing());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("table absente"));
        QCOMPARE(messages.first().background, std::optional<QColor>(MeaningColors::failure()));
    }

    void laterFailureIsShownToo()
    {
        std::unique_ptr<MyApp> root;
        QList<SnackBarMessage> messages;
        showRoot(root, new QWidget, {800, 600}, messages);
        QAction trigger;
        UnawaitedTask::start(failingLater(&trigger));
        QVERIFY(messages.isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "Tâche interrompue : disque plein");
        trigger.trigger();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("disque plein"));
    }

    void successSaysNothing()
    {
        std::unique_ptr<MyApp> root;
        QList<SnackBarMessage> messages;
        showRoot(root, new QWidget, {800, 600}, messages);
        UnawaitedTask::start(succeeding());
        QVERIFY(messages.isEmpty());
    }

    // Once the window is gone only the debug output says it.
    void failureWithoutTheWindowGoesToTheDebugOutputOnly()
    {
        QVERIFY(!MyApp::scaffoldMessengerKey());
        QTest::ignoreMessage(QtWarningMsg, "Tâche interrompue : table absente");
        UnawaitedTask::start(failing());
    }
};

QTEST_MAIN(TestUnawaitedTask)
#include "test_unawaited_task.moc"
