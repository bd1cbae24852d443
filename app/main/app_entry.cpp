#include "main/app_entry.h"

#include "main/application_start.h"
#include "main/instance_lock.h"
#include "main/my_app.h"
#include "main/quit_on_signal.h"
#include "main/startup_gate.h"
#include "platform/ui/unawaited_task.h"
#include "sqlite/sql_worker.h"
#include "store/app_database.h"

#include <QApplication>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

std::unique_ptr<MyApp> rootFor(QWidget* home)
{
    auto root = std::make_unique<MyApp>(home);
    root->resize(1280, 720);
    return root;
}

// The store opens on its worker while the root that will hold the gate is built, polished and
// given its window; the root is shown only once the store is open, or with the page that says
// why it is not.
QCoro::Task<void> startApplication(std::unique_ptr<MyApp>& root, InstanceLock& lock)
{
    QCoro::Task<QWidget*> preparing = ApplicationStart::prepare(lock);
    std::unique_ptr<MyApp> prepared = rootFor(new StartupGate(AppDatabase::instance()));
    prepared->ensurePolished();
    prepared->winId();
    if (QWidget* failure = co_await std::move(preparing))
        prepared = rootFor(failure);
    root = std::move(prepared);
    root->show();
}

// Queued statements run to their end and the journal is folded back into the file, so that a
// single database file is left, however the event loop ended.
QCoro::Task<void> closeStore()
{
    try {
        co_await AppDatabase::instance().fermer();
    } catch (...) {
        // Nothing more can be done on the way out; the next start reads the journal.
    }
}

} // namespace

int dorvel_app_main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The store's thread, and its event loop, start once the application exists: started
    // before, the thread's loop may come first and Qt warns that it "cannot be used without
    // QApplication". It is ready long before the store's first job.
    SqlWorker::instance();
    QApplication::setApplicationName(QStringLiteral("dorvel"));
    MyApp::configureToolkit();
    const QuitOnSignal quitOnSignal;
    // Held until the process ends, before anything reads the store's folder.
    InstanceLock lock(AppDatabase::databasesFolder());
    std::unique_ptr<MyApp> root;
    UnawaitedTask::start(startApplication(root, lock));
    const int code = application.exec();
    root.reset();
    QCoro::waitFor(closeStore());
    return code;
}
