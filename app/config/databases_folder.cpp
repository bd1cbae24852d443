/*
 * Resolves the relative folder against the working directory at each call.
 */
#include "config/databases_folder.h"

#include <QDir>

QString DatabasesFolder::path()
{
    return QDir::current().absoluteFilePath(QStringLiteral("var/dorvel/databases"));
}
