/*
 * Copies media into a lesson's folder and answers with the paths they have there. folderFor only
 * builds the path; copyReplacing makes the folder when a file is copied. placeAll works in two
 * passes, first claiming the names of files already in place, then naming and copying the rest
 * around them, while placeOne takes a single file without looking for a free name. Both ask
 * isSameFile first, so a source that is already the target is not copied.
 */
#include "database/lesson_media_store.h"

#include "database/app_database.h"
#include "database/state_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

void requirePlainFolderName(const QString& name)
{
    // These names would change the depth of the path once joined: an empty one or "." drops a
    // level, ".." climbs one and a separator adds one.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        throw StateError(QStringLiteral("Identifiant invalide pour le dossier des médias : ") + name);
}

} // namespace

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
    // The canonical path resolves symbolic links and "..", and is empty for a file that does not
    // exist; without the emptiness test two missing files would count as the same one.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

QString LessonMediaStore::withSuffix(const QString& fileName, int number)
{
    const QFileInfo info(fileName);
    // Only the last extension is set apart: "plan.tar.gz" with 2 becomes "plan.tar_2.gz", and a
    // name without extension simply ends in "_2".
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix();
    QString named = stem + QLatin1Char('_') + QString::number(number);
    if (!suffix.isEmpty())
        named += QLatin1Char('.') + suffix;
    return named;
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
    QFile file(source);
    if (!file.copy(temporary))
        throw StateError(QStringLiteral("Impossible de copier le média ") + source + QStringLiteral(" : ")
                         + file.errorString());
    std::error_code error;
    // The temporary file is in the target's own folder, so this is a rename within it, and it
    // replaces an existing target, which QFile::rename refuses to do.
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

LessonMediaStore::Slots LessonMediaStore::placeAll(const Slots& sources, const QString& folder)
{
    const QDir dir(folder);
    Slots placed(kSlotCount);
    QList<std::pair<QString, QString>> claimed;  // file name in the folder -> its source
    auto claimedBy = [&](const QString& name) -> std::optional<QString> {
        for (const auto& [fileName, source] : claimed)
            if (fileName == name)
                return source;
        return std::nullopt;
    };

    // Files already in the folder keep their names; the others are named around them.
    QList<int> toCopy;
    // A list shorter than five leaves the remaining slots empty, and entries past the fifth are
    // not read.
    for (int slot = 0; slot < kSlotCount && slot < sources.size(); ++slot) {
        const std::optional<QString>& source = sources.at(slot);
        if (isBlank(source))
            continue;
        const QString fileName = QFileInfo(*source).fileName();
        if (isSameFile(*source, dir.filePath(fileName))) {
            placed[slot] = dir.filePath(fileName);
            claimed.append({fileName, *source});
        } else {
            toCopy.append(slot);
        }
    }

    std::exception_ptr firstFailure;
    for (int slot : toCopy) {
        const QString& source = *sources.at(slot);
        const QString baseName = QFileInfo(source).fileName();
        QString fileName = baseName;
        // A name is free when no slot claims it, or when its claimant is this same file: a/x.png,
        // b/x.png and a/x.png again give x.png, x_2.png and x.png.
        for (int number = 2;; ++number) {
            const auto owner = claimedBy(fileName);
            if (!owner || isSameFile(*owner, source))
                break;
            fileName = withSuffix(baseName, number);
        }
        const QString target = dir.filePath(fileName);
        // Read before the claim on the next line, which would otherwise make it true for every
        // slot, and no file would be copied.
        const bool alreadyCopied = claimedBy(fileName).has_value();
        claimed.append({fileName, source});
        try {
            if (!alreadyCopied)
                copyReplacing(source, target);
            placed[slot] = target;
        } catch (...) {
            // Later slots are still tried. Files copied before or after a failure stay in the
            // folder, though the caller gets the exception and no list of paths.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    return placed;
}
