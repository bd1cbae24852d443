/*
 * Lets a zero-interval timer add one to m_turns at each timeout.
 */
#include "support/event_loop_watch.h"

EventLoopWatch::EventLoopWatch()
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
    m_timer.start();
}
