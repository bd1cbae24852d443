/*
 * Runs VerifiedToken::_extractVerifiedToken over a table of JSON answers and compares the result
 * with the token expected for each. A token comes out only when verified is the JSON value true
 * and token is a non-empty text. The other shapes give no value, except a number as token beside a
 * true flag, which throws a TypeError.
 */
#include "services/type_error.h"
#include "services/verified_token.h"

#include <QTest>

class TestVerifiedToken : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extractVerifiedToken_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("fails");

        const std::optional<QString> none;
        QTest::newRow("verified with token") << QByteArray(R"({"data":{"verified":true,"token":"t"}})")
                                             << std::optional<QString>(QStringLiteral("t")) << false;
        QTest::newRow("no answer") << QByteArray() << none << false;
        QTest::newRow("no data") << QByteArray(R"({"status":"ok"})") << none << false;
        QTest::newRow("data not a map") << QByteArray(R"({"data":[1]})") << none << false;
        QTest::newRow("verified missing") << QByteArray(R"({"data":{"token":"t"}})") << none << false;
        QTest::newRow("verified is a text") << QByteArray(R"({"data":{"verified":"true","token":"t"}})") << none << false;
        QTest::newRow("verified is 1") << QByteArray(R"({"data":{"verified":1,"token":"t"}})") << none << false;
        QTest::newRow("token missing") << QByteArray(R"({"data":{"verified":true}})") << none << false;
        QTest::newRow("token empty") << QByteArray(R"({"data":{"verified":true,"token":""}})") << none << false;
        QTest::newRow("token a number") << QByteArray(R"({"data":{"verified":true,"token":12}})") << none << true;
        // The same number as in the row above, yet nothing is thrown: the flag decides before the
        // token's type matters.
        QTest::newRow("token a number, not verified") << QByteArray(R"({"data":{"verified":false,"token":12}})") << none
                                                      << false;
    }

    void extractVerifiedToken()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, fails);

        // An empty array stands for no answer at all and becomes nullopt, so the parser is not
        // given an empty text.
        const std::optional<Json> decoded = answer.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(answer.toStdString()));
        try {
            QCOMPARE(VerifiedToken::_extractVerifiedToken(decoded), token);
            // A row that expects a failure has none as its token, so the comparison above could
            // pass without a throw; this line catches that.
            QVERIFY(!fails);
        } catch (const TypeError& error) {
            QVERIFY(fails);
            QCOMPARE(error.displayText(), QStringLiteral("type 'int' is not a subtype of type 'String?'"));
        }
    }
};

QTEST_MAIN(TestVerifiedToken)
#include "test_verified_token.moc"
