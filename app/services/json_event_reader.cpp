/*
 * Reads a JSON text in one pass over pieces of bytes and reports each element to a SAX handler as
 * soon as it is read. readDocument drives readValues, which hands keys, strings, words and numbers
 * to their own readers; all take their bytes through peek and get, which fetch the next piece when
 * the current one is used up. Strings and numbers are gathered in two reused buffers, since either
 * may straddle pieces. A false from any step ends the reading at once, and the handler may by then
 * have received events, so whatever it built must be dropped.
 */
#include "services/json_event_reader.h"

#include <QByteArrayView>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The size nlohmann's SAX interface takes for a container whose member count is not known
// beforehand, as here, where members are read after the start event.
constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

class Reader {
public:
    Reader(JsonEventReader::Source& source, nlohmann::json_sax<Json>& handler) : m_source(source), m_handler(handler) {}

    bool readDocument()
    {
        if (!skipByteOrderMark())
            return false;
        skipSpace();
        if (!readValues())
            return false;
        skipSpace();
        // Only the end of the input may follow the value: "1 2" is refused here, after the handler
        // has already received 1.
        return peek() < 0;
    }

private:
    enum class Open : unsigned char { object, array };

    bool fill()
    {
        // Loops because a source may give an empty piece before its end. Once the source has said
        // false, m_over keeps it from being asked again, and both pointers stay null and equal.
        while (m_at == m_end) {
            if (m_over || !m_source.next(m_at, m_end)) {
                m_over = true;
                m_at = m_end = nullptr;
                return false;
            }
        }
        return true;
    }

    // The next byte without taking it, or -1 at the end. The cast to unsigned char keeps byte 0xFF
    // at 255, apart from that -1.
    int peek()
    {
        if (m_at == m_end && !fill())
            return -1;
        return static_cast<unsigned char>(*m_at);
    }

    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_at;
        return c;
    }

    bool skipByteOrderMark()
    {
        // No JSON value starts with 0xEF, so taking it without being able to put it back loses
        // nothing: either the two other bytes of the mark follow or the text is refused.
        if (peek() != 0xEF)
            return true;
        get();
        return get() == 0xBB && get() == 0xBF;
    }

    void skipSpace()
    {
        for (;;) {
            if (m_at == m_end && !fill())
                return;
            while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
                ++m_at;
            if (m_at < m_end)
                return;
        }
    }

    // The values of the document, containers kept on a stack of their own (no recursion).
    bool readValues()
    {
        // Holds the containers still open, innermost last. For {"a":[1,2]} it grows to object,
        // array; the ']' pops the array, which then counts as the value of "a", and the '}'
        // empties the stack, which ends the document's value.
        std::vector<Open> open;
        for (;;) {
            // At the start of a value.
            const int c = peek();
            if (c == '{') {
                get();
                if (!m_handler.start_object(kUnknownSize))
                    return false;
                skipSpace();
                if (peek() == '}') {
                    get();
                    if (!m_handler.end_object())
                        return false;
                } else {
                    // Only a container with content is pushed; an empty one has had its end event
                    // already and is treated below as a finished value. The first key is read here
                    // so that the loop always restarts at a value.
                    open.push_back(Open::object);
                    if (!readKey())
                        return false;
                    continue;
                }
            } else if (c == '[') {
                get();
                if (!m_handler.start_array(kUnknownSize))
                    return false;
                skipSpace();
                if (peek() == ']') {
                    get();
                    if (!m_handler.end_array())
                        return false;
                } else {
                    open.push_back(Open::array);
                    continue;
                }
            } else if (!readScalar(c)) {
                return false;
            }
            // After a value: the next one in its container, or the container's end.
            for (;;) {
                if (open.empty())
                    return true;
                skipSpace();
                const int after = get();
                if (after == ',') {
                    skipSpace();
                    // After a comma an object needs another key and an array another value, so a
                    // trailing comma fails: in {"a":1,} readKey meets '}', and in [1,] readScalar
                    // meets ']'.
                    if (open.back() == Open::object && !readKey())
                        return false;
                    break;
                }
                if (after == (open.back() == Open::object ? '}' : ']')) {
                    const bool ended = open.back() == Open::object ? m_handler.end_object() : m_handler.end_array();
                    if (!ended)
                        return false;
                    open.pop_back();
                    // The container just closed is itself a value of the one around it, so the
                    // loop looks again for a comma or an end.
                    continue;
                }
                return false;
            }
        }
    }

    // A member's name and its colon; leaves the reader at the start of its value.
    bool readKey()
    {
        if (get() != '"' || !readString())
            return false;
        // The handler gets m_text by non-const reference and may move its content away; readString
        // clears the buffer before each use, so nothing relies on what is left.
        if (!m_handler.key(m_text))
            return false;
        skipSpace();
        if (get() != ':')
            return false;
        skipSpace();
        return true;
    }

    bool readScalar(int c)
    {
        switch (c) {
        case '"':
            get();
            return readString() && m_handler.string(m_text);
        case 't':
            return readWord("true") && m_handler.boolean(true);
        case 'f':
            return readWord("false") && m_handler.boolean(false);
        case 'n':
            return readWord("null") && m_handler.null();
        default:
            return (c == '-' || (c >= '0' && c <= '9')) && readNumber();
        }
    }

    // Takes the word only; a byte stuck to it, as in "truex", is refused by whoever reads what
    // follows the value.
    bool readWord(const char* word)
    {
        for (const char* w = word; *w; ++w)
            if (get() != static_cast<unsigned char>(*w))
                return false;
        return true;
    }

    // After the opening quote, into m_text. Bytes past ASCII are taken as they come and the
    // whole text checked once: UTF-8 as RFC 3629 has it, as nlohmann's parser checks it.
    bool readString()
    {
        m_text.clear();
        bool beyondAscii = false;
        for (;;) {
            if (m_at == m_end && !fill())
                return false;
            // Plain bytes are copied as one run rather than singly. The run is appended before the
            // next fill, because it points into the current piece.
            const char* run = m_at;
            while (m_at < m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20)
                    break;
                beyondAscii = beyondAscii || c >= 0x80;
                ++m_at;
            }
            m_text.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end)
                continue;
            const auto c = static_cast<unsigned char>(*m_at++);
            // The check waits for the closing quote because a multi-byte character can be split
            // between two pieces. Text with ASCII bytes alone skips it, as escapes append only
            // well-formed UTF-8.
            if (c == '"')
                return !beyondAscii || QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size())).isValidUtf8();
            // Besides the quote, the run stops at a control character, which JSON allows only
            // escaped, or at a backslash, which leads to readEscape.
            if (c < 0x20 || !readEscape())
                return false;
        }
    }

    bool readEscape()
    {
        switch (get()) {
        case '"': m_text.push_back('"'); return true;
        case '\\': m_text.push_back('\\'); return true;
        case '/': m_text.push_back('/'); return true;
        case 'b': m_text.push_back('\b'); return true;
        case 'f': m_text.push_back('\f'); return true;
        case 'n': m_text.push_back('\n'); return true;
        case 'r': m_text.push_back('\r'); return true;
        case 't': m_text.push_back('\t'); return true;
        case 'u': return readCodePoint();
        default: return false;
        }
    }

    // Four hex digits as a number, or -1 at any other byte or the end: "00e9" goes 0, 0, 14, 233.
    int readHex4()
    {
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = get();
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        return value;
    }

    // After "\u": a code point, a surrogate pair taken together; a lone surrogate is an error.
    bool readCodePoint()
    {
        int point = readHex4();
        if (point < 0 || (point >= 0xDC00 && point <= 0xDFFF))
            return false;
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (get() != '\\' || get() != 'u')
                return false;
            const int low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits above 0x10000. For D83D DE00: 0x3D << 10 is 0xF400, plus
            // 0x10000 and 0x200 gives 0x1F600. The largest pair gives 0x10FFFF, so four UTF-8
            // bytes are always enough.
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(static_cast<std::uint32_t>(point));
        return true;
    }

    // Writes the lead byte, then six bits per following byte: 0xE9 becomes C3 A9, and 0x1F600
    // becomes F0 9F 98 80. The caller has already ruled out lone surrogates.
    void appendUtf8(std::uint32_t point)
    {
        if (point < 0x80) {
            m_text.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            m_text.push_back(static_cast<char>(0xC0 | (point >> 6)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            m_text.push_back(static_cast<char>(0xE0 | (point >> 12)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            m_text.push_back(static_cast<char>(0xF0 | (point >> 18)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }

    void takeDigits()
    {
        for (int c = peek(); c >= '0' && c <= '9'; c = peek())
            m_number.push_back(static_cast<char>(get()));
    }

    // RFC 8259's number; integers as nlohmann gives them (negative ones signed, others unsigned).
    bool readNumber()
    {
        m_number.clear();
        if (peek() == '-')
            m_number.push_back(static_cast<char>(get()));
        const int first = peek();
        // A leading zero stands alone: for "01" the handler receives 0, then the 1 is refused as
        // neither a comma nor an end.
        if (first == '0') {
            m_number.push_back(static_cast<char>(get()));
        } else if (first >= '1' && first <= '9') {
            takeDigits();
        } else {
            return false;
        }
        bool integer = true;
        if (peek() == '.') {
            integer = false;
            m_number.push_back(static_cast<char>(get()));
            const std::size_t before = m_number.size();
            takeDigits();
            // At least one digit must follow the point, and likewise the exponent below, so "1."
            // and "1e+" fail.
            if (m_number.size() == before)
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            integer = false;
            m_number.push_back(static_cast<char>(get()));
            if (peek() == '+' || peek() == '-')
                m_number.push_back(static_cast<char>(get()));
            const std::size_t before = m_number.size();
            takeDigits();
            if (m_number.size() == before)
                return false;
        }
        const char* begin = m_number.data();
        const char* end = begin + m_number.size();
        // The sign and form choose the type: -5 goes out signed, 5 unsigned, 5.0 and 5e0 as
        // doubles. from_chars reports what does not fit, so 18446744073709551616, one past the
        // unsigned limit, and 1e400 make the reading fail instead of being rounded or clipped.
        if (integer && m_number.front() == '-') {
            std::int64_t value = 0;
            const auto [at, error] = std::from_chars(begin, end, value);
            return error == std::errc() && at == end && m_handler.number_integer(value);
        }
        if (integer) {
            std::uint64_t value = 0;
            const auto [at, error] = std::from_chars(begin, end, value);
            return error == std::errc() && at == end && m_handler.number_unsigned(value);
        }
        double value = 0;
        const auto [at, error] = std::from_chars(begin, end, value);
        return error == std::errc() && at == end && m_handler.number_float(value, m_number);
    }

    JsonEventReader::Source& m_source;
    nlohmann::json_sax<Json>& m_handler;
    const char* m_at = nullptr;
    const char* m_end = nullptr;
    bool m_over = false;
    std::string m_text;
    std::string m_number;
};

} // namespace

bool JsonEventReader::read(Source& source, nlohmann::json_sax<Json>& handler)
{
    return Reader(source, handler).readDocument();
}
