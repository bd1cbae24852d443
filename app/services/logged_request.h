#pragma once

#include "services/api_client.h"

// The requests of the start (registration and its photo, the code check and its resending, the
// token at start), written on standard output as the synchronisation's are: the request's line
// before it leaves, so that a server that does not answer shows it until the wait ends, then the
// answer. Secrets are left out as in every [sync] line.
class LoggedRequest {
public:
    static QCoro::Task<JsonResponse> post(QString path, Json body);
    static QCoro::Task<JsonResponse> postMultipart(QString path, ApiClient::TextFields fields,
                                                   ApiClient::MultipartOptions options);
};
