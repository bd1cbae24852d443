#include "support/test_environment.h"

#include "main/ui_wait.h"
#include "platform/core/clock.h"
#include "sqlite/sql_worker.h"
#include "store/app_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

namespace {

void useSettingsFolder(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>()), m_previousDir(QDir::currentPath())
{
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        m_variables << Variable{name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                                      : std::nullopt};
    qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (m_dir->path() + QStringLiteral("/runtime")).toUtf8());
    // The toolkit keeps the settings folder it first found for the whole process (the file
    // dialog's among them): each test's goes with the test.
    useSettingsFolder(m_dir->path() + QStringLiteral("/config"));
    QDir(m_dir->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir->path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir::setCurrent(m_dir->path());
}

TestEnvironment::~TestEnvironment()
{
    // The store closes only once it has no work left, so that nothing the test started runs
    // into the closed file; work that never ends fails the test that left it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (!waitUntil([] { return !SqlWorker::instance().hasWork(); })
        && QTest::currentTestFunction())
        QTest::qFail("the test left store work running", __FILE__, __LINE__);
    QCoro::waitFor(AppDatabase::instance().fermerEtRenommer());
    Clock::setFixed(std::nullopt);
    QDir::setCurrent(m_previousDir);
    for (const Variable& variable : std::as_const(m_variables)) {
        if (variable.previous)
            qputenv(variable.name, *variable.previous);
        else
            qunsetenv(variable.name);
    }
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    useSettingsFolder(config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config);
}

QString TestEnvironment::path(const QString& relative) const
{
    return QDir(m_dir->path()).filePath(relative);
}

void TestEnvironment::fixClock(const QDateTime& local)
{
    Clock::setFixedLocal(local);
}
