/*
 * Measures how long the event loop was held up, as the largest gap between two timer ticks: ticks
 * at 10 ms and 50 ms record 40.
 */
#include "common/event_loop_pauses.h"

#include <algorithm>

EventLoopPauses::EventLoopPauses()
{
    m_turns.setTimerType(Qt::PreciseTimer);
    m_turns.setInterval(1);
    QObject::connect(&m_turns, &QTimer::timeout, [this] { note(); });
}

void EventLoopPauses::start()
{
    m_lastTurn = 0;
    m_longest = 0;
    m_clock.start();
    m_turns.start();
}

void EventLoopPauses::stop()
{
    // Counts a pause still under way, which no tick has recorded.
    note();
    m_elapsed = m_clock.elapsed();
    m_turns.stop();
}

void EventLoopPauses::note()
{
    const qint64 now = m_clock.elapsed();
    m_longest = std::max(m_longest, now - m_lastTurn);
    m_lastTurn = now;
}
