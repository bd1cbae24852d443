#include "main/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

InstanceLock::InstanceLock(const QString& databasesFolder) : m_folder(databasesFolder) {}

InstanceLock::~InstanceLock()
{
#ifdef Q_OS_UNIX
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

QString InstanceLock::pathIn(const QString& databasesFolder)
{
    return QDir(databasesFolder).filePath(QStringLiteral("dorvel.lock"));
}

bool InstanceLock::acquire()
{
    QDir().mkpath(m_folder);
#ifdef Q_OS_UNIX
    // The system's own lock on the open file: it goes with the process, however that ends, so
    // nothing is ever stale, and taking it writes nothing (a written lock file is synced to
    // disk, which costs the start more than a millisecond).
    const QByteArray path = QFile::encodeName(pathIn(m_folder));
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return true;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        m_descriptor = descriptor;
        return true;
    }
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(descriptor);
    return !heldElsewhere;
#else
    m_portableLock = std::make_unique<QLockFile>(pathIn(m_folder));
    // Only a lock whose process is gone is stale, however long the instance has been running.
    m_portableLock->setStaleLockTime(0);
    if (m_portableLock->tryLock(0))
        return true;
    return m_portableLock->error() != QLockFile::LockFailedError;
#endif
}
