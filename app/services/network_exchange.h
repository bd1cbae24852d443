#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// One request on a connection of its own, bounded in time, read to its end.
class NetworkExchange {
public:
    enum class Bound { wholeExchange, untilHeaders };

    struct Outcome {
        std::optional<int> status;
        QByteArray body;
        std::optional<QByteArray> contentType;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;
        bool timedOut = false;
    };

    using Send = std::function<QNetworkReply*(QNetworkAccessManager&)>;

    static QCoro::Task<Outcome> run(Send send, std::chrono::milliseconds timeout, Bound bound);
    static bool isSocketFailure(QNetworkReply::NetworkError error);
    static bool isProtocolFailure(QNetworkReply::NetworkError error);
    static QString timeoutText(std::chrono::milliseconds timeout);
};
