#include "dev_server/dev_json_reader.h"
#include "dev_server/dev_name_index.h"

#include "platform/core/json_member_bound.h"

#include <QTest>

#include <functional>
#include <numeric>
#include <string>

namespace {

using Json = DevJsonReader::Json;
using Fault = DevJsonReader::Fault;

std::string nested(int levels)
{
    return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

// An object of `members` names, every tenth one given twice: the later value stays, at the
// first one's place.
std::string objectWithRepeats(int members)
{
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
        if (i % 10 == 0)
            text += ",\"m" + std::to_string(i) + "\":\"again\"";
    }
    return text + "}";
}

// An object of `members` names whose standard library hashes share their low `bits` bits, as a
// caller would choose them to crowd one place of an index on that hash; every tenth one is
// given twice.
std::string objectOfCollidingNames(int members, int bits)
{
    const std::size_t mask = (std::size_t(1) << bits) - 1;
    const std::size_t target = std::hash<std::string>{}("n0") & mask;
    std::string text = "{";
    int found = 0;
    for (std::size_t candidate = 0; found < members; ++candidate) {
        const std::string name = "n" + std::to_string(candidate);
        if ((std::hash<std::string>{}(name) & mask) != target)
            continue;
        text += (found ? ",\"" : "\"") + name + "\":" + std::to_string(found);
        if (found % 10 == 0)
            text += ",\"" + name + "\":\"again\"";
        ++found;
    }
    return text + "}";
}

} // namespace

// The development server reads each request's body once, checking it as it is built.
class TestDevJsonReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodiesAreRefusedAtTheirFirstFault_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("listKey");
        QTest::addColumn<int>("mostRows");
        QTest::addColumn<int>("fault");
        const auto row = [](const char* name, const std::string& body, const char* key, int most, Fault fault) {
            QTest::newRow(name) << QByteArray::fromStdString(body) << QByteArray(key) << most << int(fault);
        };
        row("a list at its bound", "[{},{},{}]", "", 3, Fault::none);
        row("a list past its bound", "[{},{},{},{}]", "", 3, Fault::tooManyRows);
        row("a list of plain values past its bound", "[1,\"a\",null,true]", "", 3, Fault::tooManyRows);
        row("the list under the key", "{\"tables\":[1,2,3,4]}", "tables", 3, Fault::tooManyRows);
        row("a key given twice counts both lists", "{\"tables\":[1,2],\"tables\":[3,4]}", "tables", 3, Fault::tooManyRows);
        row("another key's list is not counted", "{\"autres\":[1,2,3,4],\"tables\":[1]}", "tables", 3, Fault::none);
        row("lists inside a row are not rows", "[{\"a\":[1,2,3,4,5],\"b\":{\"c\":[1,2,3,4]}}]", "", 1, Fault::none);
        row("a list deeper in the object is not the body's", "{\"x\":{\"tables\":[1,2,3,4]}}", "tables", 3, Fault::none);
        row("32 levels", nested(32), "", 3, Fault::none);
        row("33 levels", nested(33), "", 3, Fault::tooDeep);
        row("an object past the members' bound", objectWithRepeats(int(JsonMemberBound::kMaxMembers)), "", 3, Fault::tooWide);
        row("a text cut short", "[{\"uuid\":", "", 3, Fault::notJson);
        row("nothing", "", "", 3, Fault::notJson);
    }
    void bodiesAreRefusedAtTheirFirstFault()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, listKey);
        QFETCH(int, mostRows);
        QFETCH(int, fault);
        const DevJsonReader::Body read = DevJsonReader::readBody(
            body.cbegin(), body.cend(), DevJsonReader::BodyBounds{listKey.toStdString(), std::size_t(mostRows), 32});
        QCOMPARE(int(read.fault), fault);
        if (read.fault == Fault::none)
            QVERIFY(read.value == Json::parse(body.toStdString()));
        else
            QVERIFY(read.value.is_discarded());
    }

    // Rows of changing widths take the room of the row before them, and objects wide enough to
    // be indexed keep a name given twice at its first place with its last value, as the JSON
    // library reads them.
    void valuesReadAsTheLibraryReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("rows of changing widths")
            << QByteArrayLiteral(R"([{"a":1,"b":2},{"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10},{"a":1},{}])");
        QTest::newRow("a narrow object with a name given twice") << QByteArrayLiteral(R"({"a":1,"b":2,"a":3})");
        QTest::newRow("a wide object with names given twice") << QByteArray::fromStdString(objectWithRepeats(40));
        QTest::newRow("an object wider than its index's first room")
            << QByteArray::fromStdString("[" + objectWithRepeats(3000) + "," + objectWithRepeats(5) + "]");
        QTest::newRow("names whose standard hashes collide") << QByteArray::fromStdString(objectOfCollidingNames(400, 12));
    }
    void valuesReadAsTheLibraryReadsThem()
    {
        QFETCH(QByteArray, text);
        const Json read = DevJsonReader::parse(text.toStdString());
        QVERIFY(read == Json::parse(text.toStdString()));
        // The order of members too: ordered values compare their members in order.
        QCOMPARE(read.dump(), Json::parse(text.toStdString()).dump());
    }

    // A wide object's names are placed by SipHash-2-4 under a key, as its published vectors give
    // it for the key 00..0f, and the key of a process is drawn: the standard library's hash, or
    // a key anyone knows, would let a caller choose names that crowd one place.
    void namesAreIndexedUnderADrawnKey()
    {
        DevNameIndex::Key key{};
        std::iota(key.begin(), key.end(), 0);
        const DevNameIndex known(key);
        std::string fifteenBytes;
        for (char byte = 0; byte < 15; ++byte)
            fifteenBytes.push_back(byte);
        QCOMPARE(known.hashOf(std::string()), std::size_t(0x726fdb47dd0e0e31));
        QCOMPARE(known.hashOf(fifteenBytes), std::size_t(0xa129ca6149be45e5));
        const DevNameIndex drawn;
        for (const std::string name : {"n0", "uuid", ""}) {
            QVERIFY(drawn.hashOf(name) != std::hash<std::string>{}(name));
            QVERIFY(drawn.hashOf(name) != known.hashOf(name));
            QVERIFY(drawn.hashOf(name) != DevNameIndex(DevNameIndex::Key{}).hashOf(name));
        }
    }

    // What the server reads of its own (its file, a row's marks text) nests no deeper than its
    // bound: deeper, it reads as no JSON, and copying or writing it cannot run out of stack.
    void deepTextsReadAsNoJson()
    {
        QVERIFY(DevJsonReader::parse(nested(int(DevJsonReader::kMaxReadDepth))).is_array());
        QVERIFY(DevJsonReader::parse(nested(int(DevJsonReader::kMaxReadDepth) + 1)).is_discarded());
        QVERIFY(DevJsonReader::parse("{\"eleve\":" + nested(150000) + "}").is_discarded());
    }

    // A column's text is measured for its depth only as far as it reads as JSON.
    void columnTextsAreMeasuredForDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("tooDeep");
        const auto row = [](const char* name, const std::string& text, bool tooDeep) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << tooDeep;
        };
        row("32 levels", nested(32), false);
        row("33 levels", nested(33), true);
        row("a pupil's mark 150,000 levels deep", "{\"eleve-anne\":" + nested(150000) + "}", true);
        row("33 levels, never closed", std::string(33, '['), true);
        row("33 levels after a fault", "[1 2" + nested(33), false);
        row("blanks before 33 levels", " \n" + nested(33), true);
        row("a plain text", "Ngoyi [[[[", false);
        row("nothing", "", false);
    }
    void columnTextsAreMeasuredForDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, tooDeep);
        QCOMPARE(DevJsonReader::nestsDeeperThan(text.toStdString(), DevJsonReader::kMaxBodyDepth), tooDeep);
    }
};

QTEST_MAIN(TestDevJsonReader)
#include "test_dev_json_reader.moc"
