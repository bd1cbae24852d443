/*
 * Runs an HTTP server on a thread of its own, turns each cpp-httplib request into a Request, picks
 * an Answer for it and sends that back. GET goes through serve() and the methods with a body
 * through serveReading(), which counts the body as it comes; unless the body is refused, both end
 * in respondTo(), which records, chooses, waits, sends and logs. Scripted answers, handlers, the
 * fallback and the record are shared between the server's threads and the owner under m_mutex. The
 * body limits, the unreadable-body answer and the answer log are read without that lock, so they
 * belong in beforeListening, ahead of the first request.
 */
#include "local_test_server.h"

#include "timed_http_server.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <httplib.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// What a part's record holds beside its header fields (its members and their allocations, with
// room for the list of parts to grow): a body of empty parts costs this much a part.
constexpr std::size_t kPartOverheadBytes = 256;

LocalTestServer::Answer notFound(const LocalTestServer::Request&)
{
    return {404, QByteArrayLiteral("{\"detail\":\"Not Found\"}")};
}

} // namespace

bool LocalTestServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first header of that name wins when it is repeated. An absent header and an empty one both
// give an empty array; hasHeader() tells them apart.
QByteArray LocalTestServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString LocalTestServer::Request::queryValue(const QString& key) const
{
    // Percent escapes are decoded but a plus sign is not taken for a space: "q=a%20b+c" gives "a
    // b+c" for q. A missing key gives an empty string.
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

// The pointer leads into parts, so it holds only while this Request lives and its parts are
// unchanged. Of several parts with one name, the first is given.
const LocalTestServer::Part* LocalTestServer::Request::part(const QString& name) const
{
    for (const Part& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// When the port cannot be bound, neither beforeListening nor the thread is run, and port() stays
// at zero or below for the caller to check.
LocalTestServer::LocalTestServer(const QString& host, int port,
                                 const std::function<void(LocalTestServer&)>& beforeListening)
    : m_host(host), m_server(std::make_unique<TimedHttpServer>()), m_fallback(notFound)
{
    httplib::Server& server = m_server->server();
    const std::string any = ".*";
    // A request with a body reads it here, so that its size is known as it comes.
    auto reading = [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
        serveReading(request, response, reader);
    };
    // cpp-httplib hands a content reader to the four methods below but not to GET, whose handler
    // gets the request already read.
    server.Get(any, [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
    server.Post(any, reading);
    server.Put(any, reading);
    server.Patch(any, reading);
    server.Delete(any, reading);
    server.set_payload_max_length(m_maxBodyBytes);
    m_port = m_server->bind(host.toStdString(), port);
    if (m_port > 0 && beforeListening)
        beforeListening(*this);
    if (m_port > 0) {
        m_thread = std::thread([this] { m_server->listen(); });
        // stop() before the accept loop runs would be lost and leave the thread waiting.
        while (!m_server->isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The thread must be joined here, before the members go: destroying a joinable std::thread ends
// the program, and the mutex and answers the thread uses are declared after it, so they would be
// destroyed first.
LocalTestServer::~LocalTestServer()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString LocalTestServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port);
}

void LocalTestServer::answer(const QString& method, const QString& path, Answer answer)
{
    QMutexLocker lock(&m_mutex);
    // A second answer for the same method and path replaces the first. The method is put in
    // capitals to match the request's; the path is compared exactly.
    m_answers[{method.toUpper(), path}] = std::move(answer);
}

void LocalTestServer::answerJson(const QString& method, const QString& path, int status, const QByteArray& json,
                                 std::chrono::milliseconds delay)
{
    answer(method, path, Answer{status, json, QByteArrayLiteral("application/json"), delay});
}

void LocalTestServer::handle(const QString& method, const QString& pathPattern, Handler handler)
{
    QMutexLocker lock(&m_mutex);
    // Handlers are tried in the order they were added, so a narrow pattern has to be added before
    // a wider one that also matches.
    m_handlers.append({method.toUpper(), pathPattern, std::move(handler)});
}

void LocalTestServer::setFallback(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_fallback = std::move(handler);
}

QList<LocalTestServer::Request> LocalTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<LocalTestServer::Request> LocalTestServer::requestsTo(const QString& path) const
{
    QList<Request> matching;
    // requests() takes the lock and gives a list of its own, so the search runs unlocked. Locking
    // here as well would deadlock, as QMutex is not recursive.
    for (const Request& request : requests())
        if (request.path == path)
            matching.append(request);
    return matching;
}

void LocalTestServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

void LocalTestServer::setRecording(bool recording)
{
    QMutexLocker lock(&m_mutex);
    m_recording = recording;
}

void LocalTestServer::setMaxBodyBytes(std::size_t bytes)
{
    // The number is kept twice: bodyLimitOf() gives this one to serveReading() when no limit
    // function is set, and the library applies its own.
    m_maxBodyBytes = bytes;
    m_server->server().set_payload_max_length(bytes);
}

void LocalTestServer::setBodyLimit(std::function<BodyLimit(const Request&)> limit)
{
    m_bodyLimit = std::move(limit);
}

LocalTestServer::BodyLimit LocalTestServer::bodyLimitOf(const Request& request) const
{
    if (m_bodyLimit)
        return m_bodyLimit(request);
    return {m_maxBodyBytes, Answer{413, QByteArrayLiteral("{\"detail\":\"Payload Too Large\"}")}};
}

void LocalTestServer::setRequestReadLimits(std::chrono::milliseconds head, std::chrono::milliseconds body)
{
    m_server->setRequestReadLimits(head, body);
}

void LocalTestServer::setHeadBound(std::size_t lines, std::size_t bytes, const Answer& tooLarge, std::size_t chunkLineBytes)
{
    // The response is written out as raw bytes because this refusal does not pass through send().
    // Only the status, content type and body of tooLarge are used, and the reason phrase is fixed
    // to that of 431.
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(tooLarge.status) + " Request Header Fields Too Large\r\nContent-Type: "
        + tooLarge.contentType + "\r\nContent-Length: " + QByteArray::number(tooLarge.body.size())
        + "\r\nConnection: close\r\n\r\n" + tooLarge.body;
    m_server->setHeadBound({lines, bytes, answer.toStdString(), chunkLineBytes});
    m_server->setHeadRefusalLog([this, status = tooLarge.status](const std::string& requestLine) {
        logAnswer(requestOfLine(requestLine), status);
    });
}

void LocalTestServer::setUnreadableBody(const Answer& answer)
{
    m_unreadableBody = answer;
}

// A request known by its line alone ("GET /path?query HTTP/1.1"), as far as it came.
LocalTestServer::Request LocalTestServer::requestOfLine(const std::string& line)
{
    Request request;
    // value() gives an empty array past the end, so a line cut short after "GET" still yields a
    // method, with an empty path.
    const QList<QByteArray> words = QByteArray::fromStdString(line).split(' ');
    request.method = QString::fromLatin1(words.value(0));
    const QByteArray target = words.value(1);
    // For "GET /a?b=1 HTTP/1.1" the target is "/a?b=1" and mark is 2, giving path "/a" and query
    // "b=1". Escapes in the path are left as they came.
    const qsizetype mark = target.indexOf('?');
    request.path = QString::fromUtf8(mark < 0 ? target : target.left(mark));
    if (mark >= 0)
        request.query = QString::fromUtf8(target.mid(mark + 1));
    return request;
}

void LocalTestServer::setHeadersCheck(std::function<std::optional<Answer>(const Request&)> check)
{
    m_server->setHeadersCheck([this, check = std::move(check)](const httplib::Request& request, httplib::Response& response) {
        // A request answered here is logged but not added to requests(), and the answer's delay is
        // not waited for: both belong to respondTo().
        const Request recorded = headersOf(request);
        const std::optional<Answer> answer = check(recorded);
        if (!answer)
            return httplib::Server::HandlerResponse::Unhandled;
        // The body left unread would be taken for the next request.
        response.set_header("Connection", "close");
        send(*answer, response);
        logAnswer(recorded, answer->status);
        return httplib::Server::HandlerResponse::Handled;
    });
}

// The log is called on the server's threads with m_mutex free, so it may call the locking methods
// of this class, but it must bear calls from several threads at once.
void LocalTestServer::setAnswerLog(std::function<void(const Request&, int)> log)
{
    m_answerLog = std::move(log);
}

void LocalTestServer::logAnswer(const Request& request, int status) const
{
    if (m_answerLog)
        m_answerLog(request, status);
}

// Looks for an exact scripted answer, then the first matching handler, then the fallback. The
// handler is copied out and called after the lock is released, so it can itself script answers or
// read requests(), and a slow one does not hold up other requests.
LocalTestServer::Answer LocalTestServer::answerFor(const Request& request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_answers.find({request.method, request.path}); it != m_answers.end())
            return it->second;
        for (const auto& [method, pattern, candidate] : std::as_const(m_handlers)) {
            // Anchoring makes the pattern cover the whole path: "/items/\d+" matches "/items/12"
            // but not "/items/12/x".
            const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
            if (method == request.method && expression.match(request.path).hasMatch()) {
                handler = candidate;
                break;
            }
        }
        if (!handler)
            handler = m_fallback;
    }
    return handler(request);
}

LocalTestServer::Request LocalTestServer::headersOf(const httplib::Request& request)
{
    Request recorded;
    recorded.method = fromStd(request.method);
    recorded.path = fromStd(request.path);
    // The query is taken from the raw target and kept encoded, since queryValue() decodes it;
    // decoding twice would spoil values holding an escaped percent sign.
    const std::string::size_type mark = request.target.find('?');
    if (mark != std::string::npos)
        recorded.query = fromStd(request.target.substr(mark + 1));
    for (const auto& [name, value] : request.headers)
        recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    return recorded;
}

void LocalTestServer::serve(const httplib::Request& request, httplib::Response& response)
{
    m_server->bodyRead(request);
    Request recorded = headersOf(request);
    recorded.body = QByteArray::fromStdString(request.body);
    respondTo(std::move(recorded), response);
}

void LocalTestServer::serveReading(const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader)
{
    Request recorded = headersOf(request);
    const BodyLimit limit = bodyLimitOf(recorded);
    std::size_t received = 0;
    // The piece that passes the limit is counted too, so received stays above limit.bytes
    // afterwards and tells an oversized body from a broken one. Exactly limit.bytes is still
    // accepted.
    auto within = [&](std::size_t more) {
        received += more;
        return received <= limit.bytes;
    };
    // A growing body is held in no more than its bound, not in twice what came last.
    auto append = [&](QByteArray& to, const char* data, size_t length) {
        // Capacity doubles up to the limit: with a limit of 100 and 60 bytes held in a capacity of
        // 60, 10 more need 70, doubling gives 120, and 100 is reserved. within() must run first,
        // so that needed never passes the limit.
        const qsizetype needed = to.size() + qsizetype(length);
        if (needed > to.capacity())
            to.reserve(std::min<qsizetype>(qsizetype(limit.bytes), std::max<qsizetype>(needed, 2 * to.capacity())));
        to.append(data, qsizetype(length));
    };
    bool read = true;
    // A request that announces neither a length nor chunks has no body.
    if (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")) {
    } else if (request.is_multipart_form_data()) {
        read = reader(
            [&](const httplib::MultipartFormData& part) {
                // The overhead bounds the number of parts as well as their bytes: under a limit of
                // 1 MiB, at most 4096 empty parts fit.
                if (!within(kPartOverheadBytes + part.name.size() + part.filename.size() + part.content_type.size()))
                    return false;
                recorded.parts.append({fromStd(part.name), fromStd(part.filename), fromStd(part.content_type), QByteArray()});
                return true;
            },
            [&](const char* data, size_t length) {
                // Content before any part has no place to go, and last() on an empty list is
                // undefined, so the reading stops and the body counts as unreadable.
                if (!within(length) || recorded.parts.isEmpty())
                    return false;
                append(recorded.parts.last().content, data, length);
                return true;
            });
    } else {
        // A body of known length is held at once, not grown as it comes.
        if (!request.has_header("Content-Encoding"))
            recorded.body.reserve(qsizetype(std::min<std::size_t>(limit.bytes, request.get_header_value<uint64_t>("Content-Length"))));
        // Pieces come already decoded, so within() counts inflated bytes. A compressed body is not
        // reserved for above because its Content-Length is the compressed size.
        read = reader([&](const char* data, size_t length) {
            if (!within(length))
                return false;
            append(recorded.body, data, length);
            return true;
        });
    }
    if (!read) {
        // The rest of the body is not read: the connection ends with the answer.
        m_server->answeredBeforeBody(request);
        response.set_header("Connection", "close");
        if (received > limit.bytes)
            send(limit.tooLarge, response);
        else if (m_unreadableBody)
            send(*m_unreadableBody, response);
        else
            response.status = 400;
        logAnswer(recorded, response.status);
        return;
    }
    m_server->bodyRead(request);
    respondTo(std::move(recorded), response);
}

void LocalTestServer::respondTo(Request recorded, httplib::Response& response)
{
    {
        // Recorded before answering, so a client that has its answer can rely on the request being
        // in requests(). The lock ends with this block because answerFor() takes it again.
        QMutexLocker lock(&m_mutex);
        if (m_recording)
            m_requests.append(recorded);
    }
    const Answer answer = answerFor(recorded);
    if (answer.delay.count() > 0)
        std::this_thread::sleep_for(answer.delay);
    send(answer, response);
    logAnswer(recorded, answer.status);
}

void LocalTestServer::send(const Answer& answer, httplib::Response& response)
{
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name.toStdString(), value.toStdString());
    // A body that is cut or made piece by piece needs a content provider; chunked matters only on
    // that path.
    if (answer.cutAfter || answer.piece) {
        sendPieces(answer, response);
        return;
    }
    response.set_content(answer.body.toStdString(), answer.contentType.toStdString());
}

void LocalTestServer::sendPieces(const Answer& answer, httplib::Response& response)
{
    // length is what the answer announces and end is where sending stops. A body of 1000 bytes
    // with cutAfter 300 gives 1000 and 300: the first write is truncated to 300 bytes, and the
    // next call, at offset 300, ends the connection.
    const qint64 length = answer.piece ? answer.streamedLength : answer.body.size();
    const qint64 end = answer.cutAfter ? std::min(*answer.cutAfter, length) : length;
    // The answer is captured by value because the library calls the provider after the request
    // handler has returned, when the caller's Answer is gone.
    auto write = [answer, end](qint64 at, httplib::DataSink& sink) {
        QByteArray bytes = answer.piece ? answer.piece(at) : answer.body.mid(at, 64 * 1024);
        bytes.truncate(std::min<qint64>(bytes.size(), end - at));
        return sink.write(bytes.constData(), static_cast<size_t>(bytes.size()));
    };
    // Returning false closes the connection before the body's end.
    if (answer.chunked) {
        response.set_chunked_content_provider(
            answer.contentType.toStdString(), [write, end, length](size_t offset, httplib::DataSink& sink) {
                const auto at = static_cast<qint64>(offset);
                if (at >= end) {
                    // A cut body ends without done(), so the closing chunk is missing and the
                    // client can tell the body is incomplete.
                    if (end < length)
                        return false;
                    sink.done();
                    return true;
                }
                return write(at, sink);
            });
        return;
    }
    response.set_content_provider(static_cast<size_t>(length), answer.contentType.toStdString(),
                                  [write, end](size_t offset, size_t, httplib::DataSink& sink) {
                                      const auto at = static_cast<qint64>(offset);
                                      return at < end && write(at, sink);
                                  });
}

namespace {

// A loopback port bound and never listened on, held until the test program ends: the kernel
// hands it to no other socket, so nothing can start listening there between two tests.
int heldPort(bool shared)
{
    // Close-on-exec keeps a process started by the test from inheriting the socket and holding the
    // port beyond this program.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (held < 0)
        return -1;
    const int yes = 1;
    // The option has to be set before bind, and Linux lets a second socket bind the port only when
    // both have it.
    if (shared)
        ::setsockopt(held, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname() then reads back into address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(held);
        return -1;
    }
    // The descriptor is deliberately left open, as closing it would free the port; each successful
    // call therefore uses one until the program ends. Failure gives -1.
    return ntohs(address.sin_port);
}

} // namespace

int LocalTestServer::closedPort()
{
    return heldPort(false);
}

// The held socket does not listen, so connections reach only the server process, and are refused
// while it is down between two starts.
int LocalTestServer::portForAServer()
{
    return heldPort(true);
}
