#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

// A test waits for what it expects to happen, never for a time: a loaded machine or a sanitized
// build only makes it wait longer. The bound only ends a test that hangs, so that its own
// function fails and says where; it lies far beyond any honest run (the longest, a cycle of
// hundreds of rooms under the sanitizers on a loaded machine, takes well under a minute), and
// below the time-out of the whole program (tests/CMakeLists.txt).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVEL_TESTS_SANITIZED 1
#endif
#endif
#ifdef DORVEL_TESTS_SANITIZED
inline constexpr int kHungTestMs = 600000;
#else
inline constexpr int kHungTestMs = 150000;
#endif

// How long a test's request may go without an answer: past what no honest answer takes, so that
// a silent server still fails the test, well before the wait for it gives up.
inline constexpr std::chrono::milliseconds kSilentServerMs{kHungTestMs / 5};

// Waits for a condition in a real event loop. QTest's waits sleep between rounds of events,
// which multiplies the time of every chain of queued hops (store worker, network, coroutines).
inline bool waitUntil(const std::function<bool()>& condition)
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
    QTimer::singleShot(kHungTestMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Lets the event loop run for the given time: for what must not happen, or for a picture.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
