#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

// A test waits for what it expects to happen, never for a time: a loaded machine or a sanitized
// build only makes it wait longer. A wait's bound only ends a wait that hangs, so that its own
// function fails and says where, and the program's later functions still run and report before
// the time-out of the whole program (DORVEL_TEST_PROGRAM_TIMEOUT_S, from tests/CMakeLists.txt).
// The program's waits share that time-out: each may take a third of what is left of it, a fifth
// being kept for the work after the last wait. So the first bounds lie far beyond any honest wait
// (the longest, a cycle of hundreds of rooms under the sanitizers on a loaded machine, takes well
// under a minute), and each wait that hangs leaves shorter ones to the later waits: however many
// hang, every function reports in time. Only a program that honestly runs most of its time-out
// meets short bounds, and it would soon be killed anyway.
inline constexpr std::chrono::seconds kTestProgramTimeout{DORVEL_TEST_PROGRAM_TIMEOUT_S};
inline constexpr std::chrono::seconds kWaitsDeadline = kTestProgramTimeout * 4 / 5;
inline const std::chrono::steady_clock::time_point kTestProgramStart = std::chrono::steady_clock::now();

// The bound of the wait about to start, in milliseconds.
inline int hungWaitMs()
{
    using namespace std::chrono;
    const auto left = kTestProgramStart + kWaitsDeadline - steady_clock::now();
    return static_cast<int>(std::max<milliseconds::rep>(duration_cast<milliseconds>(left).count() / 3, 0));
}

// How long a test's request may go without an answer: past what no honest answer takes, so that
// a silent server still fails the test, well before the wait for it gives up.
inline constexpr std::chrono::milliseconds kSilentServerMs = kTestProgramTimeout / 10;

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
    const int bound = hungWaitMs();
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    if (condition())
        return true;
    // Said, so that a later function failing on a short bound is read as a result of this one.
    std::fprintf(stderr, "waitUntil: what was awaited did not come within %d ms\n", bound);
    return false;
}

// Lets the event loop run for the given time: for what must not happen, or for a picture.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
