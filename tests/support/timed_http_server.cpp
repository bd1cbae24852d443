#include "timed_http_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// When the connection was taken, recorded by the queue for the worker that serves it.
thread_local Clock::time_point acceptedAt;

// The library's pool, each connection remembering when it was accepted.
class TimedQueue : public httplib::TaskQueue {
public:
    explicit TimedQueue(std::size_t threads) : m_pool(threads) {}

    void enqueue(std::function<void()> fn) override
    {
        m_pool.enqueue([fn = std::move(fn), accepted = Clock::now()] {
            acceptedAt = accepted;
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    httplib::ThreadPool m_pool;
};

int waitFor(socket_t sock, short events, Clock::duration wait)
{
    pollfd descriptor{sock, events, 0};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    int ready;
    do
        ready = ::poll(&descriptor, 1, static_cast<int>(std::max<long long>(milliseconds, 0)));
    while (ready < 0 && errno == EINTR);
    return ready;
}

void addressOf(bool peer, socket_t sock, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (got != 0)
        return;
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host.data(), host.size(), service.data(), service.size(),
                      NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = host.data();
        port = std::atoi(service.data());
    }
}

// One request's reading and writing on the connection: reads wait no longer than the time left
// to the request's current part, and the head's end moves the limit on to the body's.
class TimedStream : public httplib::Stream {
public:
    TimedStream(socket_t sock, Clock::duration readWait, Clock::duration writeWait, Clock::time_point headDeadline,
                Clock::duration body)
        : m_sock(sock), m_readWait(readWait), m_writeWait(writeWait), m_deadline(headDeadline), m_body(body)
    {
    }

    bool is_readable() const override
    {
        const Clock::duration left = m_deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            m_late = true;
            return false;
        }
        if (waitFor(m_sock, POLLIN, std::min(left, m_readWait)) > 0)
            return true;
        // The wait ended by the limit rather than by the read timeout.
        m_late = left <= m_readWait;
        return false;
    }

    bool is_writable() const override
    {
        if (waitFor(m_sock, POLLOUT, m_writeWait) <= 0)
            return false;
        // A peer that has gone leaves the socket readable with nothing to read.
        char byte;
        return waitFor(m_sock, POLLIN, Clock::duration::zero()) == 0 || ::recv(m_sock, &byte, 1, MSG_PEEK) > 0;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_offset == m_filled) {
            if (!is_readable())
                return -1;
            ssize_t got;
            do
                got = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            while (got < 0 && errno == EINTR);
            if (got <= 0)
                return got;
            m_offset = 0;
            m_filled = static_cast<size_t>(got);
        }
        const size_t taken = std::min(size, m_filled - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, taken);
        m_offset += taken;
        noteHeadEnd(ptr, taken);
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // A request read too late gets no answer: its connection is dropped.
        if (m_late || !is_writable())
            return -1;
        ssize_t sent;
        do
            sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    // Whether a read came after the limit: the request is then dropped unanswered.
    bool late() const { return m_late; }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(true, m_sock, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(false, m_sock, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    // The head ends with an empty line; from then on the body's limit holds.
    void noteHeadEnd(const char* bytes, size_t size)
    {
        static constexpr char kEnd[] = "\r\n\r\n";
        for (size_t i = 0; i < size && m_matched < 4; ++i) {
            m_matched = bytes[i] == kEnd[m_matched] ? m_matched + 1 : (bytes[i] == '\r' ? 1 : 0);
            if (m_matched == 4)
                m_deadline = Clock::now() + m_body;
        }
    }

    socket_t m_sock;
    Clock::duration m_readWait;
    Clock::duration m_writeWait;
    Clock::time_point m_deadline;
    Clock::duration m_body;
    int m_matched = 0;
    mutable bool m_late = false;
    std::array<char, 4096> m_buffer{};
    size_t m_offset = 0;
    size_t m_filled = 0;
};

} // namespace

TimedHttpServer::TimedHttpServer()
{
    new_task_queue = [] { return new TimedQueue(CPPHTTPLIB_THREAD_POOL_COUNT); };
}

void TimedHttpServer::setRequestReadLimits(Duration head, Duration body)
{
    m_head = head.count();
    m_body = body.count();
}

bool TimedHttpServer::waitForRequest(socket_t sock, Clock::time_point end) const
{
    // In slices, so that a stopping server is noticed.
    while (svr_sock_ != INVALID_SOCKET) {
        const int ready = waitFor(sock, POLLIN, std::min<Clock::duration>(std::chrono::milliseconds(50), end - Clock::now()));
        if (ready != 0)
            return ready > 0;
        if (Clock::now() >= end)
            return false;
    }
    return false;
}

bool TimedHttpServer::process_and_close_socket(socket_t sock)
{
    const Duration head(m_head.load());
    const Duration body(m_body.load());
    const bool limited = head.count() > 0;
    const auto readWait = std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_);
    const auto writeWait = std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
    const auto keptWait = std::chrono::seconds(keep_alive_timeout_sec_);
    // Without limits a request may take as long as its reads keep coming.
    const Clock::duration unlimited = std::chrono::hours(24 * 365);
    bool answered = false;
    bool first = true;
    for (size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
        // The first request's head counts from the connection; one that waited in the queue
        // past its limit, its head already come, is still read.
        const Clock::time_point headEnd = first && limited ? acceptedAt + head : Clock::time_point::max();
        if (!waitForRequest(sock, std::min(headEnd, Clock::now() + keptWait)))
            break;
        const Clock::time_point now = Clock::now();
        const Clock::time_point deadline =
            !limited ? now + unlimited : first ? std::max(headEnd, now + std::chrono::seconds(1)) : now + head;
        first = false;
        TimedStream stream(sock, readWait, writeWait, deadline, limited ? Clock::duration(body) : unlimited);
        bool connectionClosed = false;
        answered = process_request(stream, count == 1, connectionClosed, nullptr) && !stream.late();
        if (!answered)
            break;
        if (connectionClosed || count == 1) {
            lingerAfterAnswer(sock);
            break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return answered;
}

void TimedHttpServer::lingerAfterAnswer(socket_t sock)
{
    ::shutdown(sock, SHUT_WR);
    if (waitFor(sock, POLLIN, Clock::duration::zero()) <= 0)
        return;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    std::array<char, 64 * 1024> dropped{};
    for (int reads = 0; reads < 4096 && Clock::now() < end; ++reads)
        if (waitFor(sock, POLLIN, end - Clock::now()) <= 0 || ::recv(sock, dropped.data(), dropped.size(), 0) <= 0)
            break;
}
