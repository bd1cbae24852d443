#include "main/application_start.h"

#include "config/app_mode.h"
#include "main/error_page.h"
#include "main/instance_lock.h"
#include "main/startup_gate.h"
#include "store/app_database.h"

#include <QDir>

QCoro::Task<QWidget*> ApplicationStart::homePage(InstanceLock& lock)
{
    if (QWidget* failure = co_await prepare(lock))
        co_return failure;
    co_return new StartupGate(AppDatabase::instance());
}

QCoro::Task<QWidget*> ApplicationStart::prepare(InstanceLock& lock)
{
    if (!lock.acquire())
        co_return ErrorPage::forSecondInstance(QDir::currentPath());
    try {
        // The mode first (it selects the server prefixes), then the store.
        co_await AppMode::instance().initialize();
        co_await AppDatabase::instance().initialize();
        co_return nullptr;
    } catch (...) {
        // Without a store nothing can go on: the error page says why, and the file is left as
        // it is for whoever can mend it.
        co_return ErrorPage::forDatabaseFailure(std::current_exception(), AppDatabase::databasePath());
    }
}
