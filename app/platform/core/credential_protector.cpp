#include "platform/core/credential_protector.h"

#include "platform/core/credential_key_error.h"
#include "platform/core/shared_library.h"
#include "platform/core/small_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

#include <mutex>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral("dvp1:");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::mutex keyMutex;

// libsodium is opened when the first code is sealed or opened, not at start.
struct LibSodium {
    SharedLibrary library{QStringLiteral(DORVEL_LIBSODIUM_FILE)};
    DORVEL_LIBRARY_FUNCTION(sodium_init);
    DORVEL_LIBRARY_FUNCTION(randombytes_buf);
    DORVEL_LIBRARY_FUNCTION(crypto_secretbox_easy);
    DORVEL_LIBRARY_FUNCTION(crypto_secretbox_open_easy);
};

const LibSodium& sodium()
{
    static const LibSodium functions;
    return functions;
}

void ensureSodium()
{
    if (sodium().sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

CredentialKeyError unreadable(const QString& path)
{
    return CredentialKeyError(QStringLiteral("La clé de protection des identifiants ne peut pas être lue : ")
                              + shown(path) + QStringLiteral("."));
}

CredentialKeyError keptFromOthersError(const QString& path)
{
    return CredentialKeyError(
        QStringLiteral("La clé de protection des identifiants est lisible par d'autres utilisateurs et ses droits "
                       "ne peuvent pas être restreints : ")
        + shown(path) + QStringLiteral("."));
}

CredentialKeyError unwritable(const QString& path)
{
    return CredentialKeyError(QStringLiteral("La clé de protection des identifiants ne peut pas être écrite : ")
                              + shown(path) + QStringLiteral("."));
}

// The key file's first bytes, enough to tell a key from anything else; nothing when there is no
// key file. A pipe or a device in its place is no key and is never waited on.
std::optional<QByteArray> readKeyFile(const QString& path)
{
    SmallFile file(path);
    switch (file.state()) {
    case SmallFile::State::missing:
        return std::nullopt;
    case SmallFile::State::notRegular:
    case SmallFile::State::unreadable:
        throw unreadable(path);
    case SmallFile::State::open:
        break;
    }
    // A key others may read is no secret: it is made the owner's alone, or refused.
    if (!file.keepToOwner())
        throw keptFromOthersError(path);
    std::optional<QByteArray> bytes = file.read(crypto_secretbox_KEYBYTES);
    if (!bytes)
        throw unreadable(path);
    return bytes;
}

bool isKey(const std::optional<QByteArray>& bytes)
{
    return bytes && bytes->size() == crypto_secretbox_KEYBYTES;
}

bool syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#if defined(Q_OS_UNIX)
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

// A damaged key keeps its bytes under another name, in case it can be mended.
void setAside(const QString& path)
{
    const QString base = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QStringLiteral("-") + QString::number(n);
    if (!QFile::rename(path, aside))
        throw unwritable(path);
}

// Written whole to a file of its own, then moved into place without replacing a key that
// another process put there meanwhile (that one is used instead).
QByteArray createKey(const QString& path)
{
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    sodium().randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw unwritable(path);
    QTemporaryFile draft(folder + QStringLiteral("/credential.key.XXXXXX"));
    if (!draft.open())
        throw unwritable(path);
    draft.setPermissions(kOwnerOnly);
    if (draft.write(key) != key.size() || !syncToDisk(draft))
        throw unwritable(path);
    if (draft.rename(path)) {
        draft.setAutoRemove(false);
        return key;
    }
    const std::optional<QByteArray> theirs = readKeyFile(path);
    if (isKey(theirs))
        return *theirs;
    throw unwritable(path);
}

// The key to seal a credential with: the stored one, else a new one.
QByteArray sealingKey()
{
    std::lock_guard lock(keyMutex);
    ensureSodium();
    const QString path = CredentialProtector::keyPath();
    const std::optional<QByteArray> stored = readKeyFile(path);
    if (isKey(stored))
        return *stored;
    if (stored)
        setAside(path);
    return createKey(path);
}

// The key to open a credential with: nothing when it is missing or damaged.
std::optional<QByteArray> openingKey()
{
    std::lock_guard lock(keyMutex);
    ensureSodium();
    std::optional<QByteArray> stored = readKeyFile(CredentialProtector::keyPath());
    if (!isKey(stored))
        return std::nullopt;
    return stored;
}

} // namespace

QString CredentialProtector::keyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/dorvel/credential.key");
}

bool CredentialProtector::isProtected(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

QString CredentialProtector::protect(const QString& plain)
{
    const QByteArray key = sealingKey();
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    sodium().randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    sodium().crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> CredentialProtector::unprotect(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead)
        return std::nullopt;
    const std::optional<QByteArray> key = openingKey();
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const int rc = sodium().crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES),
                                              nonce, reinterpret_cast<const unsigned char*>(key->constData()));
    if (rc != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}
