#pragma once

#include "local_test_server.h"

#include <QByteArray>

#include <optional>

// How the server's JSON answers are compressed: chosen here rather than by the HTTP library,
// whose brotli at its slowest level took most of the client's patience on the largest answers.
class DevAnswerEncoding {
public:
    // The answer as it is sent to this request: gzip when the client takes it, as it is otherwise.
    static LocalTestServer::Answer encoded(const LocalTestServer::Request& request, LocalTestServer::Answer answer);
    static bool acceptsGzip(const QByteArray& acceptEncoding);
    // gzip at the given zlib level; the server uses the fastest.
    static std::optional<QByteArray> gzipped(const QByteArray& bytes, int level = kLevel);

    static const int kLevel;
};
