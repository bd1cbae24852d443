/*
 * Wraps two of the client's posts in log lines: the address is built, the request logged, the
 * client awaited, then its answer logged and handed back unchanged.
 */
#include "services/logged_request.h"

#include "services/sync_logger.h"

QCoro::Task<JsonResponse> LoggedRequest::post(QString path, Json body)
{
    ApiClient& client = ApiClient::instance();
    // Built before the call, because path is moved into the client below; body is likewise logged
    // before its move.
    const QString url = client._uri(path).toString(QUrl::FullyEncoded);
    // A typed code may come back inside a refusal's text.
    SyncLogger::rememberSecretsOf(body);
    SyncLogger::logRequest(QStringLiteral("POST"), url, body);
    const JsonResponse response = co_await client.post(std::move(path), std::move(body));
    SyncLogger::logResponse(QStringLiteral("POST"), url, response);
    co_return response;
}

QCoro::Task<JsonResponse> LoggedRequest::postMultipart(QString path, ApiClient::TextFields fields,
                                                       ApiClient::MultipartOptions options)
{
    ApiClient& client = ApiClient::instance();
    // options.prefix has to be read here, as options is moved away by the call below.
    const QString url = client._uri(path, options.prefix).toString(QUrl::FullyEncoded);
    // No body is passed, so the form's fields are not handed to the request's line.
    SyncLogger::logRequest(QStringLiteral("POST"), url);
    const JsonResponse response = co_await client.postMultipart(std::move(path), std::move(fields), std::move(options));
    SyncLogger::logResponse(QStringLiteral("POST"), url, response);
    co_return response;
}
