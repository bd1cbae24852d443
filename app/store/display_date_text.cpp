/*
 * Turns dates between the typed d/m/y and the stored y-m-d by reordering their three parts as
 * text, never as calendar dates.
 */
#include "store/display_date_text.h"

#include <QStringList>

std::optional<QString> DisplayDateText::toStored(const QString& displayed)
{
    if (displayed.isEmpty())
        return std::nullopt;
    const QStringList parts = displayed.split(QLatin1Char('/'));
    // Only the count matters: "5//2024" passes with an empty middle part, is stored as "2024--5",
    // and shown turns it back.
    if (parts.size() != 3)
        return std::nullopt;
    return parts.at(2) + QLatin1Char('-') + parts.at(1) + QLatin1Char('-') + parts.at(0);
}

QString DisplayDateText::toStoredOrUnchanged(const QString& displayed)
{
    return toStored(displayed).value_or(displayed);
}

QString DisplayDateText::shown(const std::optional<QString>& stored, const QString& missing)
{
    if (!stored || stored->trimmed().isEmpty())
        return missing;
    // "2024-04-05T08:30" leaves "2024-04-05"; without a "T" the whole text stays.
    const QString day = stored->section(QLatin1Char('T'), 0, 0);
    const QStringList parts = day.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return *stored;
    return parts.at(2) + QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(0);
}
