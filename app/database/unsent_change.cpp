/*
 * Builds both conditions as text, the second by negating the first; the outer parentheses make NOT
 * cover the whole OR.
 */
#include "database/unsent_change.h"

QString UnsentChange::noneHeld(const QString& qualifier)
{
    const QString q = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    return QStringLiteral("(") + q + QStringLiteral("sync IS NULL OR (") + q + QStringLiteral("sync > 0 AND COALESCE(")
        + q + QStringLiteral("id, 0) >= 0))");
}

QString UnsentChange::held(const QString& qualifier)
{
    return QStringLiteral("NOT ") + noneHeld(qualifier);
}
