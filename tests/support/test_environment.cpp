#include "support/test_environment.h"

#include "database/app_database.h"
#include "platform/core/clock.h"

#include <QDir>

TestEnvironment::TestEnvironment() : m_dir(std::make_unique<QTemporaryDir>()), m_previousDir(QDir::currentPath())
{
    qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (m_dir->path() + QStringLiteral("/runtime")).toUtf8());
    QDir(m_dir->path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_dir->path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir::setCurrent(m_dir->path());
}

TestEnvironment::~TestEnvironment()
{
    QCoro::waitFor(AppDatabase::instance().fermerEtRenommer());
    Clock::setFixed(std::nullopt);
    QDir::setCurrent(m_previousDir);
}

QString TestEnvironment::path(const QString& relative) const
{
    return QDir(m_dir->path()).filePath(relative);
}

void TestEnvironment::fixClock(const QDateTime& local)
{
    Clock::setFixedLocal(local);
}
