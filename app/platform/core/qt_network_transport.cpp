#include "platform/core/qt_network_transport.h"

#include <QHostInfo>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace {

constexpr qint64 kReadBufferBytes = 1024 * 1024;

std::optional<qint64> announcedLength(const QNetworkReply& reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

// A compressed answer announces the length of its compressed form, not of what is read.
bool isCompressed(const QNetworkReply& reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

bool isSocketFailure(QNetworkReply::NetworkError error)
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

// An error of the connection or of the protocol, as opposed to one that only names the answer's
// HTTP status (404, 500, ...).
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers its errors by kind: 1-99 the connection, 101-199 the proxy, 301-399 the
    // protocol. It also turns statuses into errors (400 into ProtocolInvalidOperationError, 407
    // into ProxyAuthenticationRequiredError, 404 and 500 into errors of their own): those name
    // the answer, which did arrive.
    if (error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::ProxyAuthenticationRequiredError)
        return false;
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

QNetworkRequest networkRequest(const NetworkTransport::Request& described)
{
    QNetworkRequest request(described.url);
    for (const auto& [name, value] : described.headers)
        request.setRawHeader(name, value);
    // The bearer token must never travel to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

QNetworkReply* send(QNetworkAccessManager& manager, const NetworkTransport::Request& described)
{
    const QNetworkRequest request = networkRequest(described);
    if (!described.post)
        return manager.get(request);
    if (!described.form)
        return manager.post(request, described.body);
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType, &manager);
    for (const NetworkTransport::FormPart& part : *described.form) {
        QHttpPart httpPart;
        httpPart.setRawHeader("Content-Disposition", part.disposition);
        if (part.contentType)
            httpPart.setRawHeader("Content-Type", *part.contentType);
        httpPart.setBody(part.body);
        form->append(httpPart);
    }
    return manager.post(request, form);
}

// Takes what has arrived, into memory or the sink, and stops the reply once it goes past its
// bound. The abort is queued: aborting inside the reply's own signal would resume the awaiting
// coroutine there.
class BodyReader {
public:
    BodyReader(QNetworkReply* reply, const NetworkTransport::Reading& reading, NetworkTransport::Outcome& outcome)
        : m_reply(reply), m_reading(reading), m_outcome(outcome)
    {
    }

    void onHeaders()
    {
        const std::optional<qint64> length = announcedLength(*m_reply);
        if (!length || m_reading.sink)
            return;
        if (m_reading.maxBytes >= 0 && *length > m_reading.maxBytes) {
            stop(m_outcome.tooLarge);
            return;
        }
        // Room for the whole body at once: no copy while it grows.
        if (!m_reading.inPieces && !isCompressed(*m_reply) && *length > m_outcome.body.capacity())
            m_outcome.body.reserve(*length);
    }

    void take()
    {
        if (m_stopped || !m_reply->isOpen())
            return;
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            return;
        m_outcome.received += chunk.size();
        if (m_reading.sink) {
            if (m_reading.sink->write(chunk) != chunk.size())
                stop(m_outcome.sinkFailed);
            return;
        }
        if (m_reading.maxBytes >= 0 && m_outcome.received > m_reading.maxBytes) {
            stop(m_outcome.tooLarge);
            return;
        }
        if (m_reading.inPieces) {
            m_outcome.pieces.append(chunk);
            if (m_reading.onPiece)
                m_reading.onPiece(chunk);
            return;
        }
        grow(chunk.size());
        m_outcome.body.append(chunk);
    }

private:
    // Grows the body by doubling through reserve, which reallocates in place: append alone
    // would copy the whole body into a new block at each growth, holding both at once.
    void grow(qint64 more)
    {
        const qint64 needed = m_outcome.body.size() + more;
        if (needed <= m_outcome.body.capacity())
            return;
        qint64 room = std::max<qint64>(needed, 2 * m_outcome.body.capacity());
        if (m_reading.maxBytes >= 0)
            room = std::max<qint64>(needed, std::min(room, m_reading.maxBytes));
        m_outcome.body.reserve(room);
    }

    void stop(bool& reason)
    {
        reason = true;
        m_stopped = true;
        m_outcome.body = QByteArray();
        m_outcome.pieces.clear();
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QNetworkReply* m_reply;
    const NetworkTransport::Reading& m_reading;
    NetworkTransport::Outcome& m_outcome;
    bool m_stopped = false;
};

bool cutShort(const QNetworkReply& reply, qint64 received)
{
    const std::optional<qint64> length = announcedLength(reply);
    return length && !isCompressed(reply) && received < *length;
}

} // namespace

QCoro::Task<NetworkTransport::Outcome> QtNetworkTransport::run(Request request, std::chrono::milliseconds timeout,
                                                               Reading reading) const
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = send(*manager, request);
    // Qt reads the socket on a thread of its own and, unbounded, would queue the whole body
    // while this loop is busy: with a bound it waits until the body is taken.
    reply->setReadBufferSize(kReadBufferBytes);
    Outcome outcome;
    BodyReader reader(reply, reading, outcome);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&reader] { reader.onHeaders(); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [&reader] { reader.take(); });
    if (reading.cancelWith)
        QObject::connect(reading.cancelWith, &QObject::destroyed, reply, &QNetworkReply::abort, Qt::QueuedConnection);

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
    if (reading.bound == Bound::untilHeaders)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, &QTimer::stop);
    // The limit is on silence, not on the whole exchange: every byte that moves, either way,
    // starts it again, so that a large answer on a slow link that keeps coming runs to its end.
    const auto moved = [&timer] {
        if (timer.isActive())
            timer.start();
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, moved);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, moved);
    QObject::connect(reply, &QIODevice::readyRead, &timer, moved);
    timer.start(timeout);

    if (!reply->isFinished()) {
        co_await reply;
        // The await resumes inside the reply's finished signal (an abort emits it at once);
        // leave that emission before the manager and its reply go away.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    timer.stop();
    reader.take();
    QObject::disconnect(reply, nullptr, reply, nullptr);

    outcome.timedOut = timedOut;
    QNetworkReply::NetworkError error = reply->error();
    outcome.errorString = reply->errorString();
    if (!outcome.tooLarge && !outcome.sinkFailed && !outcome.timedOut && !isTransportFailure(error)
        && cutShort(*reply, outcome.received)) {
        error = QNetworkReply::RemoteHostClosedError;
        outcome.errorString = QStringLiteral("Réponse interrompue : %1 octet(s) reçu(s) sur %2 annoncé(s).")
                                  .arg(outcome.received)
                                  .arg(announcedLength(*reply).value_or(0));
    }
    outcome.socketFailure = isSocketFailure(error);
    const bool whole = !timedOut && !outcome.tooLarge && !outcome.sinkFailed && !isTransportFailure(error);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && whole)
        outcome.status = status.toInt();
    if (!whole) {
        outcome.body = QByteArray();
        outcome.pieces.clear();
    }
    if (reply->hasRawHeader("Content-Type"))
        outcome.contentType = reply->rawHeader("Content-Type");
    co_return outcome;
}

QCoro::Task<NetworkTransport::Resolution> QtNetworkTransport::resolve(QString host,
                                                                     std::chrono::milliseconds timeout) const
{
    using Found = std::optional<QHostInfo>;
    auto promise = std::make_shared<QPromise<Found>>();
    auto settled = std::make_shared<bool>(false);
    auto lookupId = std::make_shared<int>(-1);
    promise->start();
    auto settle = [promise, settled](const Found& found) {
        if (*settled)
            return;
        *settled = true;
        promise->addResult(found);
        promise->finish();
    };
    auto context = std::make_unique<QObject>();
    *lookupId = QHostInfo::lookupHost(host, context.get(), [settle](const QHostInfo& info) { settle(info); });
    QTimer::singleShot(timeout, context.get(), [settle, lookupId, settled] {
        if (!*settled && *lookupId >= 0)
            QHostInfo::abortHostLookup(*lookupId);
        settle(std::nullopt);
    });
    const Found found = co_await promise->future();
    Resolution resolution;
    if (!found)
        resolution.timedOut = true;
    else if (found->error() != QHostInfo::NoError)
        resolution.error = found->errorString();
    else
        resolution.hasAddress = !found->addresses().isEmpty() && !found->addresses().first().toString().isEmpty();
    co_return resolution;
}

NetworkTransport* dorvel_network_transport()
{
    static QtNetworkTransport transport;
    return &transport;
}
