/*
 * Fetches an address within the client's size and time limits and decodes the body. A standard
 * exception, a status outside 2xx and data that does not decode all end in a null QImage, so the
 * caller has one case to test.
 */
#include "services/picture_download.h"

#include "services/api_client.h"
#include "services/network_exchange.h"

QCoro::Task<QImage> PictureDownload::fetch(QUrl url, QObject* owner)
{
    NetworkExchange::Request request;
    request.url = std::move(url);
    NetworkExchange::Reading reading;
    reading.maxBytes = ApiClient::instance().maxAnswerBytes();
    reading.cancelWith = owner;
    try {
        const NetworkExchange::Outcome outcome =
            co_await NetworkExchange::run(std::move(request), ApiClient::instance().timeout(), std::move(reading));
        if (outcome.status && *outcome.status >= 200 && *outcome.status < 300)
            co_return QImage::fromData(outcome.body);
    } catch (const std::exception&) {
        // No network module: the picture simply cannot be had.
    }
    co_return QImage();
}
