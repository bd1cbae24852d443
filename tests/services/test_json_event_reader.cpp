/*
 * Holds JsonEventReader to the behaviour of nlohmann's parser. A text is cut into pieces, read
 * into events, rebuilt by ValueBuilder into a Json value and compared with what Json::parse makes
 * of the same text. Valid texts must be taken with an equal value, the listed other texts must be
 * refused, and randomly changed ones may be refused but must agree when taken. Piece sizes vary
 * because the result must not depend on where the input is cut.
 */
#include "services/json_event_reader.h"

#include <QTest>

#include <random>
#include <string>
#include <vector>

namespace {

// The body in pieces of the given size, as the network hands them over.
class PiecesSource : public JsonEventReader::Source {
public:
    // The text is held by reference and must outlive the source. pieceSize must be above zero, or
    // next would hand out empty pieces without ever reaching the end.
    PiecesSource(const std::string& text, std::size_t pieceSize) : m_text(text), m_pieceSize(pieceSize) {}

    // Points into the text without copying. Five bytes in pieces of three come as three, then two,
    // then false; an empty text gives false at once.
    bool next(const char*& begin, const char*& end) override
    {
        if (m_at >= m_text.size())
            return false;
        const std::size_t size = std::min(m_pieceSize, m_text.size() - m_at);
        begin = m_text.data() + m_at;
        end = begin + size;
        m_at += size;
        return true;
    }

private:
    const std::string& m_text;
    std::size_t m_pieceSize;
    std::size_t m_at = 0;
};

// Builds the value from the events, as nlohmann's own parser does.
class ValueBuilder : public nlohmann::json_sax<Json> {
public:
    // The false keeps the builder from throwing on a parse error. It writes into value as events
    // arrive, so value must outlive it.
    explicit ValueBuilder(Json& value) : m_dom(value, false) {}

    bool null() override { return m_dom.null(); }
    bool boolean(bool value) override { return m_dom.boolean(value); }
    bool number_integer(number_integer_t value) override { return m_dom.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return m_dom.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return m_dom.number_float(value, text); }
    bool string(string_t& value) override { return m_dom.string(value); }
    bool binary(binary_t& value) override { return m_dom.binary(value); }
    bool start_object(std::size_t size) override { return m_dom.start_object(size); }
    bool key(string_t& name) override { return m_dom.key(name); }
    bool end_object() override { return m_dom.end_object(); }
    bool start_array(std::size_t size) override { return m_dom.start_array(size); }
    bool end_array() override { return m_dom.end_array(); }
    // Nothing is passed to m_dom here: readFast learns of the refusal from the result of read.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
};

std::optional<Json> readFast(const std::string& text, std::size_t pieceSize)
{
    Json value;
    ValueBuilder builder(value);
    PiecesSource source(text, pieceSize);
    if (!JsonEventReader::read(source, builder))
        return std::nullopt;
    return value;
}

std::optional<Json> readReference(const std::string& text)
{
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Equal values of the same kinds: an unsigned 1 is not a signed 1 nor 1.0.
bool sameValue(const Json& a, const Json& b)
{
    // Comes first because nlohmann's == compares numbers across kinds and finds 1 equal to 1.0.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // The sizes are equal, so testing x alone also keeps y within its object.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !sameValue(x.value(), y.value()))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    // The text tells -0.0 from 0.0, which == takes as equal.
    if (a.is_number_float())
        return a.dump() == b.dump();
    return a == b;
}

// Whatever the fast reader takes, nlohmann's parser takes too, as the same value.
void checkAgreement(const std::string& text)
{
    const std::optional<Json> reference = readReference(text);
    for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(64 * 1024)}) {
        const std::optional<Json> fast = readFast(text, pieceSize);
        // A refusal is no disagreement, even when the reference takes the text.
        if (!fast)
            continue;
        QVERIFY2(reference.has_value(), ("taken but not JSON: " + text).c_str());
        QVERIFY2(sameValue(*fast, *reference), ("read differently: " + text + " as " + fast->dump()).c_str());
    }
}

} // namespace

class TestJsonEventReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsValidJsonAsTheReferenceParser_data();
    void readsValidJsonAsTheReferenceParser();
    void leavesAnythingElseToTheReferenceParser_data();
    void leavesAnythingElseToTheReferenceParser();
    void agreesOnMutatedAnswers();
};

void TestJsonEventReader::readsValidJsonAsTheReferenceParser_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("answer") << QByteArray(R"({"status":"ok","data":{"t":[{"action":"I","id":1,"nom":"A"}]}})");
    QTest::newRow("spaces") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } , \"c\" : [ ] } \n");
    // nlohmann reads 0 as unsigned and -0 as signed, a difference sameValue sees.
    QTest::newRow("scalars root") << QByteArray("[true,false,null,\"\",0,-0,12,-12]");
    QTest::newRow("bare scalar") << QByteArray("42");
    // The signed limits and the largest unsigned value; one step below the lowest,
    // -9223372036854775809, is among the refused texts.
    QTest::newRow("integer limits")
        << QByteArray("[9223372036854775807,-9223372036854775808,18446744073709551615]");
    QTest::newRow("floats") << QByteArray("[0.5,-1.25e3,1E-7,2e+2,123456789.987654321,5e-324]");
    QTest::newRow("escapes") << QByteArray(R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20ac","\ud83d\ude00","\u0000"])");
    QTest::newRow("utf-8") << QByteArray("[\"é€😀\xF4\x8F\xBF\xBF\"]");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"a\":1}");
    // nlohmann keeps the last value of a repeated name, here 2.
    QTest::newRow("repeated member") << QByteArray(R"({"a":1,"a":2})");
    QTest::newRow("deep") << QByteArray(200, '[') + QByteArray(200, ']');
}

void TestJsonEventReader::readsValidJsonAsTheReferenceParser()
{
    QFETCH(QByteArray, text);
    const std::string body = text.toStdString();
    for (const std::size_t pieceSize : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(1 << 20)}) {
        const std::optional<Json> fast = readFast(body, pieceSize);
        QVERIFY2(fast.has_value(), qPrintable(QStringLiteral("not taken in pieces of %1").arg(pieceSize)));
        // The reference is read without a test, so each row must be JSON that nlohmann accepts.
        QVERIFY(sameValue(*fast, *readReference(body)));
    }
}

void TestJsonEventReader::leavesAnythingElseToTheReferenceParser_data()
{
    QTest::addColumn<QByteArray>("text");
    // Not all of these are bad JSON: nlohmann reads [99999999999999999999] as a float, yet the
    // fast reader must refuse it. Texts end at their first zero byte, so a row cannot hold one.
    for (const char* text :
         {"", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}", "[01]", "[1.]", "[.5]", "[-]", "[1e]",
          "[+1]", "[tru]", "[nul]", "[True]", "\"abc", "[\"\\x\"]", "[\"\\u12\"]", "[\"\\ud800\"]",
          "[\"\\udc00\"]", "[\"\\ud800\\u0041\"]", "[\"a\tb\"]", "[\"a\nb\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]",
          "[\"\xF4\x90\x80\x80\"]", "[\"\xE2\x82\"]", "[\"\x80\"]", "{} {}", "[1] x", "\xEF\xBB{}", "[1e999]",
          "[99999999999999999999]", "[-9223372036854775809]", "NaN", "[Infinity]"})
        QTest::newRow(text) << QByteArray(text);
}

void TestJsonEventReader::leavesAnythingElseToTheReferenceParser()
{
    QFETCH(QByteArray, text);
    const std::string body = text.toStdString();
    // A refusal must come both when each byte arrives alone and when the text is one piece.
    QVERIFY(!readFast(body, 1).has_value());
    QVERIFY(!readFast(body, 1 << 20).has_value());
}

// Random changes of one to three bytes in an answer: whatever the fast reader still takes must
// read exactly as nlohmann's parser reads it.
void TestJsonEventReader::agreesOnMutatedAnswers()
{
    const std::string seed = "\xEF\xBB\xBF{\"status\":\"ok\",\"data\":{\"dorvel_eleve\":[{\"action\":\"I\",\"id\":12,"
                             "\"nom\":\"N\\u00e9\\ud83d\\ude00\",\"x\":-3.5e2,\"y\":[true,false,null],\"z\":{}},"
                             "{\"action\":\"U|4\",\"id\":0,\"nom\":\"é\"}]}}";
    const std::string alphabet = "{}[]:,\"\\u0123456789abcdefABCDEF.eE+- \t\n/xtrunlsé\x80\xC3\xED\xF4";
    // The fixed seed gives the same changes on every run, so a failure can be repeated.
    std::mt19937 random(27);
    for (int round = 0; round < 20000; ++round) {
        std::string text = seed;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            // At most three bytes are erased per round, far fewer than the seed holds, so the size
            // here is above zero.
            const std::size_t at = random() % text.size();
            const char byte = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text[at] = byte; break;
            case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
            default: text.erase(at, 1); break;
            }
        }
        checkAgreement(text);
        // QVERIFY2 inside checkAgreement returns from that function alone, so the loop has to stop
        // by itself.
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_GUILESS_MAIN(TestJsonEventReader)
#include "test_json_event_reader.moc"
