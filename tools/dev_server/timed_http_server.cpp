#include "timed_http_server.h"

#include <dirent.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Peer {
    std::string address;
    int port = -1;
};

std::optional<Peer> addressOf(bool peer, int sock)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                         : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (got != 0 || (address.ss_family != AF_INET && address.ss_family != AF_INET6))
        return std::nullopt;
    std::array<char, NI_MAXHOST> host{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host.data(), host.size(), service.data(), service.size(),
                      NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return std::nullopt;
    return Peer{host.data(), std::atoi(service.data())};
}

struct Accepted {
    int socket;
    Peer peer;
};

// The sockets of this process that a client reached on the server's port.
std::vector<Accepted> socketsAcceptedOn(int port)
{
    std::vector<Accepted> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        const std::optional<Peer> local = addressOf(false, int(fd));
        if (!local || local->port != port)
            continue;
        // The listening socket has no peer.
        if (const std::optional<Peer> peer = addressOf(true, int(fd)))
            found.push_back({int(fd), *peer});
    }
    ::closedir(folder);
    return found;
}

int waitFor(int sock, short events, Clock::duration wait)
{
    pollfd descriptor{sock, events, 0};
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    int ready;
    do
        ready = ::poll(&descriptor, 1, static_cast<int>(std::max<long long>(milliseconds, 0)));
    while (ready < 0 && errno == EINTR);
    return ready;
}

// Bytes still coming after an answer given before its body was read are taken and dropped for a
// short while, so that closing does not reset the connection before the client reads the answer.
void lingerAfterAnswer(int sock)
{
    ::shutdown(sock, SHUT_WR);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    std::array<char, 64 * 1024> dropped{};
    for (int reads = 0; reads < 4096 && Clock::now() < end; ++reads)
        if (waitFor(sock, POLLIN, end - Clock::now()) <= 0 || ::recv(sock, dropped.data(), dropped.size(), MSG_DONTWAIT) <= 0)
            break;
}

} // namespace

// The library's pool, each connection known from the moment it was accepted to the end of the
// worker's task that served it.
class TimedHttpServer::Queue : public httplib::TaskQueue {
public:
    explicit Queue(TimedHttpServer& owner) : m_owner(owner), m_pool(CPPHTTPLIB_THREAD_POOL_COUNT) {}

    void enqueue(std::function<void()> fn) override
    {
        const std::uint64_t id = m_owner.accepted();
        m_pool.enqueue([this, id, fn = std::move(fn)] {
            m_owner.serving(id);
            fn();
            m_owner.finished(id);
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    TimedHttpServer& m_owner;
    httplib::ThreadPool m_pool;
};

// A connection's socket read through a buffer of its own, as the library's stream reads it, but
// for the head of each request, which is counted as it is read and stopped at its bound: once
// stopped, nothing more is read, and what the library would answer is not sent.
class TimedHttpServer::BoundedStream : public httplib::Stream {
public:
    BoundedStream(int sock, const HeadBound* bound, Clock::duration readWait, Clock::duration writeWait)
        : m_socket(sock), m_bound(bound), m_readWait(readWait), m_writeWait(writeWait)
    {
    }

    // The next bytes read are the head of a request.
    void beginHead()
    {
        m_inHead = m_bound != nullptr;
        m_headBytes = 0;
        m_headLines = 0;
        m_lineBytes = 0;
        m_line.clear();
        m_requestLine.clear();
        m_transferEncodingSeen = false;
        m_chunked = false;
        m_framing = Framing::none;
    }
    bool headRefused() const { return m_refused; }
    // The request line of a refused head, as far as it came (cut at a few hundred bytes).
    const std::string& requestLine() const { return m_requestLine; }
    bool holdsBytes() const { return m_next < m_end; }

    bool is_readable() const override { return holdsBytes() || waitFor(m_socket, POLLIN, m_readWait) > 0; }
    bool is_writable() const override { return waitFor(m_socket, POLLOUT, m_writeWait) > 0; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_refused || m_bodyRefused)
            return -1;
        if (!holdsBytes()) {
            if (!is_readable())
                return -1;
            ssize_t got;
            do
                got = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
            while (got < 0 && errno == EINTR);
            if (got <= 0)
                return got;
            m_next = 0;
            m_end = std::size_t(got);
        }
        const std::size_t given = std::min(size, m_end - m_next);
        const bool inHead = m_inHead;
        if (inHead && !countHead(given)) {
            m_refused = true;
            return -1;
        }
        if (!inHead && m_framing != Framing::none && !followChunks(m_next, m_next + given)) {
            // The body reads no further: its reader fails and the request is answered as one
            // whose body could not be read.
            m_bodyRefused = true;
            return -1;
        }
        std::memcpy(ptr, m_buffer.data() + m_next, given);
        m_next += given;
        return ssize_t(given);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_refused)
            return ssize_t(size);
        if (!is_writable())
            return -1;
        ssize_t sent;
        do
            sent = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { ipAndPort(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ipAndPort(false, ip, port); }
    socket_t socket() const override { return m_socket; }

private:
    // Counts the bytes about to be given while the head lasts: false once they pass its bound.
    // The head ends at its first empty line after the request line, a line of "\r\n" alone, as
    // the library reads it.
    bool countHead(std::size_t given)
    {
        const std::size_t end = m_next + given;
        for (std::size_t i = m_next; i < end && m_inHead; ++i) {
            if (++m_headBytes > m_bound->bytes)
                return false;
            if (m_buffer[i] != '\n') {
                m_lastInLine = m_buffer[i];
                ++m_lineBytes;
                keepHeadByte(m_buffer[i]);
                continue;
            }
            const bool empty = m_lineBytes == 1 && m_lastInLine == '\r';
            m_lineBytes = 0;
            if (empty && m_headLines > 0) {
                m_inHead = false;
                m_framing = m_chunked && m_bound->chunkLineBytes > 0 ? Framing::sizeLine : Framing::none;
                // Bytes of the body given with the head's last are followed from the next.
                return m_framing == Framing::none || followChunks(i + 1, end);
            }
            endHeadLine();
            if (++m_headLines > m_bound->lines)
                return false;
        }
        return true;
    }

    // The request line is kept for the log of a refused head; a header line until its end, to
    // tell whether the body comes in chunks.
    void keepHeadByte(char byte)
    {
        if (m_headLines == 0 && m_requestLine.size() < kLoggedRequestLine && byte != '\r')
            m_requestLine += byte;
        if (m_headLines > 0 && !m_transferEncodingSeen)
            m_line += byte;
    }
    // The body comes in chunks when the first Transfer-Encoding header says "chunked" alone, as
    // the library reads it.
    void endHeadLine()
    {
        if (m_headLines > 0 && !m_transferEncodingSeen) {
            static const std::string name = "transfer-encoding";
            const std::size_t colon = m_line.find(':');
            if (colon == name.size() && std::equal(name.begin(), name.end(), m_line.begin(), [](char a, char b) {
                    return a == std::tolower(static_cast<unsigned char>(b));
                })) {
                m_transferEncodingSeen = true;
                const std::size_t first = m_line.find_first_not_of(" \t", colon + 1);
                const std::size_t last = m_line.find_last_not_of(" \t\r");
                const std::string value = first == std::string::npos || last < first ? std::string() : m_line.substr(first, last - first + 1);
                m_chunked = value.size() == 7 && std::equal(value.begin(), value.end(), "chunked", [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                });
            }
        }
        m_line.clear();
    }

    // Follows a chunked body's framing over the bytes about to be given: false once a line of it
    // (a chunk's size and extensions, the end of its data, a trailer) passes its bound, which the
    // library's line reader would otherwise grow without end.
    bool followChunks(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to && m_framing != Framing::none; ++i) {
            if (m_framing == Framing::data) {
                const std::size_t taken = std::size_t(std::min<unsigned long long>(m_chunkLeft, to - i));
                m_chunkLeft -= taken;
                i += taken - 1;
                if (m_chunkLeft == 0) {
                    m_framing = Framing::dataEnd;
                    m_lineBytes = 0;
                }
                continue;
            }
            if (++m_lineBytes > m_bound->chunkLineBytes)
                return false;
            if (m_framing == Framing::sizeLine)
                m_line += m_buffer[i];
            if (m_buffer[i] == '\n')
                endChunkLine();
        }
        return true;
    }
    void endChunkLine()
    {
        const bool empty = m_lineBytes <= 2;
        m_lineBytes = 0;
        switch (m_framing) {
        case Framing::sizeLine: {
            // Read as the library reads it; a line it cannot read ends the body there.
            char* parsed = nullptr;
            const unsigned long long size = std::strtoull(m_line.c_str(), &parsed, 16);
            const bool read = parsed != m_line.c_str() && size != std::numeric_limits<unsigned long long>::max();
            m_line.clear();
            m_chunkLeft = size;
            m_framing = !read ? Framing::none : size == 0 ? Framing::trailer : Framing::data;
            break;
        }
        case Framing::dataEnd:
            m_framing = Framing::sizeLine;
            break;
        case Framing::trailer:
            if (empty)
                m_framing = Framing::none;
            break;
        case Framing::data:
        case Framing::none:
            break;
        }
    }

    void ipAndPort(bool peer, std::string& ip, int& port) const
    {
        if (const std::optional<Peer> found = addressOf(peer, m_socket)) {
            ip = found->address;
            port = found->port;
        }
    }

    int m_socket;
    const HeadBound* m_bound;
    Clock::duration m_readWait;
    Clock::duration m_writeWait;
    std::array<char, 64 * 1024> m_buffer{};
    std::size_t m_next = 0;
    std::size_t m_end = 0;
    bool m_inHead = false;
    bool m_refused = false;
    bool m_bodyRefused = false;
    static constexpr std::size_t kLoggedRequestLine = 512;
    std::string m_requestLine;
    // The header or chunk line being read, when it is one to look at.
    std::string m_line;
    bool m_transferEncodingSeen = false;
    bool m_chunked = false;
    enum class Framing { none, sizeLine, data, dataEnd, trailer };
    Framing m_framing = Framing::none;
    unsigned long long m_chunkLeft = 0;
    std::size_t m_headBytes = 0;
    std::size_t m_headLines = 0;
    std::size_t m_lineBytes = 0;
    char m_lastInLine = 0;
};

// The library's server, its connections served as it serves them (as many requests on one as
// its keep-alive count allows, each within its wait), read through the bounded stream.
class TimedHttpServer::BoundedServer : public httplib::Server {
public:
    std::optional<HeadBound> bound;
    std::function<void(const std::string& requestLine)> headRefused;

private:
    bool process_and_close_socket(socket_t sock) override
    {
        const auto wait = [](time_t seconds, time_t microseconds) {
            return std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
        };
        BoundedStream stream(sock, bound ? &*bound : nullptr, wait(read_timeout_sec_, read_timeout_usec_),
                             wait(write_timeout_sec_, write_timeout_usec_));
        bool served = false;
        for (std::size_t left = keep_alive_max_count_; left > 0 && nextRequestComes(stream, sock); --left) {
            bool closed = false;
            stream.beginHead();
            served = process_request(stream, left == 1, closed, nullptr);
            if (stream.headRefused()) {
                // Its line before the answer, as every other answer's: a client that has read
                // the answer may stop the server at once, before the linger below has ended.
                if (headRefused)
                    headRefused(stream.requestLine());
                refuseHead(sock);
                break;
            }
            if (!served || closed)
                break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return served;
    }

    // Whether a request comes within the keep-alive wait, while the server runs.
    bool nextRequestComes(const BoundedStream& stream, int sock) const
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            if (stream.holdsBytes())
                return true;
            const Clock::time_point now = Clock::now();
            if (now >= end)
                return false;
            const int ready = waitFor(sock, POLLIN, std::min<Clock::duration>(end - now, std::chrono::milliseconds(50)));
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }

    void refuseHead(int sock) const
    {
        const std::string& answer = bound->answer;
        for (std::size_t sent = 0; sent < answer.size();) {
            if (waitFor(sock, POLLOUT, std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_)) <= 0)
                return;
            const ssize_t more = ::send(sock, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (more <= 0)
                return;
            sent += std::size_t(more);
        }
        lingerAfterAnswer(sock);
    }
};

TimedHttpServer::TimedHttpServer() : m_server(std::make_unique<BoundedServer>())
{
    m_server->new_task_queue = [this] { return new Queue(*this); };
    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        setDeadline(request, m_body.count() > 0 ? Clock::now() + m_body : Clock::time_point::max());
        const httplib::Server::HandlerResponse handled = m_check ? m_check(request, response) : httplib::Server::HandlerResponse::Unhandled;
        if (handled == httplib::Server::HandlerResponse::Handled)
            answeredBeforeBody(request);
        return handled;
    });
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response&) { answered(request); });
    m_watchdog = std::thread([this] { watch(); });
}

TimedHttpServer::~TimedHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

int TimedHttpServer::bind(const std::string& host, int port)
{
    m_port = port == 0 ? m_server->bind_to_any_port(host) : (m_server->bind_to_port(host, port) ? port : -1);
    return m_port;
}

void TimedHttpServer::listen()
{
    m_server->listen_after_bind();
}

void TimedHttpServer::stop()
{
    m_server->stop();
}

httplib::Server& TimedHttpServer::server()
{
    return *m_server;
}

bool TimedHttpServer::isRunning() const
{
    return m_server->is_running();
}

void TimedHttpServer::setHeadRefusalLog(std::function<void(const std::string& requestLine)> log)
{
    m_server->headRefused = std::move(log);
}

void TimedHttpServer::setHeadBound(HeadBound bound)
{
    m_server->bound = std::move(bound);
}

void TimedHttpServer::setRequestReadLimits(Duration head, Duration body)
{
    std::lock_guard lock(m_mutex);
    m_head = head;
    m_body = body;
}

void TimedHttpServer::setHeadersCheck(HeadersCheck check)
{
    m_check = std::move(check);
}

std::uint64_t TimedHttpServer::accepted()
{
    const std::vector<Accepted> sockets = socketsAcceptedOn(m_port);
    std::lock_guard lock(m_mutex);
    Connection connection;
    // The one socket that no connection holds is the one just accepted; a socket number that a
    // connection ending now still holds may already be the new one's, told apart by its peer.
    std::vector<const Accepted*> fresh;
    for (const Accepted& socket : sockets) {
        const bool held = std::any_of(m_connections.begin(), m_connections.end(), [&](const auto& entry) {
            const Connection& c = entry.second;
            return c.socket == socket.socket && c.peerPort == socket.peer.port && c.peerAddress == socket.peer.address;
        });
        if (!held)
            fresh.push_back(&socket);
    }
    if (fresh.size() == 1) {
        for (auto& [id, c] : m_connections)
            if (c.socket == fresh.front()->socket)
                c.socket = -1;
        connection.socket = fresh.front()->socket;
        connection.peerAddress = fresh.front()->peer.address;
        connection.peerPort = fresh.front()->peer.port;
        if (m_head.count() > 0)
            connection.deadline = Clock::now() + m_head;
    }
    const std::uint64_t id = ++m_nextId;
    m_connections.emplace(id, std::move(connection));
    return id;
}

void TimedHttpServer::serving(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    // One that waited in the queue past its limit, its head already come, is still read.
    Connection& connection = found->second;
    connection.served = true;
    if (connection.deadline != Clock::time_point::max())
        connection.deadline = std::max(connection.deadline, Clock::now() + std::chrono::seconds(1));
    m_wake.notify_all();
}

void TimedHttpServer::finished(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_connections.erase(id);
}

TimedHttpServer::Connection* TimedHttpServer::connectionOf(const httplib::Request& request)
{
    for (auto& [id, connection] : m_connections)
        if (connection.socket >= 0 && connection.peerPort == request.remote_port && connection.peerAddress == request.remote_addr)
            return &connection;
    return nullptr;
}

void TimedHttpServer::setDeadline(const httplib::Request& request, Clock::time_point deadline)
{
    std::lock_guard lock(m_mutex);
    if (Connection* connection = connectionOf(request))
        connection->deadline = m_head.count() > 0 ? deadline : Clock::time_point::max();
}

void TimedHttpServer::bodyRead(const httplib::Request& request)
{
    setDeadline(request, Clock::time_point::max());
}

void TimedHttpServer::answeredBeforeBody(const httplib::Request& request)
{
    std::lock_guard lock(m_mutex);
    if (Connection* connection = connectionOf(request))
        connection->linger = true;
}

void TimedHttpServer::answered(const httplib::Request& request)
{
    int linger = -1;
    {
        std::lock_guard lock(m_mutex);
        Connection* connection = connectionOf(request);
        if (!connection)
            return;
        if (connection->linger)
            linger = connection->socket;
        // A kept connection's next request comes within the wait for it and a head's limit.
        connection->deadline = m_head.count() > 0
            ? Clock::now() + std::chrono::seconds(CPPHTTPLIB_KEEPALIVE_TIMEOUT_SECOND) + m_head
            : Clock::time_point::max();
    }
    if (linger >= 0)
        lingerAfterAnswer(linger);
}

void TimedHttpServer::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(50));
        const Clock::time_point now = Clock::now();
        for (auto& [id, connection] : m_connections) {
            if (!connection.served || connection.socket < 0 || connection.deadline > now)
                continue;
            connection.deadline = Clock::time_point::max();
            // Still the connection's socket: ended, it would be another's by now.
            const std::optional<Peer> peer = addressOf(true, connection.socket);
            if (peer && peer->port == connection.peerPort && peer->address == connection.peerAddress)
                ::shutdown(connection.socket, SHUT_RDWR);
        }
    }
}
