#pragma once

#include <QTimer>

// Counts the turns of the event loop while it lives: a zero-interval timer is called whenever
// the loop is free for it. Work that holds the loop (and with it the window) from its start to
// its end leaves the count at zero, however fast or loaded the machine. How long the loop may
// stand still is measured in bench/, not here.
class EventLoopWatch {
public:
    EventLoopWatch();
    EventLoopWatch(const EventLoopWatch&) = delete;
    EventLoopWatch& operator=(const EventLoopWatch&) = delete;

    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    int m_turns = 0;
};
