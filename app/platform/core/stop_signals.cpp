/*
 * Reads the present action of three stop signals without changing it and keeps those not ignored,
 * also when the query fails.
 */
#include "platform/core/stop_signals.h"

#include <csignal>

std::vector<int> StopSignals::notIgnoredAtStart()
{
    std::vector<int> signals;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        signals.push_back(signal);
    }
    return signals;
}
