#include "main/app_entry.h"

#include "database/app_database.h"
#include "main/application_start.h"
#include "main/instance_lock.h"
#include "main/my_app.h"

#include <QApplication>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

QCoro::Task<void> startApplication(std::unique_ptr<MyApp>& root, InstanceLock& lock)
{
    QWidget* home = co_await ApplicationStart::homePage(lock);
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
    // Held until the process ends, before anything reads the store's folder.
    InstanceLock lock(AppDatabase::databasesFolder());
    std::unique_ptr<MyApp> root;
    startApplication(root, lock);
    const int code = application.exec();
    root.reset();
    return code;
}
