#include "main/instance_lock.h"

#include <QDir>

InstanceLock::InstanceLock(const QString& databasesFolder)
    : m_folder(databasesFolder), m_lock(pathIn(databasesFolder))
{
    // Only a lock whose process is gone is stale, however long the instance has been running.
    m_lock.setStaleLockTime(0);
}

QString InstanceLock::pathIn(const QString& databasesFolder)
{
    return QDir(databasesFolder).filePath(QStringLiteral("dorvel.lock"));
}

bool InstanceLock::acquire()
{
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0))
        return true;
    return m_lock.error() != QLockFile::LockFailedError;
}
