#pragma once

#include <QByteArray>
#include <QString>

// The user and school pictures kept beside the database, one file per uuid.
class PhotoFile {
public:
    // The named folder below the databases folder, created with its parents when missing;
    // answers its full path.
    static QString ensureFolder(const QString& name);
    // Writes the bytes unchanged to <folder>/<uuid>.jpg, replacing a file of that name;
    // answers the file's full path.
    static QString write(const QString& folder, const QString& uuid, const QByteArray& bytes);
};
