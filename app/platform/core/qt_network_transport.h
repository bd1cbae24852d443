#pragma once

#include "platform/core/network_transport.h"

// The network module's transport, over Qt Network: a manager of its own per request, so that
// its connection goes away with it and none is reused.
class QtNetworkTransport : public NetworkTransport {
public:
    QCoro::Task<Outcome> run(Request request, std::chrono::milliseconds timeout, Reading reading) const override;
    QCoro::Task<Resolution> resolve(QString host, std::chrono::milliseconds timeout) const override;
};

extern "C" Q_DECL_EXPORT NetworkTransport* dorvel_network_transport();
