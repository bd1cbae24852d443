#include "platform/core/credential_protector.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace {

const QString kPrefix = QStringLiteral("dvp1:");

std::mutex keyMutex;

void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray readOrCreateKey()
{
    std::lock_guard lock(keyMutex);
    ensureSodium();
    const QString path = CredentialProtector::keyPath();
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.readAll();
        if (key.size() == crypto_secretbox_KEYBYTES)
            return key;
        file.close();
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // Created readable by its owner only, before any byte of the key is written.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot write the credential key");
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    out.close();
    return key;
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
    const QByteArray key = readOrCreateKey();
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

QString CredentialProtector::unprotect(const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead)
        return stored;
    const QByteArray key = readOrCreateKey();
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES),
                                              nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    if (rc != 0)
        return stored;
    return QString::fromUtf8(message);
}
