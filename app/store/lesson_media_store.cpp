/*
 * Copies lesson media into a folder and can put that folder back when a later step fails. placeAll
 * settles the final names before it writes anything, copies to hidden temporary names, then
 * renames into place, noting its steps in a Placement. The caller ends with undo(), which reverses
 * the work from those notes, or keep(), which deletes the files set aside. placeOne handles a
 * single file and leaves no such notes.
 */
#include "store/lesson_media_store.h"

#include "store/app_database.h"
#include "store/state_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void requirePlainFolderName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw StateError(QStringLiteral("Identifiant invalide pour le dossier des médias : ") + name);
}

// The copy is made here rather than by the library so that the system's reason for a refused
// write is known: a full disk is said plainly, other failures keep the system's words.
int copyBytes(const QString& source, const QString& target)
{
    // Answers 0 or the errno of the call that failed. Each return reads errno before the guards
    // close the descriptors, so closing cannot change the reported reason.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    struct stat info {};
    if (::fstat(in, &info) != 0)
        return errno;
    // O_EXCL refuses a target that already exists, so the caller must give a fresh name. The
    // source's permission bits are passed on, less what the umask removes.
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           info.st_mode & 0777);
    if (out < 0)
        return errno;
    const auto closeOut = qScopeGuard([out] { ::close(out); });
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        // A write may take fewer bytes than asked: if 100000 of 262144 go out, the next call
        // starts at offset 100000 with 162144 left.
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, buffer.constData() + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            written += n;
        }
    }
}

void copyMedia(const QString& source, const QString& target)
{
    const int error = copyBytes(source, target);
    if (error == 0)
        return;
    QFile::remove(target);
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        throw AppError(QStringLiteral("Espace disque insuffisant : le média « %1 » n'a pas été copié.")
                           .arg(QFileInfo(source).fileName()));
    throw StateError(QStringLiteral("Impossible de copier le média ") + source + QStringLiteral(" : ")
                     + QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

// A lesson without a room takes "_" as that level: school A, year B and lesson C give
// media/A/B/_/C. A room that is set but empty is refused, not read as absent.
QString LessonMediaStore::folderFor(const QString& ecoleUuid, const QString& anneeScolaireUuid,
                                    const std::optional<QString>& salleUuid, const QString& leconUuid)
{
    const QString salle = salleUuid.value_or(QStringLiteral("_"));
    for (const QString& level : {ecoleUuid, anneeScolaireUuid, salle, leconUuid})
        requirePlainFolderName(level);
    return QDir(AppDatabase::databasesFolder())
        .filePath(QStringList{QStringLiteral("media"), ecoleUuid, anneeScolaireUuid, salle, leconUuid}.join(
            QLatin1Char('/')));
}

bool LessonMediaStore::isBlank(const std::optional<QString>& source)
{
    return !source || source->trimmed().isEmpty();
}

bool LessonMediaStore::isSameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    // A path that does not exist has an empty canonical form; without the first test two missing
    // files would count as the same one. Symbolic links are resolved, so two spellings of one file
    // match.
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The number goes before the last extension only: "a.tar.gz" with number 2 gives "a.tar_2.gz". The
// limit counts encoded bytes: after a stem of 254 letters a, the tail "_2.jpg" takes 6 bytes, so
// the stem is cut to 249.
QString LessonMediaStore::copyName(const QString& fileName, int number)
{
    constexpr qsizetype kMaxNameBytes = 255;
    const QFileInfo info(fileName);
    QString stem = info.completeBaseName();
    const QString suffix = info.suffix();
    QString tail = number > 1 ? QLatin1Char('_') + QString::number(number) : QString();
    if (!suffix.isEmpty())
        tail += QLatin1Char('.') + suffix;
    const qsizetype tailBytes = QFile::encodeName(tail).size();
    if (tailBytes >= kMaxNameBytes) {
        // An extension alone too long: the name is cut as a whole.
        QString whole = stem + tail;
        // A character outside the basic plane takes two QChars; both go together, so that no half
        // of a pair is left in the name.
        while (QFile::encodeName(whole).size() > kMaxNameBytes)
            whole.chop(whole.size() > 1 && whole.back().isLowSurrogate() ? 2 : 1);
        return whole;
    }
    while (!stem.isEmpty() && QFile::encodeName(stem).size() + tailBytes > kMaxNameBytes)
        stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
    return stem + tail;
}

// The file sits in the destination folder itself, so that the later rename stays within one file
// system.
QString LessonMediaStore::temporaryIn(const QDir& folder, const QString& ending)
{
    return folder.filePath(QStringLiteral(".") + QUuid::createUuid().toString(QUuid::WithoutBraces) + ending);
}

// Climbs until an existing folder or the root: with /d present, /d/media/A gives /d/media/A, then
// /d/media. undo() needs that order, as a parent can be removed only once its child is gone.
QStringList LessonMediaStore::missingFolders(const QString& folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(folder); !path.isEmpty() && !QFileInfo::exists(path);) {
        missing.append(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

void LessonMediaStore::Placement::undo()
{
    for (const QString& path : std::as_const(m_temporaries))
        QFile::remove(path);
    // The copies must go before the old files return, since QFile::rename does not overwrite an
    // existing file. Folders come last, because rmdir takes only empty ones.
    for (const QString& path : std::as_const(m_created))
        QFile::remove(path);
    for (const auto& [aside, original] : std::as_const(m_replaced))
        QFile::rename(aside, original);
    for (const QString& folder : std::as_const(m_foldersMade))
        QDir().rmdir(folder);
    m_temporaries.clear();
    m_created.clear();
    m_replaced.clear();
    m_foldersMade.clear();
}

void LessonMediaStore::Placement::keep()
{
    for (const auto& [aside, original] : std::as_const(m_replaced))
        QFile::remove(aside);
    m_replaced.clear();
}

void LessonMediaStore::copyReplacing(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        throw StateError(QStringLiteral("Impossible de créer le dossier des médias ") + targetInfo.absolutePath());
    // Written under a temporary name first, so that a failed copy never leaves half a file
    // under the media's own name.
    const QString temporary = targetInfo.absolutePath() + QStringLiteral("/.")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".part");
    copyMedia(source, temporary);
    std::error_code error;
    // This rename replaces an existing target, which QFile::rename refuses to do; until then the
    // former file stays whole.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        throw StateError(QStringLiteral("Impossible de copier le média ") + source + QStringLiteral(" vers ")
                         + target + QStringLiteral(" : ") + QString::fromStdString(error.message()));
    }
}

std::optional<QString> LessonMediaStore::placeOne(const std::optional<QString>& source, const QString& folder)
{
    if (isBlank(source))
        return std::nullopt;
    const QString target = QDir(folder).filePath(QFileInfo(*source).fileName());
    if (!isSameFile(*source, target))
        copyReplacing(*source, target);
    return target;
}

LessonMediaStore::Placement LessonMediaStore::placeAll(const Slots& sources, const QString& folder)
{
    const QDir dir(folder);
    Placement placement;
    placement.placed = Slots(kSlotCount);
    QList<std::pair<QString, QString>> claimed;  // file name in the folder -> its source
    auto claimedBy = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [fileName, source] : claimed)
            if (fileName == name)
                return source;
        return std::nullopt;
    };

    // Files already in the folder keep their names; the others are named around them.
    QList<int> toCopy;
    // With a.jpg from elsewhere in the first slot and the folder's own a.jpg in the second, the
    // second claims the name here and the first becomes a_2.jpg below. Sources past the fifth are
    // ignored; absent ones leave their slot empty.
    for (int slot = 0; slot < kSlotCount && slot < sources.size(); ++slot) {
        const std::optional<QString>& source = sources.at(slot);
        if (isBlank(source))
            continue;
        const QString fileName = QFileInfo(*source).fileName();
        if (isSameFile(*source, dir.filePath(fileName))) {
            placement.placed[slot] = dir.filePath(fileName);
            claimed.append({fileName, *source});
        } else {
            toCopy.append(slot);
        }
    }

    struct Copy {
        QString source;
        QString temporary;
        QString target;
    };
    QList<Copy> copies;
    for (int slot : toCopy) {
        const QString& source = *sources.at(slot);
        const QString baseName = QFileInfo(source).fileName();
        QString fileName = copyName(baseName, 1);
        for (int number = 2;; ++number) {
            const auto owner = claimedBy(fileName);
            // A name claimed by the same source is reused, so one file chosen in two slots is
            // copied once and both slots get its path.
            if (!owner || isSameFile(*owner, source))
                break;
            fileName = copyName(baseName, number);
        }
        const QString target = dir.filePath(fileName);
        // Must be asked before the claim is added just below, or nothing would be copied. A file
        // in the folder that no slot holds makes no claim; its name can be taken, and it is then
        // set aside.
        if (!claimedBy(fileName))
            copies.append({source, QString(), target});
        claimed.append({fileName, source});
        placement.placed[slot] = target;
    }
    if (copies.isEmpty())
        return placement;

    // Every file is copied under a temporary name first, then all are moved into place: a
    // save that fails leaves neither half a file nor the copies that went through.
    placement.m_foldersMade = missingFolders(folder);
    // The missing folders are listed before mkpath runs; afterwards none would be missing and
    // undo() would not know which to remove.
    try {
        if (!QDir().mkpath(folder))
            throw StateError(QStringLiteral("Impossible de créer le dossier des médias ") + folder);
        for (Copy& copy : copies) {
            copy.temporary = temporaryIn(dir, QStringLiteral(".part"));
            copyMedia(copy.source, copy.temporary);
            // Noted only after the copy succeeds: on failure copyMedia removes its own partial
            // file.
            placement.m_temporaries.append(copy.temporary);
        }
        for (const Copy& copy : copies) {
            if (QFileInfo::exists(copy.target)) {
                // Moved aside rather than deleted, so that undo() can rename it back if a later
                // file fails.
                const QString aside = temporaryIn(dir, QStringLiteral(".old"));
                if (!QFile::rename(copy.target, aside))
                    throw StateError(QStringLiteral("Impossible de remplacer le média ") + copy.target);
                placement.m_replaced.append({aside, copy.target});
            }
            std::error_code error;
            std::filesystem::rename(std::filesystem::path(copy.temporary.toStdU16String()),
                                    std::filesystem::path(copy.target.toStdU16String()), error);
            if (error)
                throw StateError(QStringLiteral("Impossible de copier le média ") + copy.source + QStringLiteral(" vers ")
                                 + copy.target + QStringLiteral(" : ") + QString::fromStdString(error.message()));
            // The copy now has its final name, so undo() must look for it there and no longer
            // under the temporary one.
            placement.m_temporaries.removeOne(copy.temporary);
            placement.m_created.append(copy.target);
        }
    } catch (...) {
        placement.undo();
        throw;
    }
    return placement;
}
