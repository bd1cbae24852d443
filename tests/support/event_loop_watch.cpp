#include "support/event_loop_watch.h"

#include <algorithm>

EventLoopWatch::EventLoopWatch(std::chrono::milliseconds tick)
{
    m_timer.setInterval(tick);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { this->tick(); });
    m_sinceTick.start();
    m_timer.start();
}

void EventLoopWatch::tick()
{
    m_longest = std::max(m_longest, m_sinceTick.restart());
}

std::chrono::milliseconds EventLoopWatch::longestGap() const
{
    return std::chrono::milliseconds(std::max(m_longest, m_sinceTick.elapsed()));
}
