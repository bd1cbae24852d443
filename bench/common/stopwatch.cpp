/*
 * Starts timing on construction; converts elapsed nanoseconds to fractional milliseconds.
 */
#include "common/stopwatch.h"

Stopwatch::Stopwatch()
{
    m_timer.start();
}

double Stopwatch::elapsedMs() const
{
    return static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
}
