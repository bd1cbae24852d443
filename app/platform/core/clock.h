#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// The application's source of "now", fixed by tests.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint now();
    static QDateTime localNow();
    // Local date-time as yyyy-MM-ddTHH:mm:ss.mmm, with three more digits when the
    // microseconds are not zero.
    static QString localIsoTimestamp();
    static QString localIsoTimestamp(TimePoint at);

    static void setFixed(std::optional<TimePoint> at);
    static void setFixedLocal(const QDateTime& local);
};
