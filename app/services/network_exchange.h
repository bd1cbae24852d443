#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

// One request on a connection of its own, bounded in time and in size, read to its end. An
// answer counts only when it arrived whole: a reply that ends with a network error, or whose
// body is shorter than its Content-Length, has no status.
class NetworkExchange {
public:
    enum class Bound { wholeExchange, untilHeaders };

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
    };

    struct Outcome {
        std::optional<int> status;
        QByteArray body;
        // The body as it came, when read in pieces (body then stays empty).
        QList<QByteArray> pieces;
        std::optional<QByteArray> contentType;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        bool timedOut = false;
        // The answer went beyond maxBytes and was abandoned without reading the rest.
        bool tooLarge = false;
        // The sink refused a write; the answer was abandoned.
        bool sinkFailed = false;
        qint64 received = 0;
    };

    using Send = std::function<QNetworkReply*(QNetworkAccessManager&)>;

    static QCoro::Task<Outcome> run(Send send, std::chrono::milliseconds timeout, Reading reading);
    static bool isSocketFailure(QNetworkReply::NetworkError error);
    static bool isProtocolFailure(QNetworkReply::NetworkError error);
    // An error of the connection or of the protocol, as opposed to one that only names the
    // answer's HTTP status (404, 500, ...).
    static bool isTransportFailure(QNetworkReply::NetworkError error);
    static QString timeoutText(std::chrono::milliseconds timeout);
};
