/*
 * Turns the steps, requests and answers of the synchronisation into lines on standard output. A
 * payload held as a Json value loses its secret members through withoutSecrets; an answer kept as
 * text is filtered by SecretFreeWriter while it is parsed, so no tree is built for it. Both ways
 * end in writeLine, which escapes control characters, masks the known secret values and only then
 * cuts. Those values are a list shared by the whole process plus the token ApiClient holds at that
 * moment, so a secret has to be remembered before a line that may contain it.
 */
#include "services/sync_logger.h"

#include "services/api_client.h"
#include "services/sync_json.h"

#include <algorithm>
#include <cstdio>

namespace {

// Compared whole and case-sensitively. The tree copy, the streaming writer and rememberSecretsOf
// all go through this one list, so a name added here is left out by each of them.
const char* const kSecretMembers[] = {"code_validation", "mot_de_passe", "token"};
const QString kPrefix = QStringLiteral("[sync] ");
const QString kMask = QStringLiteral("***");

// 40123 as "40 123" (a no-break space between the groups, as French writes it).
QString groupedDigits(qint64 value)
{
    QString digits = QString::number(value);
    // Goes from the right, so that an insertion never moves a position still to come: 1234567 gets
    // a space at 4, then at 1, giving 1 234 567. Three digits or fewer skip the loop.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

bool isSecretMember(const std::string& name)
{
    for (const char* secret : kSecretMembers)
        if (name == secret)
            return true;
    return false;
}

std::string compact(const Json& value)
{
    // Without the replace handler, dump throws on text that is not valid UTF-8; here the bad bytes
    // become U+FFFD and the log line still comes out.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends a text as JSON writes it. Most names and texts need no escape: they are copied
// between quotes without a value made for each of them.
void appendText(std::string& out, const std::string& text)
{
    // Bytes of 0x80 and more count as not plain, so accented text goes through compact, which also
    // replaces invalid UTF-8.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
    });
    if (!plain) {
        out += compact(Json(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// Writes JSON text again, compact and without its secret members, as it is read: no value is
// built and nothing recurses, so any depth and any size pass. Stops once limit bytes are out.
class SecretFreeWriter : public nlohmann::json_sax<Json> {
public:
    explicit SecretFreeWriter(std::size_t limit = std::string::npos) : m_limit(limit) {}

    // A handler that returns false makes the parser stop and sax_parse return false; that is how
    // the limit takes effect.
    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return written(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return written(std::to_string(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t& value) override
    {
        if (!startValue()) {
            m_skipNext = false;
            return true;
        }
        appendText(m_out, value);
        return room();
    }
    bool binary(binary_t&) override { return scalar(nullptr); }

    bool start_object(std::size_t) override { return open('{', true); }
    bool end_object() override { return close('}'); }
    bool start_array(std::size_t) override { return open('[', false); }
    bool end_array() override { return close(']'); }

    bool key(string_t& name) override
    {
        if (m_skipped > 0)
            return true;
        if (isSecretMember(name)) {
            m_skipNext = true;
            return true;
        }
        // The comma waits for a name that is kept: in {"token":"x","a":1} the first name leaves
        // frame.first true, so {"a":1} comes out without a stray comma.
        Frame& frame = m_frames.back();
        if (!frame.first)
            m_out += ',';
        frame.first = false;
        appendText(m_out, name);
        m_out += ':';
        return room();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    const std::string& text() const { return m_out; }
    bool full() const { return m_full; }

private:
    struct Frame {
        bool object;
        bool first = true;
    };

    // True when the value is written; false when it is the value of a secret member.
    bool startValue()
    {
        if (m_skipped > 0)
            return false;
        if (m_skipNext)
            return false;
        // Only array elements get their comma here; in an object, key has already written it, and
        // the outermost value has no frame.
        if (!m_frames.empty() && !m_frames.back().object) {
            if (!m_frames.back().first)
                m_out += ',';
            m_frames.back().first = false;
        }
        return true;
    }

    template <typename Value>
    bool scalar(Value&& value)
    {
        return written(compact(Json(std::forward<Value>(value))));
    }

    bool written(const std::string& text)
    {
        if (!startValue()) {
            m_skipNext = false;
            return true;
        }
        m_out += text;
        return room();
    }

    bool open(char mark, bool object)
    {
        // For {"token":{"a":[1]},"b":2} the object after token sets m_skipped to 1, the array
        // makes it 2, and the two closings bring it back to 0 before b is read: {"b":2} comes out.
        // What is left out pushes no frame, so close must not pop one for it.
        if (!startValue()) {
            m_skipNext = false;
            ++m_skipped;
            return true;
        }
        m_frames.push_back({object});
        m_out += mark;
        return room();
    }

    bool close(char mark)
    {
        if (m_skipped > 0) {
            --m_skipped;
            return true;
        }
        m_frames.pop_back();
        m_out += mark;
        return room();
    }

    bool room()
    {
        m_full = m_out.size() >= m_limit;
        return !m_full;
    }

    std::string m_out;
    std::size_t m_limit;
    std::vector<Frame> m_frames;
    // Depth inside the value of a secret member being left out.
    int m_skipped = 0;
    bool m_skipNext = false;
    bool m_full = false;
};

} // namespace

QStringList& SyncLogger::secrets()
{
    static QStringList values;
    return values;
}

void SyncLogger::rememberSecret(const QString& value)
{
    // An empty value must stay out: replacing an empty string would put the mask between all the
    // characters of a line.
    if (!value.isEmpty() && !secrets().contains(value))
        secrets().append(value);
}

void SyncLogger::rememberSecretsOf(const Json& payload)
{
    if (!payload.is_object())
        return;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        if (isSecretMember(it.key()) && it.value().is_string())
            rememberSecret(QString::fromStdString(it.value().get<std::string>()));
}

QString SyncLogger::masked(QString line)
{
    // A copy, so that the current token is masked in this line without staying in the shared list.
    QStringList values = secrets();
    if (const auto& token = ApiClient::instance().token; token && !token->isEmpty())
        values.append(*token);
    for (const QString& value : std::as_const(values))
        line.replace(value, kMask);
    return line;
}

QString SyncLogger::oneLine(const QString& text)
{
    const auto needsEscape = [](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; };
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;
    QString line;
    line.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!needsEscape(c))
            line += c;
        else if (c == u'\n')
            line += QStringLiteral("\\n");
        else if (c == u'\r')
            line += QStringLiteral("\\r");
        else
            line += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return line;
}

void SyncLogger::writeLine(const QString& head, const QString& payload, qint64 wholeBytes, bool partial)
{
    // Masked before the cut, so that no beginning of a secret is left at the end of the line.
    QString shown = masked(oneLine(payload));
    if (partial || shown.size() > kShownCharacters) {
        if (wholeBytes < 0)
            wholeBytes = shown.toUtf8().size();
        qsizetype end = std::min(shown.size(), kShownCharacters);
        // A character beyond U+FFFF takes two units: with its first half at index 999, the cut
        // moves to 999 so that no lone half is converted to UTF-8.
        if (end > 0 && shown.at(end - 1).isHighSurrogate())
            --end;
        shown.truncate(end);
        shown += QStringLiteral(" … (") + groupedDigits(wholeBytes) + QStringLiteral(" octets en tout)");
    }
    const QByteArray utf8 = (kPrefix + masked(oneLine(head)) + shown).toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fflush(stdout);
}

void SyncLogger::logStep(const QString& text)
{
    writeLine(QString(), text);
}

Json SyncLogger::withoutSecrets(const Json& data)
{
    if (data.is_object()) {
        Json copy = Json::object();
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!isSecretMember(it.key()))
                copy[it.key()] = withoutSecrets(it.value());
        return copy;
    }
    if (data.is_array()) {
        Json copy = Json::array();
        for (const Json& element : data)
            copy.push_back(withoutSecrets(element));
        return copy;
    }
    return data;
}

QString SyncLogger::safeText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    SecretFreeWriter writer;
    // With no limit set, the parser returns false only for text that is not JSON. That text goes
    // back unchanged, and in a log line only masked still hides known values in it.
    if (!Json::sax_parse(utf8.cbegin(), utf8.cend(), &writer))
        return text;
    return SyncJson::text(writer.text());
}

QString SyncLogger::safeBeginning(const QString& beginning, bool decodes)
{
    if (!decodes)
        return beginning;
    // The text ends inside the value: what was written before that end is the safe beginning.
    const QByteArray utf8 = beginning.toUtf8();
    SecretFreeWriter writer(static_cast<std::size_t>(utf8.size()));
    // The result is ignored, since a cut text ends in a parse error. {"a":1,"b":"xy gives
    // {"a":1,"b": because a string without its closing quote never reaches the writer.
    Json::sax_parse(utf8.cbegin(), utf8.cend(), &writer);
    return SyncJson::text(writer.text());
}

QString SyncLogger::formatLogData(const Json& data)
{
    return SyncJson::text(compact(withoutSecrets(data)));
}

void SyncLogger::logData(const QString& label, const Json& data)
{
    writeLine(label + QStringLiteral(": "), formatLogData(data));
}

void SyncLogger::logRequest(const QString& method, const QString& url, const std::optional<Json>& payload)
{
    logStep(QStringLiteral("→ ") + method + QLatin1Char(' ') + url);
    if (payload)
        logData(QStringLiteral("→ données envoyées"), *payload);
}

// After the status comes one line for the content: an answer longer than kKeptBodyBytes is treated
// as a beginning, a shorter body as whole, and the decoded data serves only when there is no body
// text. A bodyBytes of 0 or less is passed as -1, so that writeLine measures the text itself.
void SyncLogger::logResponse(const QString& method, const QString& url, const JsonResponse& response)
{
    const QString head = QStringLiteral("← ") + method + QLatin1Char(' ') + url;
    logStep(head + QStringLiteral(" HTTP ") + QString::number(response.statusCode));
    const QString received = head + QStringLiteral(" données reçues: ");
    // The size said is the answer's, as it came.
    if (response.body && !response.body->isEmpty() && response.bodyBytes > ApiClient::kKeptBodyBytes)
        writeLine(received, safeBeginning(*response.body, response.data.has_value()), response.bodyBytes, true);
    else if (response.body && !response.body->isEmpty())
        writeLine(received, safeText(*response.body), response.bodyBytes > 0 ? response.bodyBytes : -1);
    else if (response.data)
        logData(head + QStringLiteral(" données reçues"), *response.data);
    else if (!response.error)
        logStep(head + QStringLiteral(" aucune donnée reçue"));
    else
        logStep(head + QStringLiteral(" erreur: ") + safeText(*response.error));
}
