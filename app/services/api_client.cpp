#include "services/api_client.h"

#include "config/app_mode.h"
#include "config/server_settings.h"
#include "platform/core/json_member_bound.h"
#include "services/json_event_reader.h"
#include "services/mime_signature.h"
#include "services/network_exchange.h"

#include <QFuture>
#include <QIODevice>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <thread>
#include <streambuf>
#include <type_traits>
#include <unordered_map>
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

// Where each member of one object stands, so that a name is found without looking at every name
// before it once the object is wide: reading an object costs its size, not its square. Names
// are only ever added, each once, at the end.
class MemberPositions {
public:
    // Narrower objects are looked through, which costs less than a table.
    static constexpr std::size_t kIndexedFrom = 32;

    // For another object.
    void reset()
    {
        if (!m_positions.empty())
            m_positions = {};
    }

    // The position of name among the object's count first names (nameAt(i) gives each), count
    // when it has none of that name.
    template <typename NameAt>
    std::size_t find(const std::string& name, std::size_t count, NameAt nameAt)
    {
        if (count < kIndexedFrom) {
            for (std::size_t i = 0; i < count; ++i)
                if (nameAt(i) == name)
                    return i;
            return count;
        }
        for (std::size_t i = m_positions.size(); i < count; ++i)
            m_positions.emplace(nameAt(i), i);
        const auto found = m_positions.find(name);
        return found == m_positions.end() ? count : found->second;
    }

private:
    std::unordered_map<std::string, std::size_t> m_positions;
};

// Builds the value as Json::parse does, with each object given the room of the last object
// closed at its depth: the rows of a list share their members, so each row's storage is
// allocated once instead of growing member by member. With a list reader, the elements of the
// lists it wants under the root's "data" go to it one by one instead of into the value.
class JsonBuilder : public nlohmann::json_sax<Json> {
public:
    JsonBuilder(Json& root, const ApiClient::ListReader* reader) : m_root(root), m_reader(reader) {}

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t& value) override { return scalar(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override
    {
        if (tooDeep())
            return false;
        m_bound.openObject();
        if (startsFlatElement())
            return true;
        if (inFlatElement())
            unflatten();
        const bool dataObject = atRootData();
        Json* object = put(Json::value_t::object);
        const std::size_t depth = m_stack.size();
        if (m_sizes.size() <= depth)
            m_sizes.resize(depth + 1, 0);
        object->get_ref<Json::object_t&>().reserve(std::min<std::size_t>(m_sizes[depth], 256));
        m_stack.push_back(object);
        positionsOfOpenObject().reset();
        if (dataObject) {
            m_dataOpen = true;
            if (m_reader->restart)
                m_reader->restart();
        }
        return true;
    }

    bool key(string_t& name) override
    {
        if (!m_bound.member())
            return false;
        if (inFlatElement()) {
            flatKey(name);
            return true;
        }
        if (m_reader && m_stack.size() <= 2)
            m_rootKey = name;
        // A repeated member keeps the last value, as Json::parse does.
        Json::object_t& object = m_stack.back()->get_ref<Json::object_t&>();
        const std::size_t at = positionsOfOpenObject().find(
            name, object.size(), [&object](std::size_t i) -> const std::string& { return object.begin()[i].first; });
        if (at < object.size()) {
            m_member = &object.begin()[at].second;
        } else {
            object.emplace_back(std::move(name), nullptr);
            m_member = &object.back().second;
        }
        return true;
    }

    bool end_object() override
    {
        m_bound.closeObject();
        if (inFlatElement()) {
            m_stack.pop_back();
            m_previousFlatSize = m_flatSize;
            m_reader->takeMembers(m_list, JsonMembers{m_flatKeys, m_flatValues, m_flatSize});
            return true;
        }
        m_sizes[m_stack.size() - 1] = m_stack.back()->size();
        if (m_stack.size() == 2)
            m_dataOpen = false;
        return close();
    }

    bool start_array(std::size_t) override
    {
        if (tooDeep())
            return false;
        if (inFlatElement())
            unflatten();
        const bool dataList = atRootData() && m_reader->takesData;
        const bool taken = dataList
            || (m_reader && m_listDepth == 0 && m_stack.size() == 2 && m_dataOpen
                && m_reader->wants && m_reader->wants(m_rootKey));
        if (dataList && m_reader->restart)
            m_reader->restart();
        m_stack.push_back(put(Json::value_t::array));
        if (taken) {
            m_listDepth = m_stack.size();
            m_list = dataList ? std::string("data") : m_rootKey;
        }
        return true;
    }

    bool end_array() override
    {
        if (m_listDepth != 0 && m_stack.size() == m_listDepth) {
            m_listDepth = 0;
            m_stack.pop_back();
            return true;
        }
        return close();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // The answer nests deeper, or holds a wider object, than any answer means.
    bool wentBeyondBounds() const { return m_tooDeep || m_bound.tooWide(); }

private:
    // The positions of the members of the innermost open object.
    MemberPositions& positionsOfOpenObject()
    {
        if (m_positions.size() < m_stack.size())
            m_positions.resize(m_stack.size());
        return m_positions[m_stack.size() - 1];
    }

    bool tooDeep()
    {
        m_tooDeep = m_stack.size() >= kMaxJsonDepth;
        return m_tooDeep;
    }

    // The value about to start is the root object's "data".
    bool atRootData() const
    {
        return m_reader && m_stack.size() == 1 && m_stack.front()->is_object() && m_rootKey == "data";
    }

    bool inTakenList() const { return m_listDepth != 0 && m_stack.size() == m_listDepth; }
    // An element of a taken list is gathered as members while it holds scalars only; its place
    // on the stack holds no value.
    bool inFlatElement() const { return m_listDepth != 0 && m_stack.size() == m_listDepth + 1 && !m_stack.back(); }

    bool startsFlatElement()
    {
        if (!inTakenList() || !m_reader->takeMembers)
            return false;
        m_flatSize = 0;
        m_flatInOrder = true;
        m_flatPositions.reset();
        m_stack.push_back(nullptr);
        return true;
    }

    void flatKey(const string_t& name)
    {
        // Rows mostly repeat the previous row's keys in order: while this one does, a key equal
        // to the previous row's at its place cannot repeat one already read, those being unique.
        if (m_flatInOrder && m_flatSize < m_previousFlatSize && m_flatKeys[m_flatSize] == name) {
            m_flatSlot = m_flatSize++;
            return;
        }
        m_flatInOrder = false;
        m_flatSlot = m_flatPositions.find(name, m_flatSize,
                                          [this](std::size_t i) -> const std::string& { return m_flatKeys[i]; });
        if (m_flatSlot < m_flatSize)
            return;
        m_flatSlot = m_flatSize++;
        if (m_flatKeys.size() < m_flatSize) {
            m_flatKeys.resize(m_flatSize);
            m_flatValues.resize(m_flatSize);
        }
        // Assigned, not moved: the storage of the previous row's key is reused.
        m_flatKeys[m_flatSlot] = name;
    }

    template <typename Value>
    void flatValue(Value&& value)
    {
        Json& slot = m_flatValues[m_flatSlot];
        if constexpr (std::is_same_v<std::decay_t<Value>, string_t>) {
            if (slot.is_string()) {
                slot.get_ref<string_t&>() = value;
                return;
            }
        }
        slot = Json(std::forward<Value>(value));
    }

    // A member that is an object or a list: the element is built as a value from here on.
    void unflatten()
    {
        m_previousFlatSize = 0;
        m_element = Json::object();
        // The names gathered are unique: each goes to the end without a look at the others.
        Json::object_t& object = m_element.get_ref<Json::object_t&>();
        object.reserve(m_flatSize);
        for (std::size_t i = 0; i < m_flatSize; ++i)
            object.emplace_back(m_flatKeys[i], std::move(m_flatValues[i]));
        m_member = &object.begin()[m_flatSlot].second;
        m_stack.back() = &m_element;
        positionsOfOpenObject().reset();
        // Its end records its size at its depth, as any object's.
        if (m_sizes.size() < m_stack.size())
            m_sizes.resize(m_stack.size(), 0);
        for (std::size_t i = 0; i < m_flatSize; ++i)
            m_flatValues[i] = Json();
    }

    template <typename Value>
    bool scalar(Value&& value)
    {
        if (inFlatElement()) {
            flatValue(std::forward<Value>(value));
            return true;
        }
        const bool element = inTakenList();
        // A "data" that is not a list or an object still replaces what came before.
        if (atRootData() && m_reader->restart)
            m_reader->restart();
        put(std::forward<Value>(value));
        if (element)
            hand();
        return true;
    }

    // Ends an object or a list; an element of a taken list, once whole, goes to the reader.
    bool close()
    {
        m_stack.pop_back();
        if (inTakenList())
            hand();
        return true;
    }

    void hand() { m_reader->take(m_list, std::exchange(m_element, Json())); }

    // Where the value went: the root, the element being read for the reader, the end of the
    // open list or the member just named.
    template <typename Value>
    Json* put(Value&& value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        if (inTakenList()) {
            m_element = Json(std::forward<Value>(value));
            return &m_element;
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
    const ApiClient::ListReader* m_reader;
    std::vector<Json*> m_stack;
    std::vector<std::size_t> m_sizes;
    Json* m_member = nullptr;
    bool m_tooDeep = false;
    JsonMemberBound m_bound;
    std::vector<MemberPositions> m_positions;
    MemberPositions m_flatPositions;
    // The last member named in the root or in "data", the "data" object, and the list being taken.
    std::string m_rootKey;
    // The root's "data" object is the one open below the root: a flag, not a pointer, since the
    // root's members move when it grows.
    bool m_dataOpen = false;
    std::size_t m_listDepth = 0;
    std::string m_list;
    Json m_element;
    std::vector<std::string> m_flatKeys;
    std::vector<Json> m_flatValues;
    std::size_t m_flatSize = 0;
    std::size_t m_flatSlot = 0;
    bool m_flatInOrder = false;
    std::size_t m_previousFlatSize = 0;
};

struct ParsedBody {
    std::optional<Json> data;
    bool beyondBounds = false;
};

// The body rules of the client: empty or not JSON gives nothing, an object itself, any other
// value under "data".
ParsedBody shapedBody(bool parsed, Json value, const JsonBuilder& builder)
{
    if (!parsed)
        return {std::nullopt, builder.wentBeyondBounds()};
    if (value.is_object())
        return {std::move(value)};
    return {Json{{"data", std::move(value)}}};
}

// The pieces are emptied as they are read.
ParsedBody parseBody(Pieces& utf8, const ApiClient::ListReader* reader = nullptr)
{
    if (sizeOf(utf8) == 0)
        return {};
    Json value;
    JsonBuilder builder(value, reader);
    bool parsed = false;
    if (utf8.size() == 1) {
        // A body in one piece is read in place, much faster than through a stream.
        const char* begin = utf8.front().constData();
        parsed = Json::sax_parse(begin, begin + utf8.front().size(), &builder);
    } else {
        PiecesBuffer buffer(utf8);
        std::istream stream(&buffer);
        parsed = Json::sax_parse(stream, &builder);
    }
    utf8.clear();
    return shapedBody(parsed, std::move(value), builder);
}

// Reads a body on a thread of its own as its pieces arrive, so that decoding a large answer
// overlaps its transfer. Its reading counts only once the body is known whole and in UTF-8; the
// fast reader leaves every answer it does not read as plainly valid to parseBody, but one it
// refuses as too deep or too wide.
class ParseAhead {
public:
    explicit ParseAhead(const ApiClient::ListReader* reader) : m_reader(reader), m_thread([this] { read(); }) {}
    ~ParseAhead() { finish(); }
    ParseAhead(const ParseAhead&) = delete;
    ParseAhead& operator=(const ParseAhead&) = delete;

    void feed(const QByteArray& piece)
    {
        const std::lock_guard lock(m_mutex);
        // A reading already over takes no more: the pieces are not held twice for nothing.
        if (m_over)
            return;
        m_queue.push_back(piece);
        m_arrived.notify_one();
    }

    // Tells that the body is complete; done once the reading has ended, the event loop going on
    // meanwhile (the end of a large answer can take a while to read).
    QFuture<void> whenRead()
    {
        close();
        return m_read.future();
    }

    // Tells that the body is complete and waits for the reading to end; nothing when the fast
    // reader did not take the body.
    std::optional<ParsedBody> finish()
    {
        close();
        if (m_thread.joinable())
            m_thread.join();
        return std::exchange(m_result, std::nullopt);
    }

private:
    static QPromise<void> started()
    {
        QPromise<void> promise;
        promise.start();
        return promise;
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_arrived.notify_one();
    }

    class QueueSource : public JsonEventReader::Source {
    public:
        explicit QueueSource(ParseAhead& owner) : m_owner(owner) {}

        bool next(const char*& begin, const char*& end) override
        {
            std::unique_lock lock(m_owner.m_mutex);
            m_current = QByteArray();
            m_owner.m_arrived.wait(lock, [this] { return !m_owner.m_queue.empty() || m_owner.m_closed; });
            if (m_owner.m_queue.empty())
                return false;
            // Only read: the piece stays shared with the body, without a copy.
            m_current = std::move(m_owner.m_queue.front());
            m_owner.m_queue.pop_front();
            begin = m_current.constData();
            end = begin + m_current.size();
            return true;
        }

    private:
        ParseAhead& m_owner;
        QByteArray m_current;
    };

    void read()
    {
        Json value;
        JsonBuilder builder(value, m_reader);
        QueueSource source(*this);
        bool parsed = false;
        try {
            parsed = JsonEventReader::read(source, builder);
        } catch (...) {
            parsed = false;
        }
        // Beyond the bounds of depth or width, the complete parser would meet the same members and
        // refuse the answer as well: it is not read a second time.
        if (parsed || builder.wentBeyondBounds())
            m_result = shapedBody(parsed, std::move(value), builder);
        {
            const std::lock_guard lock(m_mutex);
            m_over = true;
            m_queue.clear();
        }
        m_read.finish();
    }

    const ApiClient::ListReader* m_reader;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<QByteArray> m_queue;
    bool m_closed = false;
    bool m_over = false;
    std::optional<ParsedBody> m_result;
    QPromise<void> m_read = started();
    // Last: the thread starts once everything it uses is in place.
    std::thread m_thread;
};

NetworkExchange::Request getRequest(const QUrl& url, const ApiClient::Headers& headers)
{
    NetworkExchange::Request request;
    request.url = url;
    request.headers = headers;
    return request;
}

NetworkExchange::Request postRequest(const QUrl& url, const ApiClient::Headers& headers, QByteArray body)
{
    NetworkExchange::Request request = getRequest(url, headers);
    request.post = true;
    request.body = std::move(body);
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
    if (outcome.socketFailure)
        return ApiClient::kUnreachableText;
    return outcome.errorString;
}

JsonResponse toJsonResponse(NetworkExchange::Outcome outcome, std::chrono::milliseconds timeout,
                            const ApiClient::ListReader* reader = nullptr, ParseAhead* ahead = nullptr)
{
    if (!outcome.status) {
        JsonResponse failed = failure(failureText(outcome, timeout));
        failed.reached = NetworkExchange::reachedServer(outcome);
        return failed;
    }
    DecodedBody decoded = decodeBody(outcome.pieces, outcome.contentType);
    if (!decoded.valid) {
        JsonResponse failed = failure(ApiClient::kInvalidAnswerText);
        failed.reached = true;
        return failed;
    }
    JsonResponse response;
    response.reached = true;
    response.statusCode = *outcome.status;
    response.bodyBytes = sizeOf(outcome.pieces);
    // Read already from the very bytes that came, when they are UTF-8 and plainly valid JSON.
    std::optional<ParsedBody> parsed = ahead ? ahead->finish() : std::nullopt;
    if (parsed && !decoded.utf8)
        parsed.reset();
    if (!parsed) {
        // What the reading ahead handed to the reader does not count.
        if (ahead && reader->restart)
            reader->restart();
        if (!decoded.utf8)
            outcome.pieces = {std::exchange(decoded.converted, QByteArray())};
        parsed = parseBody(outcome.pieces, reader);
    }
    outcome.pieces.clear();
    response.data = std::move(parsed->data);
    if (parsed->beyondBounds)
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

// Header values in Latin-1, as the network library writes a disposition given as text.
NetworkExchange::FormPart textPart(const QString& name, const QString& value)
{
    return {QStringLiteral("form-data; name=\"%1\"").arg(name).toLatin1(), std::nullopt, value.toUtf8()};
}

NetworkExchange::FormPart filePart(const QString& name, const QString& filename, const QByteArray& contentType,
                                   const QByteArray& bytes)
{
    return {QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, filename).toLatin1(), contentType,
            bytes};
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

QCoro::Task<JsonResponse> ApiClient::_execute(NetworkExchange::Request request, const ListReader* reader)
{
    try {
        NetworkExchange::Reading reading{NetworkExchange::Bound::wholeExchange, m_maxAnswerBytes, nullptr, true};
        // The lists of a large answer are decoded while the rest of it is still on its way.
        std::optional<ParseAhead> ahead;
        if (reader) {
            ahead.emplace(reader);
            reading.onPiece = [&ahead](const QByteArray& piece) { ahead->feed(piece); };
        }
        auto outcome = co_await NetworkExchange::run(std::move(request), m_timeout, reading);
        if (ahead)
            co_await ahead->whenRead();
        co_return toJsonResponse(std::move(outcome), m_timeout, reader, ahead ? &*ahead : nullptr);
    } catch (const std::exception& error) {
        co_return failure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<JsonResponse> ApiClient::get(QString path)
{
    const QUrl url = _uri(path);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    co_return co_await _execute(getRequest(url, _headers()));
}

QCoro::Task<JsonResponse> ApiClient::post(QString path, Json body, std::optional<QString> prefix)
{
    const QUrl url = _uri(path, prefix);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    co_return co_await _execute(postRequest(url, withJsonBody(_headers()), QByteArray::fromStdString(body.dump())));
}

QCoro::Task<JsonResponse> ApiClient::getReadingLists(QString path, const ListReader& reader)
{
    const QUrl url = _uri(path);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    co_return co_await _execute(getRequest(url, _headers()), &reader);
}

QCoro::Task<JsonResponse> ApiClient::postReadingLists(QString path, Json body, const ListReader& reader)
{
    const QUrl url = _uri(path);
    if (!isUsableAddress(url))
        co_return failure(kInvalidAnswerText);
    co_return co_await _execute(postRequest(url, withJsonBody(_headers()), QByteArray::fromStdString(body.dump())),
                                &reader);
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
    NetworkExchange::Request request = postRequest(url, headers, QByteArray());
    QList<NetworkExchange::FormPart> form;
    for (const auto& [name, value] : fields)
        form.append(textPart(name, value));
    if (options.fileField)
        form.append(filePart(*options.fileField, options.filename.value_or(QString()), kOctetStream,
                             options.fileBytes.value_or(QByteArray())));
    for (const auto& [name, bytes] : options.files) {
        const std::optional<QString> mimeType = MimeSignature::lookup(name, bytes);
        QString extension = mimeType ? MimeSignature::extensionFor(*mimeType) : QString();
        if (extension.isEmpty())
            extension = QStringLiteral("bin");
        form.append(filePart(name, name + QLatin1Char('.') + extension, mimeType ? mimeType->toUtf8() : kOctetStream,
                             bytes));
    }
    request.form = std::move(form);
    try {
        auto outcome = co_await NetworkExchange::run(std::move(request), m_timeout,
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
    try {
        const auto outcome = co_await NetworkExchange::run(getRequest(url, _headers()), m_timeout,
                                                           {NetworkExchange::Bound::wholeExchange, m_maxAnswerBytes});
        response.reached = NetworkExchange::reachedServer(outcome);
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
    try {
        const auto outcome = co_await NetworkExchange::run(getRequest(url, _headers()), m_timeout,
                                                           {NetworkExchange::Bound::wholeExchange, -1, &sink});
        response.reached = NetworkExchange::reachedServer(outcome);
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
