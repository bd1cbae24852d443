/*
 * Sorts one request into the counts; an answer cut short is both reached and unanswered.
 */
#include "services/cycle_tally.h"

void CycleTally::note(int statusCode, bool reached, bool usable)
{
    ++m_sent;
    if (reached || statusCode != 0)
        ++m_reached;
    if (statusCode == 0)
        ++m_unanswered;
    else if (!usable)
        ++m_refused;
}
