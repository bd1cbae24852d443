#include "services/api_client.h"

#include "config/app_mode.h"
#include "config/server_settings.h"
#include "services/mime_signature.h"
#include "services/network_exchange.h"

#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <istream>
#include <streambuf>
#include <utility>
#include <vector>

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json");
const QByteArray kJsonBodyType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kOctetStream = QByteArrayLiteral("application/octet-stream");

// Bodies longer than this keep only their beginning as text: the text serves the log and the
// error message, and a copy of a whole large answer in UTF-16 would cost twice its size.
constexpr qsizetype kKeptTextBytes = ApiClient::kKeptBodyBytes;
// Bodies are checked and converted in slices of this size, so no whole copy is made at once.
constexpr qsizetype kSliceBytes = 1024 * 1024;
// Deeper answers are refused: nothing the server sends nests this far, and every walk over the
// value (copies, logging) then stays within a bounded recursion.
constexpr std::size_t kMaxJsonDepth = 256;

using Pieces = QList<QByteArray>;

struct DecodedBody {
    // The whole text, or its first kKeptTextBytes bytes decoded.
    QString text;
    bool valid = true;
    // The bytes were valid UTF-8: JSON is read from them, without a converted copy.
    bool utf8 = false;
    // Otherwise the body converted to UTF-8 for the JSON reader.
    QByteArray converted;
};

DecodedBody invalidBody()
{
    DecodedBody decoded;
    decoded.valid = false;
    return decoded;
}

qint64 sizeOf(const Pieces& pieces)
{
    qint64 size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    return size;
}

QByteArray beginningOf(const Pieces& pieces)
{
    QByteArray beginning;
    for (const QByteArray& piece : pieces) {
        if (beginning.size() >= kKeptTextBytes)
            break;
        beginning += QByteArrayView(piece).first(std::min(piece.size(), kKeptTextBytes - beginning.size()));
    }
    return beginning;
}

// Calls take with the body in slices of at most kSliceBytes, in order; stops when it answers false.
bool eachSlice(const Pieces& pieces, const std::function<bool(QByteArrayView)>& take)
{
    for (const QByteArray& piece : pieces)
        for (qsizetype at = 0; at < piece.size(); at += kSliceBytes)
            if (!take(QByteArrayView(piece).sliced(at, std::min(kSliceBytes, piece.size() - at))))
                return false;
    return true;
}

// Latin-1 maps every byte, so the body is always valid.
DecodedBody decodeLatin1(const Pieces& pieces)
{
    DecodedBody decoded;
    decoded.text = QString::fromLatin1(beginningOf(pieces));
    eachSlice(pieces, [&decoded](QByteArrayView slice) {
        decoded.converted += QString::fromLatin1(slice).toUtf8();
        return true;
    });
    return decoded;
}

// Charset of the answer: the named one, UTF-8 for JSON without a charset, Latin-1 otherwise.
// An unparsable content type or bytes invalid in the charset make the answer invalid.
DecodedBody decodeBody(const Pieces& pieces, const std::optional<QByteArray>& contentType)
{
    if (!contentType)
        return decodeLatin1(pieces);
    const QList<QByteArray> parameters = contentType->split(';');
    const QByteArray mimeType = parameters.first().trimmed().toLower();
    static const QRegularExpression mimeShape(QStringLiteral("^[^/\\s]+/[^/\\s]+$"));
    if (!mimeShape.match(QString::fromLatin1(mimeType)).hasMatch())
        return invalidBody();
    QByteArray charset;
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters.at(i).trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            charset = parameter.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty())
        charset = mimeType == kJsonType ? QByteArrayLiteral("utf-8") : QByteArrayLiteral("latin1");
    if (!QStringDecoder(charset.constData()).isValid())
        return decodeLatin1(pieces);

    DecodedBody decoded;
    decoded.utf8 = QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8;
    QStringDecoder decoder(charset.constData());
    const bool valid = eachSlice(pieces, [&decoded, &decoder](QByteArrayView bytes) {
        const QString slice = decoder.decode(bytes);
        if (!decoded.utf8)
            decoded.converted += slice.toUtf8();
        return !decoder.hasError();
    });
    if (!valid)
        return invalidBody();
    decoded.text = QStringDecoder(charset.constData()).decode(beginningOf(pieces));
    return decoded;
}

// Hands the pieces of a body to the JSON reader one after the other, and lets each one go once
// it has been read: the body and its decoded value are never held whole at the same time.
class PiecesBuffer : public std::streambuf {
public:
    explicit PiecesBuffer(Pieces& pieces) : m_pieces(pieces) {}

protected:
    int_type underflow() override
    {
        if (m_next > 0)
            m_pieces[m_next - 1] = QByteArray();
        while (m_next < m_pieces.size() && m_pieces[m_next].isEmpty())
            ++m_next;
        if (m_next >= m_pieces.size())
            return traits_type::eof();
        char* begin = m_pieces[m_next].data();
        setg(begin, begin, begin + m_pieces[m_next].size());
        ++m_next;
        return traits_type::to_int_type(*gptr());
    }

private:
    Pieces& m_pieces;
    qsizetype m_next = 0;
};

// Builds the value as Json::parse does, with each object given the room of the last object
// closed at its depth: the rows of a list share their members, so each row's storage is
// allocated once instead of growing member by member.
class JsonBuilder : public nlohmann::json_sax<Json> {
public:
    explicit JsonBuilder(Json& root) : m_root(root) {}

    bool null() override { return put(nullptr) != nullptr; }
    bool boolean(bool value) override { return put(value) != nullptr; }
    bool number_integer(number_integer_t value) override { return put(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return put(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override { return put(value) != nullptr; }
    bool string(string_t& value) override { return put(std::move(value)) != nullptr; }
    bool binary(binary_t& value) override { return put(Json::binary(std::move(value))) != nullptr; }

    bool start_object(std::size_t) override
    {
        if (tooDeep())
            return false;
        Json* object = put(Json::value_t::object);
        const std::size_t depth = m_stack.size();
        if (m_sizes.size() <= depth)
            m_sizes.resize(depth + 1, 0);
        object->get_ref<Json::object_t&>().reserve(std::min<std::size_t>(m_sizes[depth], 256));
        m_stack.push_back(object);
        return true;
    }

    bool key(string_t& name) override
    {
        // A repeated member keeps the last value, as Json::parse does.
        m_member = &(*m_stack.back())[std::move(name)];
        return true;
    }

    bool end_object() override
    {
        m_sizes[m_stack.size() - 1] = m_stack.back()->size();
        m_stack.pop_back();
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (tooDeep())
            return false;
        m_stack.push_back(put(Json::value_t::array));
        return true;
    }

    bool end_array() override
    {
        m_stack.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool wentTooDeep() const { return m_tooDeep; }

private:
    bool tooDeep()
    {
        m_tooDeep = m_stack.size() >= kMaxJsonDepth;
        return m_tooDeep;
    }

    // Where the value went: the root, the end of the open list or the member just named.
    template <typename Value>
    Json* put(Value&& value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& open = *m_stack.back();
        if (open.is_array()) {
            auto& list = open.get_ref<Json::array_t&>();
            list.emplace_back(std::forward<Value>(value));
            return &list.back();
        }
        *m_member = Json(std::forward<Value>(value));
        return m_member;
    }

    Json& m_root;
    std::vector<Json*> m_stack;
    std::vector<std::size_t> m_sizes;
    Json* m_member = nullptr;
    bool m_tooDeep = false;
};

struct ParsedBody {
    std::optional<Json> data;
    bool tooDeep = false;
};

// The body rules of the client: empty or not JSON gives nothing, an object itself, any other
// value under "data". The pieces are emptied as they are read.
ParsedBody parseBody(Pieces& utf8)
{
    if (sizeOf(utf8) == 0)
        return {};
    Json value;
    JsonBuilder builder(value);
    PiecesBuffer buffer(utf8);
    std::istream stream(&buffer);
    const bool parsed = Json::sax_parse(stream, &builder);
    utf8.clear();
    if (!parsed)
        return {std::nullopt, builder.wentTooDeep()};
    if (value.is_object())
        return {std::move(value)};
    return {Json{{"data", std::move(value)}}};
}

QNetworkRequest makeRequest(const QUrl& url, const ApiClient::Headers& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The bearer token must never travel to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

ApiClient::Headers withJsonBody(ApiClient::Headers headers)
{
    for (auto& [name, value] : headers)
        if (name == "Content-Type")
            value = kJsonBodyType;
    return headers;
}

JsonResponse failure(const QString& text)
{
    JsonResponse response;
    response.error = text;
    return response;
}

QString failureText(const NetworkExchange::Outcome& outcome, std::chrono::milliseconds timeout)
{
    if (outcome.tooLarge)
        return ApiClient::kTooLargeText;
    if (outcome.timedOut)
        return NetworkExchange::timeoutText(timeout);
    if (NetworkExchange::isSocketFailure(outcome.error))
        return ApiClient::kUnreachableText;
    return outcome.errorString;
}

JsonResponse toJsonResponse(NetworkExchange::Outcome outcome, std::chrono::milliseconds timeout)
{
    if (!outcome.status)
        return failure(failureText(outcome, timeout));
    DecodedBody decoded = decodeBody(outcome.pieces, outcome.contentType);
    if (!decoded.valid)
        return failure(ApiClient::kInvalidAnswerText);
    JsonResponse response;
    response.statusCode = *outcome.status;
    response.bodyBytes = sizeOf(outcome.pieces);
    if (!decoded.utf8) {
        outcome.pieces = {std::exchange(decoded.converted, QByteArray())};
    }
    ParsedBody parsed = parseBody(outcome.pieces);
    response.data = std::move(parsed.data);
    if (parsed.tooDeep)
        response.error = ApiClient::kInvalidAnswerText;
    else if (response.statusCode >= 400)
        response.error = ApiClient::_errorMessage(response.data, decoded.text);
    response.body = std::move(decoded.text);
    return response;
}

bool isUsableAddress(const QUrl& url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart filePart(const QString& name, const QString& filename, const QByteArray& contentType,
                   const QByteArray& bytes)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, filename));
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setBody(bytes);
    return part;
}

} // namespace

const QString ApiClient::kUnreachableText = QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion.");
const QString ApiClient::kInvalidAnswerText = QStringLiteral("Réponse du serveur invalide.");
const QString ApiClient::kTooLargeText = QStringLiteral("Réponse du serveur trop volumineuse.");

ApiClient* ApiClient::_instance = nullptr;

ApiClient& ApiClient::instance()
{
    if (!_instance)
        _instance = new ApiClient();
    return *_instance;
}

QUrl ApiClient::_uri(const QString& path, const std::optional<QString>& prefix) const
{
    const QString usedPrefix = prefix ? *prefix : AppMode::instance().pathPrefix();
    const QString usedPath = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    return QUrl(ServerSettings::baseUrl() + usedPrefix + usedPath, QUrl::StrictMode);
}

ApiClient::Headers ApiClient::_headers() const
{
    Headers headers{{QByteArrayLiteral("Content-Type"), kJsonType}, {QByteArrayLiteral("Accept"), kJsonType}};
    if (token)
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    return headers;
}

std::optional<Json> ApiClient::_parseBody(const QString& text)
{
    return _parseBody(text.toUtf8());
}

std::optional<Json> ApiClient::_parseBody(const QByteArray& utf8)
{
    Pieces pieces{utf8};
    return parseBody(pieces).data;
}

QString ApiClient::_errorMessage(const std::optional<Json>& data, const QString& text)
{
    if (data && data->is_object()) {
        for (const char* key : {"message", "error", "detail"}) {
            const auto it = data->find(key);
            if (it == data->end() || !it->is_string())
                continue;
            const QString value = QString::fromStdString(it->get<std::string>());
            if (!value.trimmed().isEmpty())
                return value;
        }
    }
    if (!text.trimmed().isEmpty())
        return text;
    return QStringLiteral("Erreur serveur.");
}

QCoro::Task<JsonResponse> ApiClient::_execute(SendOperation send)
{
    try {
        auto outcome = co_await NetworkExchange::run(std::move(send), m_timeout,
                                                     {NetworkExchange::Bound::wholeExchange, m_maxAnswerBytes, nullptr, true});
        co_return toJsonResponse(std::move(outcome), m_timeout);
    } catch (const std::exception& error) {
        co_return failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<JsonResponse> ApiClient::get(QString path)
{
    const QUrl url = _uri(path);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    const QNetworkRequest request = makeRequest(url, _headers());
    co_return co_await _execute([request](QNetworkAccessManager& manager) { return manager.get(request); });
}

QCoro::Task<JsonResponse> ApiClient::post(QString path, Json body, std::optional<QString> prefix)
{
    const QUrl url = _uri(path, prefix);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    const QNetworkRequest request = makeRequest(url, withJsonBody(_headers()));
    const QByteArray payload = QByteArray::fromStdString(body.dump());
    co_return co_await _execute(
        [request, payload](QNetworkAccessManager& manager) { return manager.post(request, payload); });
}

QCoro::Task<JsonResponse> ApiClient::postList(QString path, Json list, QString prefix)
{
    co_return co_await post(std::move(path), std::move(list), std::move(prefix));
}

QCoro::Task<JsonResponse> ApiClient::postMultipart(QString path, TextFields fields, MultipartOptions options)
{
    const QUrl url = _uri(path, options.prefix);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    Headers headers = _headers();
    headers.removeIf([](const auto& header) { return header.first == "Content-Type"; });
    const QNetworkRequest request = makeRequest(url, headers);

    auto send = [request, fields, options](QNetworkAccessManager& manager) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType, &manager);
        for (const auto& [name, value] : fields)
            form->append(textPart(name, value));
        if (options.fileField)
            form->append(filePart(*options.fileField, options.filename.value_or(QString()), kOctetStream,
                                  options.fileBytes.value_or(QByteArray())));
        for (const auto& [name, bytes] : options.files) {
            const std::optional<QString> mimeType = MimeSignature::lookup(name, bytes);
            QString extension = mimeType ? MimeSignature::extensionFor(*mimeType) : QString();
            if (extension.isEmpty())
                extension = QStringLiteral("bin");
            form->append(filePart(name, name + QLatin1Char('.') + extension,
                                  mimeType ? mimeType->toUtf8() : kOctetStream, bytes));
        }
        return manager.post(request, form);
    };
    try {
        auto outcome = co_await NetworkExchange::run(send, m_timeout,
                                                     {NetworkExchange::Bound::untilHeaders, m_maxAnswerBytes, nullptr, true});
        co_return toJsonResponse(std::move(outcome), m_timeout);
    } catch (const std::exception& error) {
        co_return failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<BytesResponse> ApiClient::getBytes(QString path)
{
    BytesResponse response;
    const QUrl url = _uri(path);
    if (!isUsableAddress(url)) {
        response.error = QStringLiteral("Adresse de requête invalide : ") + url.toString();
        co_return response;
    }
    const QNetworkRequest request = makeRequest(url, _headers());
    try {
        const auto outcome = co_await NetworkExchange::run(
            [request](QNetworkAccessManager& manager) { return manager.get(request); }, m_timeout,
            {NetworkExchange::Bound::wholeExchange, m_maxAnswerBytes});
        if (!outcome.status) {
            response.error = failureText(outcome, m_timeout);
            co_return response;
        }
        response.statusCode = *outcome.status;
        response.data = outcome.body;
    } catch (const std::exception& error) {
        response.error = QString::fromUtf8(error.what());
    }
    co_return response;
}

QCoro::Task<DownloadResponse> ApiClient::download(QString path, QIODevice& sink)
{
    DownloadResponse response;
    const QUrl url = _uri(path);
    if (!isUsableAddress(url)) {
        response.error = QStringLiteral("Adresse de requête invalide : ") + url.toString();
        co_return response;
    }
    const QNetworkRequest request = makeRequest(url, _headers());
    try {
        const auto outcome = co_await NetworkExchange::run(
            [request](QNetworkAccessManager& manager) { return manager.get(request); }, m_timeout,
            {NetworkExchange::Bound::wholeExchange, -1, &sink});
        if (outcome.sinkFailed) {
            response.error = QStringLiteral("Écriture impossible : ") + sink.errorString();
            co_return response;
        }
        if (!outcome.status) {
            response.error = failureText(outcome, m_timeout);
            co_return response;
        }
        response.statusCode = *outcome.status;
        response.data = outcome.received;
    } catch (const std::exception& error) {
        response.error = QString::fromUtf8(error.what());
    }
    co_return response;
}
