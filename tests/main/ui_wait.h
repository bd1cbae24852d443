#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

// Waits for a condition in a real event loop. QTest's waits sleep between rounds of events,
// which multiplies the time of every chain of queued hops (store worker, network, coroutines).
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 8000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Lets the event loop run for the given time.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
