/*
 * Creates picture folders and writes picture files, throwing an AppError that names the path on
 * failure.
 */
#include "store/photo_file.h"

#include "config/databases_folder.h"
#include "platform/core/app_error.h"

#include <QDir>
#include <QSaveFile>

QString PhotoFile::ensureFolder(const QString& name)
{
    const QString folder = QDir(DatabasesFolder::path()).absoluteFilePath(name);
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Impossible de créer le dossier ") + folder);
    return folder;
}

QString PhotoFile::write(const QString& folder, const QString& uuid, const QByteArray& bytes)
{
    const QString path = QDir(folder).absoluteFilePath(uuid + QStringLiteral(".jpg"));
    // QSaveFile writes to a temporary file that commit() renames into place, so a failed write
    // leaves the former picture as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral(" : ")
                       + file.errorString());
    return path;
}
