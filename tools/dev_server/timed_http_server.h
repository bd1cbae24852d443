#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The HTTP server with a time limit on reading each request, so that clients that send their
// request slowly cannot hold its worker threads: the request line and headers must have come
// within a short while of the connection (or, on a kept connection, of the answer before them
// and the wait for the next request), the body within a while of its headers. A connection whose
// request is read too late is dropped, unanswered. Without limits it reads as the library does.
//
// Built on the library's public interface: its task queue tells which connection each worker
// serves, its pre-routing handler and its logger when a request's head has come and when its
// answer has gone, and the routes say when they have read a body; a watchdog shuts a connection
// down once its limit has passed, which ends the worker's wait.
//
// The head of each request (its line and headers) may also be bounded in lines and bytes: the
// library reads a head of any number of lines, each kept. Its connections are then read through
// a stream of this class's own, which counts a head as it is read and stops it at its bound.
class TimedHttpServer {
public:
    using Duration = std::chrono::milliseconds;
    using HeadersCheck = std::function<httplib::Server::HandlerResponse(const httplib::Request&, httplib::Response&)>;

    TimedHttpServer();
    ~TimedHttpServer();
    TimedHttpServer(const TimedHttpServer&) = delete;
    TimedHttpServer& operator=(const TimedHttpServer&) = delete;

    // Its routes and settings, but for its task queue, pre-routing handler and logger, which are
    // this class's own.
    httplib::Server& server();

    // Port 0 takes a free port; answers the port, or -1.
    int bind(const std::string& host, int port);
    // Accepts connections until stop(), on the calling thread.
    void listen();
    void stop();
    bool isRunning() const;

    void setRequestReadLimits(Duration head, Duration body);
    // A request whose line and headers pass either bound is answered with the given HTTP answer
    // (its status line, headers and body, as sent) in place of being read on, and its connection
    // is closed. Set before listening.
    // A line of a chunked body (a chunk's size and extensions, the end of its data, a trailer)
    // is bounded too when chunkLineBytes is not 0: past it, the body reads no further and its
    // request is answered as one whose body could not be read.
    struct HeadBound {
        std::size_t lines;
        std::size_t bytes;
        std::string answer;
        std::size_t chunkLineBytes = 0;
    };
    void setHeadBound(HeadBound bound);
    // Told of each request refused for its head, with its request line as far as it came, before
    // its answer is sent.
    void setHeadRefusalLog(std::function<void(const std::string& requestLine)> log);
    // Asked once a request's line and headers have come, before its body is read: Handled when
    // it answered in place of reading the body (the connection is then closed).
    void setHeadersCheck(HeadersCheck check);
    // Said by a route once it has read the request's body: its handling takes no time limit.
    void bodyRead(const httplib::Request& request);
    // Said by a route that answers before having read the whole body: bytes still coming after
    // the answer are taken and dropped for a short while, so that closing does not reset the
    // connection before the client has read the answer.
    void answeredBeforeBody(const httplib::Request& request);

private:
    using Clock = std::chrono::steady_clock;

    struct Connection {
        // -1 when the connection's socket could not be told apart: it then reads without limit.
        int socket = -1;
        std::string peerAddress;
        int peerPort = -1;
        Clock::time_point deadline = Clock::time_point::max();
        bool served = false;
        bool linger = false;
    };
    class Queue;
    class BoundedServer;
    class BoundedStream;

    std::uint64_t accepted();
    void serving(std::uint64_t id);
    void finished(std::uint64_t id);
    // The connection of a request, found by its peer, or nullptr; called with m_mutex held.
    Connection* connectionOf(const httplib::Request& request);
    void setDeadline(const httplib::Request& request, Clock::time_point deadline);
    void answered(const httplib::Request& request);
    void watch();

    std::unique_ptr<BoundedServer> m_server;
    int m_port = -1;
    Duration m_head{0};
    Duration m_body{0};
    HeadersCheck m_check;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::uint64_t, Connection> m_connections;
    std::uint64_t m_nextId = 0;
    bool m_stopping = false;
    std::thread m_watchdog;
};
