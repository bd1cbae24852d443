/*
 * Turns names given by the server into one folder path and one file name, judging each name before
 * it is joined to the others. A single component test serves both: a folder field that fails it
 * becomes "_", and a file name that fails it gives way to the medium's uuid, itself put through
 * the same substitution.
 */
#include "services/media_path_rules.h"

#include <QDir>

bool MediaPathRules::isSafeComponent(const QString& component)
{
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    // ":" would let a component name a drive or an alternate stream on Windows.
    return !component.contains(QLatin1Char('/')) && !component.contains(QLatin1Char('\\'))
        && !component.contains(QLatin1Char(':'));
}

QString MediaPathRules::fieldOrUnderscore(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("_");
    // Trimmed before the test, so that " .. " is refused just as ".." is.
    const QString trimmed = value->trimmed();
    return isSafeComponent(trimmed) ? trimmed : QStringLiteral("_");
}

QString MediaPathRules::targetDir(const QString& databasesFolder, const std::optional<QString>& ecoleUuid,
                                  const std::optional<QString>& anneeScolaireUuid,
                                  const std::optional<QString>& salleUuid, const QString& leconUuid)
{
    // A missing field still takes up its level, so the depth never varies: school e1 and lesson l1
    // without year or room give media/e1/_/_/l1.
    const QStringList levels = {QStringLiteral("media"), fieldOrUnderscore(ecoleUuid),
                                fieldOrUnderscore(anneeScolaireUuid), fieldOrUnderscore(salleUuid),
                                fieldOrUnderscore(leconUuid)};
    return QDir(databasesFolder).filePath(levels.join(QLatin1Char('/')));
}

QString MediaPathRules::fileName(const std::optional<QString>& serverPath, const QString& mediaUuid)
{
    const QString fallback = fieldOrUnderscore(mediaUuid);
    const QString trimmed = serverPath ? serverPath->trimmed() : QString();
    if (trimmed.isEmpty())
        return fallback;
    QString normalised = trimmed;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path ending in a slash has an empty last segment, which fails the test and leads to the
    // fallback.
    const QString last = normalised.section(QLatin1Char('/'), -1);
    return isSafeComponent(last) ? last : fallback;
}
