/*
 * Gives the time from one optional fixed instant, or from the system clock when none is set. The
 * readers without an argument go through now(), so setFixed() changes them all together; a mutex
 * guards the shared instant.
 */
#include "platform/core/clock.h"

#include <mutex>

namespace {

std::mutex fixedMutex;
std::optional<Clock::TimePoint> fixedTime;

} // namespace

Clock::TimePoint Clock::now()
{
    std::lock_guard lock(fixedMutex);
    return fixedTime.value_or(std::chrono::system_clock::now());
}

QDateTime Clock::localNow()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QString Clock::localIsoTimestamp()
{
    return localIsoTimestamp(now());
}

QString Clock::localIsoTimestamp(TimePoint at)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    // Rounds down before 1970 too, so micros stays within 0 to 999: -1 us gives ms -1 and micros
    // 999.
    const qint64 ms = us >= 0 ? us / 1000 : (us - 999) / 1000;
    const int micros = static_cast<int>(us - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

void Clock::setFixed(std::optional<TimePoint> at)
{
    std::lock_guard lock(fixedMutex);
    fixedTime = at;
}

void Clock::setFixedLocal(const QDateTime& local)
{
    setFixed(TimePoint(std::chrono::milliseconds(local.toMSecsSinceEpoch())));
}
