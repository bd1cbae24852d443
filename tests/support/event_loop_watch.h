#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

// Measures how long the event loop stands still while it lives: a timer ticks every few
// milliseconds and the longest time between two ticks is kept. Work that holds the loop (and with
// it the window) shows as a long gap.
class EventLoopWatch {
public:
    explicit EventLoopWatch(std::chrono::milliseconds tick = std::chrono::milliseconds(20));
    EventLoopWatch(const EventLoopWatch&) = delete;
    EventLoopWatch& operator=(const EventLoopWatch&) = delete;

    // The longest gap so far, the time since the last tick included.
    std::chrono::milliseconds longestGap() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
