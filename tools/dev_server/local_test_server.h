#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}
class TimedHttpServer;

// A real HTTP server on this machine that plays the REST server: scripted answers per method
// and path, optional delays, handlers for dynamic answers, and a record of every request. The
// development server runs on it, its routes as the fallback, and the tests script it.
class LocalTestServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
        std::chrono::milliseconds delay{0};
        QList<std::pair<QByteArray, QByteArray>> headers{};
        // Only the first cutAfter bytes are sent before the connection closes, while the
        // Content-Length still announces the whole body: an answer cut short.
        std::optional<qint64> cutAfter{};
        // A body made as it is sent, of streamedLength bytes, never held whole: piece(offset)
        // gives some of the bytes from offset on (at least one). body is then unused.
        qint64 streamedLength = -1;
        std::function<QByteArray(qint64 offset)> piece{};
        // Sent in chunks without a Content-Length.
        bool chunked = false;
    };

    struct Part {
        QString name;
        QString filename;
        QString contentType;
        QByteArray content;
    };

    struct Request {
        QString method;
        QString path;
        QString query;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QList<Part> parts;

        bool hasHeader(const QByteArray& name) const;
        QByteArray header(const QByteArray& name) const;
        QString queryValue(const QString& key) const;
        const Part* part(const QString& name) const;
    };

    using Handler = std::function<Answer(const Request&)>;

    // Port 0 takes a free port. beforeListening sets the server up before its first connection
    // is accepted, so that no request meets the default answers of a server still being set up.
    explicit LocalTestServer(const QString& host = QStringLiteral("127.0.0.1"), int port = 0,
                             const std::function<void(LocalTestServer&)>& beforeListening = {});
    ~LocalTestServer();
    LocalTestServer(const LocalTestServer&) = delete;
    LocalTestServer& operator=(const LocalTestServer&) = delete;

    int port() const { return m_port; }
    QString host() const { return m_host; }
    QString baseUrl() const;

    // The path without its query; a scripted answer wins over a handler.
    void answer(const QString& method, const QString& path, Answer answer);
    void answerJson(const QString& method, const QString& path, int status, const QByteArray& json,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // pathPattern is a regular expression over the whole path.
    void handle(const QString& method, const QString& pathPattern, Handler handler);
    // Anything not scripted nor handled: 404 {"detail": "Not Found"} unless set.
    void setFallback(Handler handler);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests();
    // A long-running server keeps no record.
    void setRecording(bool recording);
    // A request whose body is larger is refused (413) before it is read, and one that grows
    // larger as it comes (without a length, or compressed) as soon as it does.
    void setMaxBodyBytes(std::size_t bytes);
    // The most bytes a request's body may hold once decoded (a compressed body counted as it
    // inflates), asked with its line and headers, and the answer sent in place of reading on
    // when it holds more.
    struct BodyLimit {
        std::size_t bytes;
        Answer tooLarge;
    };
    void setBodyLimit(std::function<BodyLimit(const Request&)> limit);
    // A request whose line and headers take longer than head to come (counted from the
    // connection, or on a kept connection from their first byte), or whose body takes longer than
    // body after them, is dropped with its connection. Set before the first request.
    void setRequestReadLimits(std::chrono::milliseconds head, std::chrono::milliseconds body);
    // A request whose line and headers hold more lines or bytes is answered tooLarge (a status of
    // 431) as soon as they do, and its connection is closed. A line of a chunked body (a chunk's
    // size and extensions, a trailer) holding more than chunkLineBytes, when not 0, stops the
    // body's reading as it comes: the request is answered as one whose body cannot be read. Set
    // before listening.
    void setHeadBound(std::size_t lines, std::size_t bytes, const Answer& tooLarge, std::size_t chunkLineBytes = 0);
    // The answer to a request whose body cannot be read to its end (its chunks or its compression
    // broken, a chunk line past its bound); a bare 400 unless set.
    void setUnreadableBody(const Answer& answer);
    // Asked with the request line and headers only, before the body is read: an answer it gives
    // is sent in place of reading the body, and the connection is closed.
    void setHeadersCheck(std::function<std::optional<Answer>(const Request&)> check);
    // Told of every answer sent to a request whose line and headers came, whatever answered it:
    // the headers check, a refusal while the body was read, or a handler; and of each head
    // refused for its bound, with its request line as far as it came. Set before listening.
    void setAnswerLog(std::function<void(const Request&, int status)> log);

    // A port on this machine where nothing listens, ever, while the test program runs: a
    // connection there is refused.
    static int closedPort();
    // A port held for a server process the test starts (and starts again) there: only a server
    // that shares its port, as cpp-httplib binds, can take it.
    static int portForAServer();

private:
    void serve(const httplib::Request& request, httplib::Response& response);
    void serveReading(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void respondTo(Request recorded, httplib::Response& response);
    BodyLimit bodyLimitOf(const Request& request) const;
    static Request headersOf(const httplib::Request& request);
    static Request requestOfLine(const std::string& line);
    static void send(const Answer& answer, httplib::Response& response);
    void logAnswer(const Request& request, int status) const;
    Answer answerFor(const Request& request);
    static void sendPieces(const Answer& answer, httplib::Response& response);

    QString m_host;
    int m_port = 0;
    std::unique_ptr<TimedHttpServer> m_server;
    std::thread m_thread;
    mutable QMutex m_mutex;
    std::map<std::pair<QString, QString>, Answer> m_answers;
    QList<std::tuple<QString, QString, Handler>> m_handlers;
    Handler m_fallback;
    QList<Request> m_requests;
    bool m_recording = true;
    std::size_t m_maxBodyBytes = 64 * 1024 * 1024;
    std::function<BodyLimit(const Request&)> m_bodyLimit;
    std::function<void(const Request&, int)> m_answerLog;
    std::optional<Answer> m_unreadableBody;
};
