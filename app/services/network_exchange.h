#pragma once

#include "platform/core/network_transport.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

// The way every request goes out: through the network module, opened on the first request.
class NetworkExchange {
public:
    using Bound = NetworkTransport::Bound;
    using FormPart = NetworkTransport::FormPart;
    using Request = NetworkTransport::Request;
    using Reading = NetworkTransport::Reading;
    using Outcome = NetworkTransport::Outcome;
    using Resolution = NetworkTransport::Resolution;

    // Throws SharedLibrary::Missing (a French message) when the module cannot be opened.
    static QCoro::Task<Outcome> run(Request request, std::chrono::milliseconds timeout, Reading reading);
    // The lookup of host, bounded in time. Throws as run does.
    static QCoro::Task<Resolution> resolve(QString host, std::chrono::milliseconds timeout);
    static QString timeoutText(std::chrono::milliseconds timeout);

    // The server began to answer (whatever the status, whole or not): an answer cut short or
    // too large came from it all the same.
    static bool reachedServer(const Outcome& outcome)
    {
        return outcome.status || outcome.tooLarge || outcome.received > 0;
    }
};
