/*
 * Sorts a path into one of four states in the constructor; keepToOwner() and read() then act only
 * on the open state. On Unix both use the one descriptor held until destruction, so they reach the
 * same file even if the path is renamed meanwhile. Elsewhere each call goes back to the path.
 */
#include "platform/core/small_file.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(Q_OS_UNIX)
SmallFile::SmallFile(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        // A link that leads nowhere is there all the same: it is unreadable, not missing.
        struct stat link {};
        // errno is tested before lstat() runs, since that call may overwrite it.
        const bool nothingThere = errno == ENOENT && ::lstat(native.constData(), &link) != 0;
        m_state = nothingThere ? State::missing : State::unreadable;
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        m_state = State::unreadable;
    else if (!S_ISREG(info.st_mode))
        m_state = State::notRegular;
    else
        m_state = State::open;
}

SmallFile::~SmallFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SmallFile::keepToOwner()
{
    struct stat info {};
    if (m_state != State::open || ::fstat(m_fd, &info) != 0)
        return false;
    // Mode 0644 has group and other bits, so it becomes 0600; 0400 or 0700 has none and stays as
    // it is.
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::fchmod(m_fd, S_IRUSR | S_IWUSR) == 0;
}

std::optional<QByteArray> SmallFile::read(qsizetype limit)
{
    if (m_state != State::open)
        return std::nullopt;
    // With a limit of 10 the buffer holds 11 bytes: a file of 25 gives 11, one of 4 is cut back to
    // 4 below.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(m_fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        // A signal came before any byte was read: the same read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}
#else
namespace {

constexpr QFileDevice::Permissions kOthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

SmallFile::SmallFile(const QString& path) : m_path(path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to nothing fails it while isSymLink() still holds.
    if (!info.exists() && !info.isSymLink())
        m_state = State::missing;
    else if (!info.exists())
        m_state = State::unreadable;
    else if (!info.isFile())
        m_state = State::notRegular;
    else
        m_state = State::open;
}

SmallFile::~SmallFile() = default;

bool SmallFile::keepToOwner()
{
    if (m_state != State::open)
        return false;
    if (!(QFile::permissions(m_path) & kOthersRights))
        return true;
    return QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QByteArray> SmallFile::read(qsizetype limit)
{
    if (m_state != State::open)
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    // An empty result can be an empty file or a failed read; only error() tells them apart.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}
#endif
