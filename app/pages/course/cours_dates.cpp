/*
 * Converts course dates between stored text, shown text and QDate.
 */
#include "pages/course/cours_dates.h"

#include "store/display_date_text.h"

#include <QStringList>

QString CoursDates::formatDate(const std::optional<QString>& stored)
{
    return DisplayDateText::shown(stored, QStringLiteral("--"));
}

std::optional<QDate> CoursDates::parseDisplay(const QString& shown)
{
    const QStringList parts = shown.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // The parts run day, month, year, so "3/2/2025" becomes QDate(2025, 2, 3).
    const QDate date(numbers[2], numbers[1], numbers[0]);
    // Whole numbers can still name no real day, as "31/02/2025" does.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString CoursDates::forStorage(const std::optional<QDate>& date)
{
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString CoursDates::display(const std::optional<QDate>& date)
{
    // The prompt has no slashes, so parseDisplay() reads it back as no date.
    return date ? forStorage(date) : QStringLiteral("Choisir une date");
}
