/*
 * Percent-encodes a value into a path segment, and logs a value that cannot be one.
 */
#include "services/request_path_segment.h"

#include "services/sync_logger.h"

#include <QUrl>

std::optional<QString> RequestPathSegment::encode(const QString& value)
{
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return std::nullopt;
    // The encoded form is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

void RequestPathSegment::logUnusable(const QString& value)
{
    SyncLogger::logStep(QStringLiteral("Requête ignorée : identifiant inutilisable dans un chemin « ") + value
                        + QStringLiteral(" »."));
}
