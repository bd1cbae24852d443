/*
 * Turns a slash-separated date around by swapping its parts; only their number is tested, so
 * "a//b" passes and becomes "b--a".
 */
#include "database/display_date_text.h"

#include <QStringList>

std::optional<QString> DisplayDateText::toStored(const QString& displayed)
{
    if (displayed.isEmpty())
        return std::nullopt;
    const QStringList parts = displayed.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    return parts.at(2) + QLatin1Char('-') + parts.at(1) + QLatin1Char('-') + parts.at(0);
}

QString DisplayDateText::toStoredOrUnchanged(const QString& displayed)
{
    return toStored(displayed).value_or(displayed);
}
