/*
 * Gives a test a disk that can really run full, by mounting a tmpfs of a chosen size on a folder.
 * fill uses up its space through one filler file and makeRoom gives it back. A refused mount does
 * not throw: it leaves its reason in m_whyNot.
 */
#include "support/small_file_system.h"

#include "store/app_database.h"
#include "support/test_environment.h"

#include <QTest>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes)
    : m_folder(folder), m_filler(folder + QStringLiteral("/.filler"))
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        m_mounted = true;
    else
        m_whyNot = QStringLiteral("cannot mount a small file system on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

std::unique_ptr<SmallFileSystem> SmallFileSystem::underTheStore(const QString& workingFolder, qint64 bytes)
{
    // The mount belongs between these two calls, because files opened before it would stay on the
    // file system underneath.
    await(AppDatabase::instance().fermerEtRenommer());
    auto fileSystem = std::make_unique<SmallFileSystem>(workingFolder + QStringLiteral("/var"), bytes);
    await(AppDatabase::instance().initialize());
    return fileSystem;
}

void SmallFileSystem::addFullDiskRows()
{
    QTest::addColumn<bool>("realFileSystem");
    QTest::addColumn<QString>("said");
    QTest::newRow("full file system") << true << QStringLiteral("Espace disque insuffisant : l'enregistrement n'a pas été fait.");
    // A write past the file-size limit is an I/O error to SQLite, not a full disk.
    QTest::newRow("file size limit") << false
                                     << QStringLiteral("Le disque a refusé l'écriture (plein ou défaillant) : "
                                                       "l'enregistrement n'a pas été fait.");
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount away even while files on it are open, where a plain unmount would
    // fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallFileSystem::fill(qint64 leftFree)
{
    const int fd = ::open(QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Large blocks first, then single bytes, so that not one byte is left.
    const QByteArray block(64 * 1024, 'f');
    // Sizes halve from 65536 down to 1, each repeated until a write fails or falls short.
    for (qsizetype size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.constData(), size_t(size)) == size) {
        }
    if (leftFree > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // Cuts leftFree bytes off the filler's end, or empties it when it holds fewer.
        if (::ftruncate(fd, std::max<off_t>(0, size - off_t(leftFree))) != 0)
            qWarning("cannot give room back on the small file system");
    }
    ::close(fd);
}

void SmallFileSystem::makeRoom()
{
    // fill has closed its descriptor, so removal frees the space at once.
    QFile::remove(m_filler);
}
