/*
 * Seals short codes, tampers with the key file they depend on, and checks what opening and sealing
 * do next. Sealing creates the key file when there is none, and both directions read it
 * afterwards. Two kinds of trouble are kept apart: a key that is missing or has the wrong content
 * gives an empty optional on opening, while a key that cannot be read or written raises
 * CredentialKeyError, whose whole message is compared, path included. Each test builds its
 * TestEnvironment before asking for the key path, and works on the real file from there.
 */
#include "platform/core/credential_key_error.h"
#include "platform/core/credential_protector.h"
#include "support/file_size_limit.h"
#include "support/test_environment.h"
#include "support/without_root_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so an empty result
// alone does not tell the two apart.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening truncates, so writing an empty array leaves a file of length 0; the "emptied" case
// relies on this.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Hidden files are included so that a leftover beside the key would show. Pipes and devices are
// not listed without QDir::System, which is why the test of special files makes its own listing.
QStringList keyFolderListing()
{
    return QDir(QFileInfo(CredentialProtector::keyPath()).path()).entryList(QDir::Files | QDir::Hidden);
}

// Returns an empty string when the action succeeds, so comparing with an expected message also
// fails if nothing was thrown. Exceptions of other types pass through.
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CredentialKeyError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestCredentialProtector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealedCodeOpensWithItsKey()
    {
        TestEnvironment env;
        const QString sealed = CredentialProtector::protect(QStringLiteral("AB12CD3"));
        QVERIFY(CredentialProtector::isProtected(sealed));
        QCOMPARE(CredentialProtector::unprotect(sealed), std::optional<QString>(QStringLiteral("AB12CD3")));
        // The low eight bits of Qt's permission flags hold the rights of the group (0x70) and of
        // others (0x07); none may be set.
        QCOMPARE(QFile::permissions(CredentialProtector::keyPath()) & 0x0ff, QFileDevice::Permissions{});
        // A code written before protection existed reads as itself.
        QCOMPARE(CredentialProtector::unprotect(QStringLiteral("ZZ99ZZ9")), std::optional<QString>(QStringLiteral("ZZ99ZZ9")));
    }

    // A key lost or damaged opens nothing (the sealed text is never taken for the code), and the
    // next seal never writes over the key file that is there: a damaged one is kept aside.
    void damagedKeyOpensNothingAndIsKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("emptied") << "emptied";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("another user's key") << "other";
    }

    void damagedKeyOpensNothingAndIsKept()
    {
        QFETCH(QString, damage);
        TestEnvironment env;
        const QString path = CredentialProtector::keyPath();
        const QString sealed = CredentialProtector::protect(QStringLiteral("AB12CD3"));
        // Stays empty for "deleted" and "emptied". The "random" case has 100 bytes, a length no
        // key has; "other" has exactly the 32 bytes of a key, so only its value is wrong.
        QByteArray damaged;
        if (damage == QLatin1String("deleted"))
            QVERIFY(QFile::remove(path));
        else if (damage == QLatin1String("random"))
            damaged = randomBytes(100, 7);
        else if (damage == QLatin1String("other"))
            damaged = randomBytes(32, 8);
        if (damage != QLatin1String("deleted"))
            writeFile(path, damaged);

        QCOMPARE(CredentialProtector::unprotect(sealed), std::optional<QString>());
        // The text carries the prefix of a sealed code but its payload cannot be decoded: it opens
        // as nothing, whereas a text without the prefix is returned unchanged.
        QVERIFY(!CredentialProtector::unprotect(QStringLiteral("dvp1:not-base64")));

        // Sealing must work again at once in all four cases, with a key of 32 bytes in place
        // afterwards.
        const QString again = CredentialProtector::protect(QStringLiteral("XY98ZW7"));
        QCOMPARE(CredentialProtector::unprotect(again), std::optional<QString>(QStringLiteral("XY98ZW7")));
        QCOMPARE(readFile(path).size(), 32);
        // A key of the right length cannot be recognised as foreign, so it stays in use, seals the
        // new code, and nothing is set aside.
        if (damage == QLatin1String("other")) {
            QCOMPARE(readFile(path), damaged);
            QCOMPARE(keyFolderListing(), QStringList{QStringLiteral("credential.key")});
        } else if (damage != QLatin1String("deleted")) {
            // The file set aside has a suffix after this prefix, so it is found by filtering, and
            // its bytes must be the damaged ones unchanged.
            const QStringList aside = keyFolderListing().filter(QStringLiteral("credential.key.damaged-"));
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readFile(QFileInfo(path).path() + QLatin1Char('/') + aside.first()), damaged);
        }
    }

    void keyReadableByOthersIsMadeTheOwnersAlone()
    {
        TestEnvironment env;
        const QString path = CredentialProtector::keyPath();
        const QString sealed = CredentialProtector::protect(QStringLiteral("AB12CD3"));
        const QByteArray key = readFile(path);
        // This is mode 644. Opening a code is enough to take the rights of group and others away,
        // and the key's bytes must not change, or codes sealed earlier would be lost.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        QCOMPARE(CredentialProtector::unprotect(sealed), std::optional<QString>(QStringLiteral("AB12CD3")));
        QCOMPARE(QFile::permissions(path) & 0x00ff, QFileDevice::Permissions{});
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
        QCOMPARE(readFile(path), key);
    }

    // A key its owner may not read (mode 200) is an error saying so; it is left as it is.
    void unreadableKeyIsAnErrorAndLeftAlone()
    {
        TestEnvironment env;
        const QString path = CredentialProtector::keyPath();
        const QString sealed = CredentialProtector::protect(QStringLiteral("AB12CD3"));
        const QByteArray key = readFile(path);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        {
            WithoutRootOverride asAUser;
            // Mode 200 does not stop a privileged process from reading, so the probe tries first
            // and the test is skipped where the mode has no effect.
            QFile probe(path);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this process reads files whatever their mode");
            const QString expected =
                QStringLiteral("La clé de protection des identifiants ne peut pas être lue : ") + path + QStringLiteral(".");
            QCOMPARE(failureOf([&] { CredentialProtector::unprotect(sealed); }), expected);
            QCOMPARE(failureOf([&] { CredentialProtector::protect(QStringLiteral("XY98ZW7")); }), expected);
        }
        QCOMPARE(readFile(path), key);
        QCOMPARE(keyFolderListing(), QStringList{QStringLiteral("credential.key")});
    }

    // Only a regular file is a key: a pipe, a device or a folder in its place is a key that
    // cannot be read, said at once (a pipe nobody writes to would hold open() for good), and
    // left where it is.
    void keyThatIsNoFileIsAnErrorAndLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("endless device") << "zero";
        QTest::newRow("empty device") << "null";
        QTest::newRow("folder") << "folder";
    }

    void keyThatIsNoFileIsAnErrorAndLeftAlone()
    {
        QFETCH(QString, kind);
        TestEnvironment env;
        const QString path = CredentialProtector::keyPath();
        const QString sealed = CredentialProtector::protect(QStringLiteral("AB12CD3"));
        // The real key has to go first: mkfifo, mkdir and link all fail when the name is already
        // taken.
        QVERIFY(QFile::remove(path));
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/") + kind, path));

        const QString expected =
            QStringLiteral("La clé de protection des identifiants ne peut pas être lue : ") + path + QStringLiteral(".");
        QCOMPARE(failureOf([&] { CredentialProtector::unprotect(sealed); }), expected);
        QCOMPARE(failureOf([&] { CredentialProtector::protect(QStringLiteral("XY98ZW7")); }), expected);
        // QDir::System makes pipes and devices visible. A single entry shows that the object was
        // not moved aside and no new key was written next to it.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("credential.key")});
        struct stat info {};
        // lstat describes the link itself; stat would follow it to the device, and the S_ISLNK
        // check could not succeed.
        QCOMPARE(::lstat(native.constData(), &info), 0);
        if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        else
            QVERIFY(S_ISLNK(info.st_mode));
    }

    // A key that cannot be written whole (a full disk) is an error, and no key is left: no code
    // is ever sealed with a key that is not kept.
    void failedKeyWriteIsAnError()
    {
        TestEnvironment env;
        const QString path = CredentialProtector::keyPath();
        // The folder is created beforehand, so the failure comes from writing the key and not from
        // a missing folder.
        QDir().mkpath(QFileInfo(path).path());
        QString failure;
        {
            // The limit of 10 is below the 32 bytes of a key, so the write stops partway. It ends
            // with this block, before the last seal.
            FileSizeLimit fullDisk(10);
            failure = failureOf([] { CredentialProtector::protect(QStringLiteral("AB12CD3")); });
        }
        QCOMPARE(failure,
                 QStringLiteral("La clé de protection des identifiants ne peut pas être écrite : ") + path + QStringLiteral("."));
        QVERIFY(keyFolderListing().isEmpty());
        // The failure leaves nothing behind that blocks later use: once the limit is gone, the
        // same call creates a key and seals.
        QVERIFY(CredentialProtector::isProtected(CredentialProtector::protect(QStringLiteral("AB12CD3"))));
    }
};

QTEST_GUILESS_MAIN(TestCredentialProtector)
#include "test_credential_protector.moc"
