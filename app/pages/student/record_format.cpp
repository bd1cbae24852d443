/*
 * Turns dates and amounts into the record's text, and typed text back into amounts. For display an
 * amount goes from double to whole cents to text, so sums and printed lines share one rounding.
 * The entry pair, montantSaisie and parseMontant, bypasses cents and works on the decimals
 * themselves.
 */
#include "pages/student/record_format.h"

#include "platform/core/clock.h"
#include "store/display_date_text.h"

#include <cmath>

QString RecordFormat::date(const std::optional<QString>& stored)
{
    return DisplayDateText::shown(stored, QString());
}

QString RecordFormat::today()
{
    const QDate day = Clock::localNow().date();
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString RecordFormat::montant(double amount)
{
    return montantCents(cents(amount));
}

QString RecordFormat::montantCents(qint64 cents)
{
    if (cents % 100 == 0)
        return QString::number(cents / 100);
    // The sign comes off first because / and % truncate toward zero: -50 cents would split into 0
    // and -50, and is written -0.50 here.
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString RecordFormat::montantSaisie(double amount)
{
    if (!std::isfinite(amount))
        return QStringLiteral("0");
    QString text = QString::number(amount, 'f', 6);
    // Stops at the point, so 60.000000 becomes "60." and then "60", keeping its own zero.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

qint64 RecordFormat::cents(double amount)
{
    // llround has no defined result for NaN or infinity.
    if (!std::isfinite(amount))
        return 0;
    return static_cast<qint64>(std::llround(amount * 100.0));
}

std::optional<double> RecordFormat::parseMontant(const QString& typed)
{
    QString text = typed;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

