#include "main/app_entry.h"

#include "config/app_mode.h"
#include "database/app_database.h"
#include "main/error_page.h"
#include "main/my_app.h"
#include "main/startup_gate.h"

#include <QApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

// The mode first (it selects the server prefixes), then the store, and only then the root.
QCoro::Task<void> startApplication(std::unique_ptr<MyApp>& root)
{
    QWidget* home = nullptr;
    try {
        co_await AppMode::instance().initialize();
        co_await AppDatabase::instance().initialize();
        home = new StartupGate(AppDatabase::instance());
    } catch (...) {
        // Without a store nothing can go on: the error page says why, and the file is left as
        // it is for whoever can mend it.
        home = ErrorPage::forDatabaseFailure(std::current_exception(), AppDatabase::databasePath());
    }
    root = std::make_unique<MyApp>(home);
    root->resize(1280, 720);
    root->show();
}

} // namespace

int dorvel_app_main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dorvel"));
    MyApp::configureToolkit();
    std::unique_ptr<MyApp> root;
    startApplication(root);
    const int code = application.exec();
    root.reset();
    return code;
}
