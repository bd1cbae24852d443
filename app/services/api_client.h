#pragma once

#include "services/api_response.h"
#include "services/json_members.h"
#include "services/network_exchange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QIODevice;

// The only way to the REST server. Builds the addresses from the base address and the mode's
// prefix, sends JSON, multipart and byte requests with the bearer token, and never throws:
// every outcome comes back as an ApiResponse.
class ApiClient {
public:
    using TextFields = QList<std::pair<QString, QString>>;
    using FileParts = QList<std::pair<QString, QByteArray>>;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct MultipartOptions {
        std::optional<QString> fileField;
        std::optional<QByteArray> fileBytes;
        std::optional<QString> filename;
        FileParts files;
        std::optional<QString> prefix;
    };

    // Takes the elements of the lists under the answer's "data" as they are decoded, so that a
    // large answer is never held whole. wants is asked at the start of each list (again when a
    // member repeats: the later one holds), take gets each element of the lists it wanted, and
    // restart tells that a repeated "data" replaces what came before. Those lists stay empty in
    // the decoded value.
    struct ListReader {
        std::function<bool(const std::string& member)> wants;
        // A "data" that is itself a list is taken too, its elements coming under the member "data"
        // (restart is told at its start).
        bool takesData = false;
        std::function<void(const std::string& member, Json element)> take;
        // An element that is an object of scalars only comes as its members, without a value built.
        std::function<void(const std::string& member, const JsonMembers& element)> takeMembers;
        std::function<void()> restart;
    };

    static ApiClient& instance();

    // The local user's bearer token, in memory only.
    std::optional<QString> token;

    QCoro::Task<JsonResponse> get(QString path);
    QCoro::Task<JsonResponse> post(QString path, Json body, std::optional<QString> prefix = std::nullopt);
    QCoro::Task<JsonResponse> getReadingLists(QString path, const ListReader& reader);
    QCoro::Task<JsonResponse> postReadingLists(QString path, Json body, const ListReader& reader);
    QCoro::Task<JsonResponse> postList(QString path, Json list, QString prefix);
    QCoro::Task<JsonResponse> postMultipart(QString path, TextFields fields, MultipartOptions options = {});
    QCoro::Task<BytesResponse> getBytes(QString path);
    // A byte download written to sink as it arrives (lesson media: their size costs no memory);
    // data is the number of bytes written. What the sink holds counts only when the status came.
    QCoro::Task<DownloadResponse> download(QString path, QIODevice& sink);

    QUrl _uri(const QString& path, const std::optional<QString>& prefix = std::nullopt) const;
    Headers _headers() const;
    QCoro::Task<JsonResponse> _execute(NetworkExchange::Request request, const ListReader* reader = nullptr);
    static std::optional<Json> _parseBody(const QString& text);
    static std::optional<Json> _parseBody(const QByteArray& utf8);
    static QString _errorMessage(const std::optional<Json>& data, const QString& text);

    // The longest time without a byte moving either way before a request is given up (30 s):
    // a transfer that keeps moving runs to its end. Tests shorten it.
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The largest answer read into memory (JSON answers and photos); a larger one is abandoned
    // as it arrives.
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    static constexpr qint64 kDefaultMaxAnswerBytes = 256LL * 1024 * 1024;
    // A longer body keeps only its beginning as text (ApiResponse::body).
    static constexpr qint64 kKeptBodyBytes = 64 * 1024;

    static const QString kUnreachableText;
    static const QString kInvalidAnswerText;
    static const QString kTooLargeText;

private:
    ApiClient() = default;
    static ApiClient* _instance;

    std::chrono::milliseconds m_timeout{std::chrono::seconds(30)};
    qint64 m_maxAnswerBytes = kDefaultMaxAnswerBytes;
};
