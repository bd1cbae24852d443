#pragma once

#include "services/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The outcome of one server call. statusCode is 0 when no answer came; data is the decoded
// JSON object (or the raw bytes of a download); error is the refusal or failure text; body is
// the answer's text (its first 64 KiB when the body is longer), bodyBytes the size of the whole
// body in bytes. reached tells that the server began to answer, even when what came is no
// answer (cut short, too large).
template <typename T>
struct ApiResponse {
    int statusCode = 0;
    std::optional<T> data;
    std::optional<QString> error;
    std::optional<QString> body;
    qint64 bodyBytes = 0;
    bool reached = false;

    bool isHttpSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

using JsonResponse = ApiResponse<Json>;
using BytesResponse = ApiResponse<QByteArray>;
using DownloadResponse = ApiResponse<qint64>;
