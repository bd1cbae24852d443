#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest pause of the event loop while it runs: a 1 ms timer notes every turn.
class EventLoopPauses {
public:
    EventLoopPauses();
    void start();
    // Stops noting; the pause up to now counts as one more.
    void stop();
    qint64 longestMs() const { return m_longest; }
    qint64 elapsedMs() const { return m_elapsed; }

private:
    void note();

    QElapsedTimer m_clock;
    QTimer m_turns;
    qint64 m_lastTurn = 0;
    qint64 m_longest = 0;
    qint64 m_elapsed = 0;
};
