/*
 * Races a host lookup against a timer; whichever settles the shared promise first gives the
 * coroutine its result.
 */
#include "services/host_resolver.h"

#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <memory>

QCoro::Task<std::optional<QHostInfo>> HostResolver::resolve(QString host, std::chrono::milliseconds timeout)
{
    using Outcome = std::optional<QHostInfo>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    auto settled = std::make_shared<bool>(false);
    auto lookupId = std::make_shared<int>(-1);
    promise->start();
    // Both callbacks may come here, but the promise takes one result: the flag makes the later
    // call do nothing.
    auto settle = [promise, settled](const Outcome& outcome) {
        if (*settled)
            return;
        *settled = true;
        promise->addResult(outcome);
        promise->finish();
    };
    // Receiver of both callbacks. It lives in the coroutine's frame, so its destruction at the end
    // drops a timer still pending.
    auto context = std::make_unique<QObject>();
    *lookupId = QHostInfo::lookupHost(host, context.get(), [settle](const QHostInfo& info) { settle(info); });
    QTimer::singleShot(timeout, context.get(), [settle, lookupId, settled] {
        if (!*settled && *lookupId >= 0)
            QHostInfo::abortHostLookup(*lookupId);
        settle(std::nullopt);
    });
    const Outcome outcome = co_await promise->future();
    co_return outcome;
}
