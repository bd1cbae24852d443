#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;

// HTTP requests as the rest of the application describes them, sent by the network module: that
// module alone links the system's network libraries (a dozen of them), which are then neither
// mapped nor relocated before the first frame. These types are the whole of what passes between
// the two, and they hold no code of either.
class NetworkTransport {
public:
    // How long the silence limit holds: to the answer's end, or until its headers.
    enum class Bound { wholeExchange, untilHeaders };

    // One part of a multipart/form-data body.
    struct FormPart {
        QByteArray disposition;
        std::optional<QByteArray> contentType;
        QByteArray body;
    };

    struct Request {
        bool post = false;
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // When set, the body is this form (and body above is not sent).
        std::optional<QList<FormPart>> form;
    };

    // Where the body goes as it arrives: into memory, refused beyond maxBytes (negative: no
    // bound), or written to sink, so that its size costs no memory. In pieces, the body is kept
    // as the pieces read, so that a reader can let each one go once it is read.
    struct Reading {
        Bound bound = Bound::wholeExchange;
        qint64 maxBytes = -1;
        QIODevice* sink = nullptr;
        bool inPieces = false;
        // In pieces, each piece is also handed here as it arrives.
        std::function<void(const QByteArray&)> onPiece{};
        // The exchange is abandoned when this object goes away (a picture's widget, say).
        QPointer<QObject> cancelWith{};
    };

    struct Outcome {
        std::optional<int> status;
        QByteArray body;
        // The body as it came, when read in pieces (body then stays empty).
        QList<QByteArray> pieces;
        std::optional<QByteArray> contentType;
        // The connection could not be made or was lost (refused, unknown host, reset, proxy).
        bool socketFailure = false;
        QString errorString;
        bool timedOut = false;
        // The answer went beyond maxBytes and was abandoned without reading the rest.
        bool tooLarge = false;
        // The sink refused a write; the answer was abandoned.
        bool sinkFailed = false;
        qint64 received = 0;
    };

    // A host-name lookup: ran out of time, failed (with the resolver's words) or gave addresses.
    struct Resolution {
        bool timedOut = false;
        std::optional<QString> error;
        bool hasAddress = false;
    };

    virtual ~NetworkTransport() = default;
    // One request on a connection of its own, bounded in size, read to its end, and abandoned
    // once no byte has moved either way for the time given (untilHeaders: until the headers
    // came; the body then has no such bound). An
    // answer counts only when it arrived whole: a reply that ends with a network error, or whose
    // body is shorter than its Content-Length, has no status.
    virtual QCoro::Task<Outcome> run(Request request, std::chrono::milliseconds timeout, Reading reading) const = 0;
    // The lookup of host, bounded in time.
    virtual QCoro::Task<Resolution> resolve(QString host, std::chrono::milliseconds timeout) const = 0;
};

// The network module's one entry, dorvel_network_transport: its transport, made on first call
// and kept for the life of the process.
using NetworkTransportEntry = NetworkTransport*();
