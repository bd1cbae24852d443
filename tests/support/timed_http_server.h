#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>

// The HTTP server with a time limit on reading each request, so that clients that send their
// request slowly cannot hold its worker threads: the request line and headers must have come
// within a short while of the connection (or, on a kept connection, of their first byte), the
// body within a while of its headers. A request read too late is dropped with its connection.
// Without limits it reads as the library does.
class TimedHttpServer : public httplib::Server {
public:
    using Duration = std::chrono::milliseconds;

    TimedHttpServer();

    void setRequestReadLimits(Duration head, Duration body);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool waitForRequest(socket_t sock, std::chrono::steady_clock::time_point end) const;
    // Bytes still coming after an answer given before its body was read are taken and dropped
    // for a short while, so that closing does not reset the connection before the client has
    // read the answer.
    static void lingerAfterAnswer(socket_t sock);

    // Read by the workers while the server runs.
    std::atomic<Duration::rep> m_head{0};
    std::atomic<Duration::rep> m_body{0};
};
