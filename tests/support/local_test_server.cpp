/*
 * Runs an HTTP server on a thread of its own and answers requests from what a test has scripted.
 * The constructor binds the port, lets the caller script answers and only then starts listening;
 * the destructor stops the loop and joins the thread. serve turns a request into a Request,
 * records it, has answerFor choose the answer and send write it, whole or in pieces. Scripts and
 * recorded requests are shared between the test and the serving side, so m_mutex guards them.
 */
#include "local_test_server.h"

#include "timed_http_server.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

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

QByteArray LocalTestServer::Request::header(const QByteArray& name) const
{
    // Of a header sent twice the first wins. A missing header gives an empty array, which only
    // hasHeader tells apart from one sent empty.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString LocalTestServer::Request::queryValue(const QString& key) const
{
    // Percent escapes are decoded here, since query holds the raw text: "name=a%20b" gives "a b"
    // for "name".
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

const LocalTestServer::Part* LocalTestServer::Request::part(const QString& name) const
{
    // The pointer leads into this request's own list, so it must not outlive the request.
    for (const Part& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

LocalTestServer::LocalTestServer(const QString& host, int port,
                                 const std::function<void(LocalTestServer&)>& beforeListening)
    : m_host(host), m_server(std::make_unique<TimedHttpServer>()), m_fallback(notFound)
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    const std::string any = ".*";
    m_server->Get(any, handler);
    m_server->Post(any, handler);
    m_server->Put(any, handler);
    m_server->Patch(any, handler);
    m_server->Delete(any, handler);
    m_server->set_payload_max_length(64 * 1024 * 1024);
    if (port == 0) {
        // Port 0 lets the system choose. If binding fails, m_port is -1 and no thread is started.
        m_port = m_server->bind_to_any_port(host.toStdString());
    } else {
        m_port = m_server->bind_to_port(host.toStdString(), port) ? port : -1;
    }
    // The port is already known here, so baseUrl() works, and the accept loop is not yet running,
    // so answers scripted now are in place for the first request.
    if (m_port > 0 && beforeListening)
        beforeListening(*this);
    if (m_port > 0) {
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() before the accept loop runs would be lost and leave the thread waiting.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LocalTestServer::~LocalTestServer()
{
    // stop() makes listen_after_bind() return, without which join() would wait forever. The thread
    // uses this object's members and so has to end before they go.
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
    // The method is stored in upper case because answerFor compares it as the request carries it.
    // A second answer for the same method and path replaces the first.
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
    // Order counts: where several patterns fit a request, the one added first is used.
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
    // requests() takes the lock and returns a copy, so the search itself runs unlocked.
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
    m_server->set_payload_max_length(bytes);
}

void LocalTestServer::setRequestReadLimits(std::chrono::milliseconds head, std::chrono::milliseconds body)
{
    m_server->setRequestReadLimits(head, body);
}

void LocalTestServer::setHeadersCheck(std::function<std::optional<Answer>(const Request&)> check)
{
    // Runs before routing, with only method, path, query and headers filled in. An empty result
    // lets the request go on to serve; an answer ends it here, so the request is not recorded and
    // the answer's delay is not waited for.
    m_server->set_pre_routing_handler([check = std::move(check)](const httplib::Request& request, httplib::Response& response) {
        const std::optional<Answer> answer = check(headersOf(request));
        if (!answer)
            return httplib::Server::HandlerResponse::Unhandled;
        // The body left unread would be taken for the next request.
        response.set_header("Connection", "close");
        send(*answer, response);
        return httplib::Server::HandlerResponse::Handled;
    });
}

LocalTestServer::Answer LocalTestServer::answerFor(const Request& request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        // An exact answer goes before every pattern, and the fallback is used only when neither
        // fits.
        if (auto it = m_answers.find({request.method, request.path}); it != m_answers.end())
            return it->second;
        for (const auto& [method, pattern, candidate] : std::as_const(m_handlers)) {
            // The pattern has to cover the whole path: "/items/\d+" fits "/items/7" but not
            // "/items/7/notes".
            const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
            if (method == request.method && expression.match(request.path).hasMatch()) {
                handler = candidate;
                break;
            }
        }
        if (!handler)
            handler = m_fallback;
    }
    // Called on a copy with the lock released, so a handler may itself script answers or read
    // requests() without blocking on m_mutex.
    return handler(request);
}

LocalTestServer::Request LocalTestServer::headersOf(const httplib::Request& request)
{
    Request recorded;
    recorded.method = fromStd(request.method);
    recorded.path = fromStd(request.path);
    // The path comes without its query, so the query is cut from the raw target: "/a?x=%20" gives
    // "x=%20", still encoded for queryValue.
    const std::string::size_type mark = request.target.find('?');
    if (mark != std::string::npos)
        recorded.query = fromStd(request.target.substr(mark + 1));
    for (const auto& [name, value] : request.headers)
        recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    return recorded;
}

void LocalTestServer::serve(const httplib::Request& request, httplib::Response& response)
{
    Request recorded = headersOf(request);
    recorded.body = QByteArray::fromStdString(request.body);
    for (const auto& [name, file] : request.files)
        recorded.parts.append({fromStd(file.name), fromStd(file.filename), fromStd(file.content_type),
                               QByteArray::fromStdString(file.content)});
    {
        // Recorded before the answer is worked out, so a test can see a request whose answer is
        // still delayed.
        QMutexLocker lock(&m_mutex);
        if (m_recording)
            m_requests.append(recorded);
    }
    const Answer answer = answerFor(recorded);
    if (answer.delay.count() > 0)
        std::this_thread::sleep_for(answer.delay);
    send(answer, response);
}

void LocalTestServer::send(const Answer& answer, httplib::Response& response)
{
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name.toStdString(), value.toStdString());
    if (answer.cutAfter || answer.piece) {
        sendPieces(answer, response);
        return;
    }
    response.set_content(answer.body.toStdString(), answer.contentType.toStdString());
}

void LocalTestServer::sendPieces(const Answer& answer, httplib::Response& response)
{
    // length is what the answer promises and end is where sending stops. A body of 1000 bytes with
    // cutAfter 300 announces 1000 when not chunked, but ends after 300; a cutAfter beyond the
    // length changes nothing.
    const qint64 length = answer.piece ? answer.streamedLength : answer.body.size();
    const qint64 end = answer.cutAfter ? std::min(*answer.cutAfter, length) : length;
    // The answer is captured by value because httplib calls the provider after this function has
    // returned.
    auto write = [answer, end](qint64 at, httplib::DataSink& sink) {
        // A body of 100000 bytes goes out as 65536 and then 34464. The truncation keeps a piece
        // from running past end.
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
                    // A chunked answer has no announced length, so its end must be told: done()
                    // writes the closing chunk, while a cut answer fails instead.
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
                                      // httplib stops asking once length bytes are written, so at
                                      // reaches end here only when the answer is cut.
                                      return at < end && write(at, sink);
                                  });
}

namespace {

// A loopback port bound and never listened on, held until the test program ends: the kernel
// hands it to no other socket, so nothing can start listening there between two tests.
int heldPort(bool shared)
{
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (held < 0)
        return -1;
    const int yes = 1;
    // This has to be set before bind() to count. A later socket can then share the port if it sets
    // the option too.
    if (shared)
        ::setsockopt(held, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Binding to port 0 makes the kernel pick a free port, and getsockname() reads back which one.
    if (::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(held);
        return -1;
    }
    // The descriptor stays open on success, as closing it would release the port.
    return ntohs(address.sin_port);
}

} // namespace

int LocalTestServer::closedPort()
{
    return heldPort(false);
}

int LocalTestServer::portForAServer()
{
    return heldPort(true);
}
