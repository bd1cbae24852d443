#include "services/network_exchange.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <memory>

QCoro::Task<NetworkExchange::Outcome> NetworkExchange::run(Send send, std::chrono::milliseconds timeout, Bound bound)
{
    // A manager of its own per request: its connection goes away with it, none is reused.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = send(*manager);
    Outcome outcome;

    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // Aborted from the event loop: aborting inside the timer's own signal would resume this
    // coroutine there and destroy the timer while it is still emitting.
    QObject::connect(
        &timer, &QTimer::timeout, reply,
        [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        },
        Qt::QueuedConnection);
    if (bound == Bound::untilHeaders)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, &QTimer::stop);
    timer.start(timeout);

    if (!reply->isFinished()) {
        co_await reply;
        // The await resumes inside the reply's finished signal (an abort emits it at once);
        // leave that emission before the manager and its reply go away.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    timer.stop();

    outcome.timedOut = timedOut;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut)
        outcome.status = status.toInt();
    if (reply->isOpen())
        outcome.body = reply->readAll();
    if (reply->hasRawHeader("Content-Type"))
        outcome.contentType = reply->rawHeader("Content-Type");
    outcome.error = reply->error();
    outcome.errorString = reply->errorString();
    co_return outcome;
}

bool NetworkExchange::isSocketFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

bool NetworkExchange::isProtocolFailure(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

QString NetworkExchange::timeoutText(std::chrono::milliseconds timeout)
{
    const double seconds = static_cast<double>(timeout.count()) / 1000.0;
    return QStringLiteral("Délai d'attente dépassé (%1 s) : aucune réponse du serveur.").arg(seconds);
}
