#pragma once

#include <QString>

#include <optional>

// Folder and file names of the pulled lesson media. Every level comes from server data and is
// used as one path component, so nothing can be written outside its lesson's folder.
class MediaPathRules {
public:
    // Trimmed text, or "_" when missing, blank or not usable as a single component.
    static QString fieldOrUnderscore(const std::optional<QString>& value);
    static bool isSafeComponent(const QString& component);

    // <databases>/media/<school>/<year>/<room>/<lesson>
    static QString targetDir(const QString& databasesFolder, const std::optional<QString>& ecoleUuid,
                             const std::optional<QString>& anneeScolaireUuid,
                             const std::optional<QString>& salleUuid, const QString& leconUuid);

    // The last segment of the server's path ("\" read as "/"), else the medium's uuid.
    static QString fileName(const std::optional<QString>& serverPath, const QString& mediaUuid);
};
