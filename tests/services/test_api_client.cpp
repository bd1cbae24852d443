/*
 * Runs ApiClient against a local HTTP server and checks both sides of each exchange: the requests
 * the server recorded and the response the caller gets. A test registers an answer under a method
 * and path, awaits a client call, then compares status, data, error and kept body. The server
 * environment is rebuilt around every data row, while the client is one shared instance whose
 * settings must not leak into the next test. Besides plain mapping, the tests cover answers that
 * are slow, cut short, too large, too deep or too wide, and lists handed to a reader while the
 * answer is being decoded.
 */
#include "config/app_mode.h"
#include "services/api_client.h"
#include "services/network_exchange.h"
#include "services/sync_logger.h"
#include "support/event_loop_watch.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"
#include "support/wide_json.h"

#include <QLocale>
#include <QTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Turns an absent value into a visible mark, so that "no data" and "empty text" compare as
// different. The dump keeps the order of the members: {"b":1,"a":2} does not equal {"a":2,"b":1}
// here.
QString describe(const std::optional<Json>& data)
{
    return data ? QString::fromStdString(data->dump()) : QStringLiteral("<null>");
}

QString describe(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("<null>");
}

const QByteArray kJsonUtf8("application/json; charset=utf-8");

// A JSON object of exactly size bytes.
QByteArray jsonOfSize(qsizetype size)
{
    // The frame takes 9 bytes before the filler and 2 after it, so size must be at least 11. For
    // 102400 bytes the filler is 102389 long.
    const QByteArray head(R"({"data":")");
    const QByteArray tail(R"("})");
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// A streamed body of length bytes ("[" then blanks), counting what the server sent.
LocalTestServer::Answer streamedAnswer(qint64 length, bool chunked, std::shared_ptr<std::atomic<qint64>> sent)
{
    LocalTestServer::Answer answer;
    answer.contentType = kJsonUtf8;
    answer.streamedLength = length;
    answer.chunked = chunked;
    // Each call hands out a full 256 KiB, whatever is left of the length, and only the piece at
    // offset 0 starts with the bracket. The counter goes up when a piece is made, not when the
    // client has read it. The closure shares ownership of the counter, so it stays valid as long
    // as the answer does.
    answer.piece = [sent](qint64 offset) {
        QByteArray bytes(256 * 1024, ' ');
        if (offset == 0)
            bytes[0] = '[';
        *sent += bytes.size();
        return bytes;
    };
    return answer;
}

// The log lines of one answer.
QString loggedAnswer(const JsonResponse& response)
{
    // The capture must stand before the logger is called, and its text be read before it goes out
    // of scope.
    StdoutCapture capture;
    SyncLogger::logResponse(QStringLiteral("GET"), QStringLiteral("http://serveur/x"), response);
    return capture.text();
}

// The literal macro keeps the zero bytes inside. Built from a plain char pointer, the array would
// end before the first of them, after four bytes.
const QByteArray kJpegHead = QByteArrayLiteral("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01");

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServerTestEnvironment> env;
    // The same instance serves the whole run, so a token, time limit or size limit set by one test
    // stays on it until something puts it back.
    ApiClient& client = ApiClient::instance();

    // Replaces the server address for the calls that follow. Tests use it after init, and rely on
    // the next request taking the new address without any call on the client in between.
    void pointAt(const QString& baseUrl) { qputenv("DORVEL_SERVER_URL", baseUrl.toUtf8()); }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls this before every data row, not once per function. The new server starts
        // with no recorded request, which the exact request counts below depend on.
        env = std::make_unique<ServerTestEnvironment>();
    }

    void cleanup()
    {
        env.reset();
    }

    void answersMapToResponses_data()
    {
        // The first four columns say what the server does, the last four what the response must
        // hold. An unreachable row ignores its status, type and body.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("bodyText");

        const QByteArray json("application/json");
        // An empty body gives no data, yet the kept text is present and empty. That tells it from
        // an exchange that failed, where the text itself is absent.
        QTest::newRow("200 empty body") << true << 200 << json << QByteArray() << 200 << "<null>" << "<null>" << "";
        QTest::newRow("200 object") << true << 200 << json << QByteArray(R"({"status":"ok","data":{"b":1,"a":2}})")
                                    << 200 << R"({"status":"ok","data":{"b":1,"a":2}})" << "<null>"
                                    << R"({"status":"ok","data":{"b":1,"a":2}})";
        // A root that is not an object is wrapped, so that callers find it under "data": [1,2]
        // becomes {"data":[1,2]}. The kept text stays as it was received.
        QTest::newRow("200 array") << true << 200 << json << QByteArray("[1,2]") << 200 << R"({"data":[1,2]})"
                                   << "<null>" << "[1,2]";
        QTest::newRow("200 scalar") << true << 200 << json << QByteArray("42") << 200 << R"({"data":42})" << "<null>"
                                    << "42";
        // A message made of blanks counts as none and the next member, "error", is taken. The
        // decoded object stays available beside the error.
        QTest::newRow("404 blank message, error given")
            << true << 404 << json << QByteArray(R"({"message":"  ","error":"Introuvable"})") << 404
            << R"({"message":"  ","error":"Introuvable"})" << "Introuvable" << R"({"message":"  ","error":"Introuvable"})";
        // With neither message nor error, the detail serves as the text. As it is an object, its
        // JSON form is shown.
        QTest::newRow("404 object detail") << true << 404 << json << QByteArray(R"({"detail":{"code":7}})") << 404
                                           << R"({"detail":{"code":7}})" << R"({"detail":{"code":7}})"
                                           << R"({"detail":{"code":7}})";
        // Blanks decide only whether a message is usable; the text itself is passed on with them.
        QTest::newRow("409 message kept untrimmed") << true << 409 << json << QByteArray(R"({"message":" Déjà "})")
                                                    << 409 << R"({"message":" Déjà "})" << " Déjà "
                                                    << R"({"message":" Déjà "})";
        // With nothing in the body to quote, a fixed sentence is the last resort.
        QTest::newRow("400 blank") << true << 400 << json << QByteArray() << 400 << "<null>" << "Erreur serveur."
                                   << "";
        // A failure that is not JSON still explains itself: its raw text becomes the error, and
        // there is no data.
        QTest::newRow("500 not JSON") << true << 500 << QByteArray("text/plain") << QByteArray("boom") << 500
                                      << "<null>" << "boom" << "boom";
        // The bytes E9 and E8 are é and è in the named charset and would not be valid UTF-8 here.
        // The kept body holds the decoded text, not the bytes.
        QTest::newRow("named charset") << true << 200 << QByteArray("application/json; charset=iso-8859-1")
                                       << QByteArray("{\"nom\":\"\xE9l\xE8ve\"}") << 200 << R"({"nom":"élève"})"
                                       << "<null>" << R"({"nom":"élève"})";
        // The server said 200, but a body that cannot be decoded is reported as status 0 with no
        // text. Without a charset in the type, JSON is read as UTF-8, in which FF and FE never
        // occur.
        QTest::newRow("body not valid in its charset")
            << true << 200 << json << QByteArray("{\"nom\":\"\xFF\xFE\"}") << 0 << "<null>"
            << ApiClient::kInvalidAnswerText << "<null>";
        QTest::newRow("closed port") << false << 0 << json << QByteArray() << 0 << "<null>"
                                     << ApiClient::kUnreachableText << "<null>";
    }

    void answersMapToResponses()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, statusCode);
        QFETCH(QString, data);
        QFETCH(QString, error);
        QFETCH(QString, bodyText);
        if (reachable)
            env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"),
                                 LocalTestServer::Answer{status, body, contentType, {}, {}});
        else
            pointAt(QStringLiteral("http://127.0.0.1:%1").arg(LocalTestServer::closedPort()));

        // The server answer or the closed address has to be in place by now, as the request leaves
        // during this call.
        const JsonResponse response = await(client.get(QStringLiteral("/x")));

        QCOMPARE(response.statusCode, statusCode);
        QCOMPARE(describe(response.data), data);
        QCOMPARE(describe(response.error), error);
        QCOMPARE(describe(response.body), bodyText);
    }

    // Tests run side by side: a closed port stays closed (no server of another test can start
    // listening there), and a port held for a server process still lets that server take it.
    void heldPortsStayOurs()
    {
        const int closed = LocalTestServer::closedPort();
        QVERIFY(closed > 0);
        // A server that cannot listen does not throw; it reports port -1.
        const LocalTestServer late(QStringLiteral("127.0.0.1"), closed);
        QCOMPARE(late.port(), -1);

        const int forAServer = LocalTestServer::portForAServer();
        QVERIFY(forAServer > 0);
        const LocalTestServer server(QStringLiteral("127.0.0.1"), forAServer);
        QCOMPARE(server.port(), forAServer);
        // Port 0 lets the system choose. The choice must fall on neither port, even while both are
        // taken.
        const LocalTestServer another(QStringLiteral("127.0.0.1"), 0);
        QVERIFY(another.port() != forAServer && another.port() != closed);
    }

    void pathReachesTheSameAddressWithOrWithoutSlash()
    {
        // No answer is registered for these paths, since only the recorded requests matter and the
        // responses are dropped. The two spellings must give one address, with the query still
        // percent-encoded.
        await(client.get(QStringLiteral("ecole/search?nom=a%20b")));
        await(client.get(QStringLiteral("/ecole/search?nom=a%20b")));
        // The last argument replaces the default base path: bulk goes to /demo/api/bulk instead of
        // under /demo/dorvel.
        await(client.post(QStringLiteral("bulk"), Json::array(), QStringLiteral("/demo/api")));
        // From here on the same call goes under /dorvel instead of /demo/dorvel. The answers of
        // the later tests are registered under /demo, so they need the mode to be back by then.
        await(AppMode::instance().activerProduction());
        await(client.get(QStringLiteral("ecole")));

        const auto requests = env->server().requests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests.at(0).path, QStringLiteral("/demo/dorvel/ecole/search"));
        QCOMPARE(requests.at(0).query, QStringLiteral("nom=a%20b"));
        QCOMPARE(requests.at(1).path, requests.at(0).path);
        QCOMPARE(requests.at(1).query, requests.at(0).query);
        QCOMPARE(requests.at(2).path, QStringLiteral("/demo/api/bulk"));
        QCOMPARE(requests.at(3).path, QStringLiteral("/dorvel/ecole"));
        QCOMPARE(client._uri(QStringLiteral("a")).toString(), env->server().baseUrl() + QStringLiteral("/dorvel/a"));
    }

    void jsonRequestsCarryTheirHeadersAndOrderedBody()
    {
        await(client.get(QStringLiteral("/x")));
        Json body = Json::object();
        // The members are deliberately out of alphabetical order: a sorting JSON type would put
        // code_validation first and fail the byte comparison below.
        body["telephone"] = "0812345678";
        body["code_validation"] = "ABC1234";
        body["uuid"] = "u-1";
        // Set between the two calls, so that the first request shows the header absent and the
        // second shows it present.
        client.token = QStringLiteral("tok-1");
        await(client.post(QStringLiteral("/y"), body));
        // The list is the body itself, with no object around it.
        await(client.postList(QStringLiteral("/z"), Json::array({Json{{"uuid", "a"}}}), QStringLiteral("/demo/api")));

        const auto requests = env->server().requests();
        QCOMPARE(requests.size(), 3);
        const auto& get = requests.at(0);
        QCOMPARE(get.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(get.header("Accept"), QByteArray("application/json"));
        QVERIFY(!get.hasHeader("Authorization"));
        const auto& post = requests.at(1);
        QCOMPARE(post.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(post.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(post.body, QByteArray(R"({"telephone":"0812345678","code_validation":"ABC1234","uuid":"u-1"})"));
        QCOMPARE(requests.at(2).body, QByteArray(R"([{"uuid":"a"}])"));
        QCOMPARE(client._headers().first().first, QByteArray("Content-Type"));
        QCOMPARE(client._headers().at(1).first, QByteArray("Accept"));
        QCOMPARE(client._headers().at(2).first, QByteArray("Authorization"));
    }

    void slowAnswerEndsAtTheTimeout()
    {
        // The answer is held back 1500 ms against a limit of 200 ms. If the limit were not
        // applied, the status would be 200 instead of 0.
        env->server().answerJson(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/slow"), 200, "{}", 1500ms);
        client.setTimeout(200ms);
        const JsonResponse response = await(client.get(QStringLiteral("/slow")));
        // Given up at the time-out, before the answer came.
        QCOMPARE(response.statusCode, 0);
        QCOMPARE(describe(response.error), NetworkExchange::timeoutText(200ms));
        QVERIFY(!response.body);
    }

    // The limit is on silence: an answer that stops moving for longer is given up, one that
    // keeps coming runs to its end however long it takes in all.
    void limitIsOnSilenceNotOnTheWholeAnswer_data()
    {
        // Both rows last 2400 ms against the limit of 600 ms set in the test. The first spends
        // them in one silence, the second in 40 pauses of 60 ms, so only a limit on silence tells
        // them apart.
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("arrives");
        // Headers at once, then nothing for four limits.
        QTest::newRow("silent past the limit") << 2400 << 1 << false;
        // Forty pauses of a tenth of the limit: four limits in all.
        QTest::newRow("slow but steady, longer than the limit") << 60 << 40 << true;
    }

    void limitIsOnSilenceNotOnTheWholeAnswer()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, pieces);
        QFETCH(bool, arrives);
        const QByteArray filler(1000 * pieces, 'x');
        const QByteArray body = QByteArray("{\"status\":\"ok\",\"data\":\"") + filler + QByteArray("\"}");
        // Adding one keeps the number of pieces from exceeding the one asked for. With 40 pieces
        // the body is 40025 bytes; 40025 / 40 + 1 gives 1001 bytes a piece, hence 40 pieces. With
        // one piece, 1026 covers the 1025 bytes.
        const qint64 pieceBytes = body.size() / pieces + 1;
        LocalTestServer::Answer answer;
        answer.streamedLength = body.size();
        answer.piece = [body, pieceBytes, pauseMs](qint64 offset) {
            // The pause comes before each piece, the first included, so a single piece leaves the
            // client without any of the body for the whole pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            return body.mid(offset, pieceBytes);
        };
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/large"), answer);
        client.setTimeout(600ms);
        const JsonResponse response = await(client.get(QStringLiteral("/large")));
        if (!arrives) {
            QCOMPARE(response.statusCode, 0);
            // Spelled out instead of built with timeoutText, so that the wording and the fraction
            // of a second are checked too.
            QCOMPARE(*response.error, QStringLiteral("Délai d'attente dépassé (0.6 s) : aucune réponse du serveur."));
            return;
        }
        QCOMPARE(response.statusCode, 200);
        // The size counts the whole answer as received, while the decoded text checked next must
        // hold the filler alone: 40025 against 40000 bytes.
        QCOMPARE(response.bodyBytes, body.size());
        QCOMPARE(response.data->value("data", std::string()).size(), std::size_t(filler.size()));
    }

    void redirectToAnotherHostIsNotFollowed()
    {
        // A second server on its own port stands for the other host. It records whatever reaches
        // it, so an empty record proves that neither the request nor the token was passed on.
        LocalTestServer other;
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/moved"),
                             LocalTestServer::Answer{302, {}, "text/plain", 0ms,
                                                     {{"Location", (other.baseUrl() + "/steal").toUtf8()}}});
        client.token = QStringLiteral("tok-secret");
        const JsonResponse response = await(client.get(QStringLiteral("/moved")));
        QVERIFY(other.requests().isEmpty());
        // Two outcomes are accepted, a failed exchange or the redirect itself handed back. What
        // matters is that the target was not contacted.
        QVERIFY(response.statusCode == 0 || response.statusCode == 302);
    }

    void multipartSendsFieldsMainFileAndTypedFiles()
    {
        env->server().answerJson(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/eleve/e1/photo"), 200,
                                 R"({"status":"ok","data":{"new_sync":4}})");
        client.token = QStringLiteral("tok-2");
        // The main file carries a name given by the caller. The entries in files have only a field
        // name and bytes, so their type and file name have to be worked out from these.
        ApiClient::MultipartOptions options;
        options.fileField = QStringLiteral("photo");
        options.fileBytes = QByteArray("raw");
        options.filename = QStringLiteral("e1.jpg");
        // The first file starts as a JPEG does and must leave as image/jpeg under photo_1.jpg. The
        // second is plain text that matches no known image, so it falls back to the generic type
        // and the .bin ending.
        options.files = {{QStringLiteral("photo_1"), kJpegHead + QByteArray(100, 'x')},
                         {QStringLiteral("photo_2"), QByteArray("just some printable text")}};
        const JsonResponse response = await(client.postMultipart(
            QStringLiteral("eleve/e1/photo"), {{"sync", "0"}, {"eleve_uuid", "e1"}}, options));

        QCOMPARE(response.statusCode, 200);
        QCOMPARE(describe(response.data), QStringLiteral(R"({"status":"ok","data":{"new_sync":4}})"));
        const auto request = env->server().requests().first();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-2"));
        QCOMPARE(request.part("sync")->content, QByteArray("0"));
        QCOMPARE(request.part("eleve_uuid")->content, QByteArray("e1"));
        const auto* main = request.part("photo");
        QVERIFY(main);
        QCOMPARE(main->filename, QStringLiteral("e1.jpg"));
        QCOMPARE(main->contentType, QStringLiteral("application/octet-stream"));
        QCOMPARE(main->content, QByteArray("raw"));
        const auto* jpeg = request.part("photo_1");
        QVERIFY(jpeg);
        QCOMPARE(jpeg->contentType, QStringLiteral("image/jpeg"));
        QCOMPARE(jpeg->filename, QStringLiteral("photo_1.jpg"));
        const auto* unknown = request.part("photo_2");
        QVERIFY(unknown);
        QCOMPARE(unknown->contentType, QStringLiteral("application/octet-stream"));
        QCOMPARE(unknown->filename, QStringLiteral("photo_2.bin"));
    }

    void multipartWithoutTokenSendsNoAuthorization()
    {
        // Nothing is registered for this path, so the server answers 404 by itself; the request it
        // recorded is what counts. Earlier tests give the shared client a token, so this one holds
        // only if that token is cleared in between.
        const JsonResponse response = await(client.postMultipart(QStringLiteral("/p"), {{"a", "1"}}));
        QCOMPARE(response.statusCode, 404);
        QCOMPARE(describe(response.error), QStringLiteral("Not Found"));
        QVERIFY(!env->server().requests().first().hasHeader("Authorization"));
    }

    void byteDownloads_data()
    {
        // The data column is both what the server sends and what the client must return, except
        // for the closed port, where "<null>" stands for absent data.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << true << 200 << 200 << kJpegHead << "<null>";
        // Unlike the JSON calls, a download reports no error for a 404 and returns the bytes of
        // the error page. The caller has to look at the status before using them as a file.
        QTest::newRow("404 keeps its bytes, no error") << true << 404 << 404 << QByteArray("nope") << "<null>";
        QTest::newRow("closed port") << false << 0 << 0 << QByteArray("<null>") << ApiClient::kUnreachableText;
    }

    void byteDownloads()
    {
        QFETCH(bool, reachable);
        QFETCH(int, status);
        QFETCH(int, statusCode);
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        if (reachable)
            env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/media-lecon/m1/binary"),
                                 LocalTestServer::Answer{status, data, "application/octet-stream", {}, {}});
        else
            pointAt(QStringLiteral("http://127.0.0.1:%1").arg(LocalTestServer::closedPort()));

        const BytesResponse response = await(client.getBytes(QStringLiteral("media-lecon/m1/binary")));

        QCOMPARE(response.statusCode, statusCode);
        QCOMPARE(response.data.value_or(QByteArray("<null>")), data);
        QCOMPARE(describe(response.error), error);
        // The text field stays empty for downloads; the bytes are found in data alone.
        QVERIFY(!response.body);
    }

    // An answer nested deeper than any the server sends is refused before anything walks it,
    // and logging it costs no recursion either.
    void deepAnswersAreRefusedWithTheirStatus_data()
    {
        // The bound is inclusive: 256 nested lists are read, one more is refused. The last row is
        // deep enough that a recursive walk could exhaust the stack.
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("refused");
        QTest::newRow("256 levels") << 256 << false;
        QTest::newRow("257 levels") << 257 << true;
        QTest::newRow("1,000,000 levels") << 1000000 << true;
    }

    void deepAnswersAreRefusedWithTheirStatus()
    {
        QFETCH(int, depth);
        QFETCH(bool, refused);
        // Opening and closing brackets in equal number give valid JSON, so depth is the only
        // ground for refusing it.
        const QByteArray body = QByteArray(depth, '[') + QByteArray(depth, ']');
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"),
                             LocalTestServer::Answer{200, body, kJsonUtf8, {}, {}});

        const JsonResponse response = await(client.get(QStringLiteral("/x")));

        // A refusal for depth keeps the 200 the server sent, unlike a body that cannot be decoded
        // or a broken connection, which give 0.
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.data.has_value(), !refused);
        QCOMPARE(describe(response.error), refused ? ApiClient::kInvalidAnswerText : QStringLiteral("<null>"));
        QVERIFY(loggedAnswer(response).contains(QStringLiteral("HTTP 200")));
        // The whole text goes to the logger's filter here, 2,000,000 characters for the last row,
        // not only the beginning that a response keeps.
        QVERIFY(!SyncLogger::safeText(QString::fromLatin1(body)).isEmpty());
    }

    // An object with far more members than any answer means is refused as soon as that is
    // known, wherever it stands; looked up member by member among the members before it, such
    // an object (about 1 MiB) held the window still for seconds. One as wide as the widest
    // object an answer can mean (the marks of a large class) is read whole. The event loop goes
    // on while either is read; how long each takes and how long the loop may pause meanwhile
    // are measured by bench/wide_answers.
    void wideObjectsAreReadOrRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("refused");
        // The same 85000 members are placed at the root, under "data" and in the second element of
        // a list, so the count has to be applied at each of these levels.
        QTest::newRow("the answer itself") << QByteArray() << QByteArray() << 85000 << true;
        QTest::newRow("its data") << QByteArray(R"({"status":"ok","data":)") << QByteArray("}") << 85000 << true;
        QTest::newRow("a row of its list") << QByteArray(R"({"status":"ok","data":[{"a":1},)") << QByteArray("]}")
                                           << 85000 << true;
        QTest::newRow("the widest that means something")
            << QByteArray(R"({"status":"ok","data":[{"uuid":"c1","cotes":)") << QByteArray("}]}") << 10000 << false;
    }

    void wideObjectsAreReadOrRefusedAtOnce()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(int, members);
        QFETCH(bool, refused);
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"),
                             LocalTestServer::Answer{200, head + "{" + numberedMembers(members) + "}" + tail, kJsonUtf8, {}, {}});

        // The watch must exist before the request starts, or turns made while reading would be
        // missed. It shows that the loop turned at least once; it sets no bound on time.
        const EventLoopWatch watch;
        const JsonResponse response = await(client.get(QStringLiteral("/x")));

        QVERIFY(watch.turns() > 0);
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.data.has_value(), !refused);
        QCOMPARE(describe(response.error), refused ? ApiClient::kInvalidAnswerText : QStringLiteral("<null>"));
        if (!refused) {
            const Json& cotes = response.data->at("data").at(0).at("cotes");
            QCOMPARE(cotes.size(), std::size_t(members));
            // The count alone could hide wrong keys or values, so one of the highest numbered
            // members is read back as well.
            QVERIFY(cotes.at("m9999") == 9999);
        }
        QVERIFY(loggedAnswer(response).contains(QStringLiteral("HTTP 200")));
    }

    // A reply whose connection closes before the announced length is a failure, whatever its
    // status line said: no status, no data, no body.
    void answersCutShortAreFailures_data()
    {
        // A 404 is included because a complete one would keep its status; cut short, it must
        // become 0 like the others.
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("JSON 200") << false << 200;
        QTest::newRow("JSON 404") << false << 404;
        QTest::newRow("bytes 200") << true << 200;
    }

    void answersCutShortAreFailures()
    {
        QFETCH(bool, bytes);
        QFETCH(int, status);
        LocalTestServer::Answer answer{status, jsonOfSize(102400), bytes ? "application/octet-stream" : kJsonUtf8, {}, {}};
        // The server announces 102400 bytes and closes after 34133, about a third of them.
        answer.cutAfter = 34133;
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"), answer);

        if (bytes) {
            const BytesResponse response = await(client.getBytes(QStringLiteral("/x")));
            QCOMPARE(response.statusCode, 0);
            QVERIFY(!response.data);
            QCOMPARE(describe(response.error), ApiClient::kUnreachableText);
            return;
        }
        const JsonResponse response = await(client.get(QStringLiteral("/x")));
        QCOMPARE(response.statusCode, 0);
        QVERIFY(!response.data);
        QVERIFY(!response.body);
        QCOMPARE(describe(response.error), ApiClient::kUnreachableText);
        const QString log = loggedAnswer(response);
        // The newline after the 0 makes sure that the status ends there. The log is written from
        // the response alone, so the 200 that arrived before the cut must not show up in it.
        QVERIFY2(log.contains(QStringLiteral("HTTP 0\n")) && !log.contains(QStringLiteral("HTTP 200")), qPrintable(log));
    }

    // Above the limit, an answer is abandoned as soon as it is known to be too large, whether
    // its length is announced or only counted, and for photos as for JSON.
    void answersAboveTheLimitAreRefusedAsTheyArrive_data()
    {
        // With chunked transfer no length is announced, so the client can only find the excess by
        // counting the bytes as they come.
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("bytes");
        QTest::newRow("announced length") << false << false;
        QTest::newRow("chunked") << true << false;
        QTest::newRow("bytes, chunked") << true << true;
    }

    void answersAboveTheLimitAreRefusedAsTheyArrive()
    {
        QFETCH(bool, chunked);
        QFETCH(bool, bytes);
        const qint64 limit = 1024 * 1024;
        client.setMaxAnswerBytes(limit);
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        // 512 MiB against a limit of 1 MiB: the gap is wide enough to tell an early stop from a
        // full read, even with what the socket buffers hold.
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/big"),
                             streamedAnswer(512LL * 1024 * 1024, chunked, sent));
        // Exactly as long as the limit, to show that the limit itself is still accepted. It is
        // asked for after the refused answer, so it also shows that the client goes on working.
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/small"),
                             LocalTestServer::Answer{200, jsonOfSize(limit), kJsonUtf8, {}, {}});

        std::optional<QString> error;
        int status = -1;
        if (bytes) {
            const BytesResponse response = await(client.getBytes(QStringLiteral("/big")));
            error = response.error;
            status = response.statusCode;
            QVERIFY(!response.data);
            QCOMPARE(await(client.getBytes(QStringLiteral("/small"))).data->size(), limit);
        } else {
            const JsonResponse response = await(client.get(QStringLiteral("/big")));
            error = response.error;
            status = response.statusCode;
            QVERIFY(!response.data);
            QVERIFY(await(client.get(QStringLiteral("/small"))).data);
        }
        // The client is shared with the tests that follow, and one of them reads a list well above
        // 1 MiB, so the default has to be back.
        client.setMaxAnswerBytes(ApiClient::kDefaultMaxAnswerBytes);

        QCOMPARE(status, 0);
        QCOMPARE(describe(error), ApiClient::kTooLargeText);
        // What the sockets held when the client let go, far from the whole answer.
        QVERIFY2(sent->load() < 64LL * 1024 * 1024, qPrintable(QString::number(sent->load())));
    }

    // The text of a long answer is its beginning; the log shows a line of that beginning
    // without its secret members, then the whole size.
    void longAnswersAreLoggedAsTheirBeginningAndSize()
    {
        // Every row carries a token next to harmless members, so a secret falls inside the part
        // that is logged.
        Json rows = Json::array();
        for (int i = 0; i < 4000; ++i)
            rows.push_back(Json{{"uuid", "eleve-" + std::to_string(i)}, {"token", "jeton-secret"}, {"nom", "Élève"}});
        const QByteArray body = QByteArray::fromStdString(Json{{"status", "ok"}, {"data", rows}}.dump());
        QVERIFY(body.size() > 3 * ApiClient::kKeptBodyBytes);
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"),
                             LocalTestServer::Answer{200, body, kJsonUtf8, {}, {}});

        const JsonResponse response = await(client.get(QStringLiteral("/x")));

        // All 4000 rows are decoded and the full size is counted; only the kept text is cut, at
        // kKeptBodyBytes.
        QCOMPARE(response.data->at("data").size(), 4000u);
        QCOMPARE(response.bodyBytes, body.size());
        QCOMPARE(response.body->toUtf8(), body.left(ApiClient::kKeptBodyBytes));
        const QString log = loggedAnswer(response);
        // The first line of the log carries the status, the second the data.
        const QString line = log.split(QLatin1Char('\n')).at(1);
        QVERIFY2(line.startsWith(QStringLiteral(R"([sync] ← GET http://serveur/x données reçues: {"status":"ok","data":[{"uuid":"eleve-0","nom":"Élève"},)")),
                 qPrintable(line.left(200)));
        // Depending on its locale data, Qt groups French digits with a narrow no-break space. The
        // logged line has the ordinary no-break space, so the expected size is brought to that
        // form.
        const QString size = QLocale(QLocale::French).toString(body.size()).replace(QChar(0x202F), QChar(0x00A0));
        QVERIFY2(line.endsWith(QStringLiteral(" … (") + size + QStringLiteral(" octets en tout)")), qPrintable(line.right(100)));
        // The margin of 100 leaves room for the prefix and for the size at the end, which come on
        // top of the characters shown.
        QVERIFY(line.size() <= SyncLogger::kShownCharacters + 100);
        QVERIFY(!log.contains(QStringLiteral("jeton-secret")));
    }

    void listsReadAsDecodedHoldTheDecodedElements_data()
    {
        // The rows give bodies only; the expected result is worked out in the test by a complete
        // parse. They cover repeated members, elements of mixed kinds, and lists called "t" in
        // places where they must not be handed over.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rows of scalars") << QByteArray(R"({"status":"ok","data":{"t":[{"a":1,"b":"x"},{"b":"y","a":2.5,"c":null,"d":true}],"u":[1]}})");
        QTest::newRow("row with an object and a list") << QByteArray(R"({"data":{"t":[{"a":"1","n":{"x":[1,{"y":2}]},"b":"z","l":[3]},{"a":"2"}]}})");
        QTest::newRow("repeated member in a row") << QByteArray(R"({"data":{"t":[{"a":1,"b":2,"a":"3"},{"a":4,"n":[1],"a":{"k":5}}]}})");
        QTest::newRow("elements that are not objects") << QByteArray(R"({"data":{"t":[1,"s",null,[1,{"a":2}],{},{"a":{}}]}})");
        QTest::newRow("repeated list and data") << QByteArray(R"({"data":{"t":[{"a":1}]},"data":{"t":[{"a":2}],"t":[{"a":3}]}})");
        // Here "t" stands at the root and deeper down, but never directly under "data", so nothing
        // may be taken and the answer must come back whole.
        QTest::newRow("list elsewhere") << QByteArray(R"({"t":[{"a":1}],"data":{"x":{"t":[1]},"y":[{"t":[2]}]}})");
        QTest::newRow("data not an object") << QByteArray(R"({"data":[{"t":[1]}]})");
        // Read ahead up to the number, then again from the start by the complete parser.
        QTest::newRow("number beyond 64 bits") << QByteArray(R"({"data":{"t":[{"a":1},{"a":99999999999999999999,"b":-1e-400}]}})");
        // Some 40000 rows make the answer long enough to arrive in pieces. Escaped letters,
        // two-byte letters and fractions are spread all through it, so that a piece may end inside
        // any of them.
        QByteArray many(R"({"status":"ok","data":{"t":[)");
        for (int i = 0; i < 40000; ++i)
            many += (i ? "," : "") + QByteArray("{\"action\":\"I\",\"id\":") + QByteArray::number(i)
                + ",\"nom\":\"\\u00c9l\u00e8ve " + QByteArray::number(i) + "\",\"note\":" + QByteArray::number(i / 3.0)
                + "}";
        QTest::newRow("answer in many pieces") << many + "]}}";
    }

    void listsReadAsDecodedHoldTheDecodedElements()
    {
        QFETCH(QByteArray, body);
        env->server().answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/x"),
                             LocalTestServer::Answer{200, body, QByteArrayLiteral("application/json; charset=utf-8"), {}, {}});
        Json taken = Json::array();
        bool wanted = false;
        ApiClient::ListReader reader;
        // Accepting a list also empties what was taken, since a repeated list replaces the earlier
        // one. In the row with repeated list and data, the elements with 1 and 2 must give way to
        // the one with 3.
        reader.wants = [&](const std::string& member) {
            if (member != "t")
                return false;
            wanted = true;
            taken = Json::array();
            return true;
        };
        reader.take = [&](const std::string&, Json element) { taken.push_back(std::move(element)); };
        // Some elements come as parallel keys and values instead of a built object; both callbacks
        // append to the same array, so the order of the list is kept. Assigning by key gives a
        // repeated member its last value at its first place: a 1, b 2, a "3" becomes
        // {"a":"3","b":2}.
        reader.takeMembers = [&](const std::string&, const JsonMembers& members) {
            Json element = Json::object();
            for (std::size_t i = 0; i < members.size; ++i)
                element[members.keys[i]] = members.values[i];
            taken.push_back(std::move(element));
        };
        // Called when reading begins again from the start. Whatever was taken has to be forgotten,
        // or the elements before the break would be there twice: with the number beyond 64 bits,
        // {"a":1} has already been passed by then.
        reader.restart = [&] {
            wanted = false;
            taken = Json::array();
        };

        const JsonResponse response = await(client.postReadingLists(QStringLiteral("/x"), Json::object(), reader));

        const Json decoded = Json::parse(body.toStdString());
        QVERIFY(response.data);
        const Json& data = decoded.at("data");
        // Only a list directly under an object "data" counts, judged after repeated members have
        // been settled by the parser.
        const bool listThere = data.is_object() && data.contains("t") && data.at("t").is_array();
        QCOMPARE(wanted, listThere);
        if (listThere) {
            QCOMPARE(QString::fromStdString(taken.dump()), QString::fromStdString(data.at("t").dump()));
            // The elements went to the reader, so the response keeps an empty list in their place.
            // A caller that looks only at the response sees no rows.
            QCOMPARE(QString::fromStdString((*response.data)["data"]["t"].dump()), QStringLiteral("[]"));
        } else {
            QCOMPARE(QString::fromStdString(response.data->dump()), QString::fromStdString(decoded.dump()));
        }
    }

    void dataListReadAsDecoded_data()
    {
        // The middle rows begin with a list and then replace it by an object or a number. The
        // elements already handed over must then be withdrawn, and the later value returned in the
        // response.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rows and others") << QByteArray(R"({"status":"ok","data":[{"a":1,"a":2},{"a":[1],"b":{}},3,null],"count":4})");
        QTest::newRow("repeated data") << QByteArray(R"({"data":[{"a":1}],"data":[{"a":2}]})");
        QTest::newRow("list then object") << QByteArray(R"({"data":[{"a":1}],"data":{"t":[1]}})");
        QTest::newRow("list then scalar") << QByteArray(R"({"data":[{"a":1}],"data":5})");
        QTest::newRow("data inside data") << QByteArray(R"({"data":{"data":[{"a":1}]}})");
        QTest::newRow("data elsewhere") << QByteArray(R"({"x":{"data":[{"a":1}]},"y":[{"data":[2]}]})");
        QTest::newRow("root list") << QByteArray(R"([{"data":1},[{"a":1}],{"data":[2]}])");
    }

    // A "data" that is itself a list goes to the reader; a later "data" replaces it.
    void dataListReadAsDecoded()
    {
        QFETCH(QByteArray, body);
        env->server().answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"),
                             LocalTestServer::Answer{200, body, QByteArrayLiteral("application/json; charset=utf-8"), {}, {}});
        Json taken = Json::array();
        QStringList members;
        ApiClient::ListReader reader;
        // This asks for "data" itself as a list, so no wants callback is given.
        reader.takesData = true;
        reader.take = [&](const std::string& member, Json element) {
            // The member name is recorded for each element and never cleared, so the check at the
            // end also covers elements dropped by a restart.
            members.append(QString::fromStdString(member));
            taken.push_back(std::move(element));
        };
        reader.takeMembers = [&](const std::string& member, const JsonMembers& members_) {
            members.append(QString::fromStdString(member));
            Json element = Json::object();
            for (std::size_t i = 0; i < members_.size; ++i)
                element[members_.keys[i]] = members_.values[i];
            taken.push_back(std::move(element));
        };
        // This is the only place that empties the array, as there is no wants callback to do it.
        // With "data" repeated, the second list comes out alone only if a restart drops a first
        // one already handed over.
        reader.restart = [&] { taken = Json::array(); };

        const JsonResponse response = await(client.getReadingLists(QStringLiteral("/x"), reader));

        const Json parsed = Json::parse(body.toStdString());
        const Json decoded = parsed.is_object() ? parsed : Json{{"data", parsed}};
        QVERIFY(response.data);
        // Tested on the parsed answer before wrapping: a root list is also returned under "data",
        // but it must stay in the response and not go to the reader.
        const bool listThere = parsed.is_object() && parsed.contains("data") && parsed.at("data").is_array();
        if (listThere) {
            QCOMPARE(QString::fromStdString(taken.dump()), QString::fromStdString(decoded.at("data").dump()));
            QCOMPARE(QString::fromStdString((*response.data)["data"].dump()), QStringLiteral("[]"));
            // Comparing the count with the size means that every element came under the name
            // "data"; it also holds for an empty list.
            QVERIFY(members.count(QStringLiteral("data")) == members.size());
        } else {
            QCOMPARE(QString::fromStdString(taken.dump()), QStringLiteral("[]"));
            QCOMPARE(QString::fromStdString(response.data->dump()), QString::fromStdString(decoded.dump()));
        }
    }

    void refusedServerSettingFailsWithoutRequest()
    {
        // The error text is what tells this case from a failed connection, which would give
        // kUnreachableText: the address is refused as a setting, although its port is that of the
        // running server.
        pointAt(QStringLiteral("http://192.168.1.20:%1").arg(env->server().port()));
        const JsonResponse response = await(client.get(QStringLiteral("/x")));
        QCOMPARE(response.statusCode, 0);
        QCOMPARE(describe(response.error), ApiClient::kInvalidAnswerText);
        QVERIFY(env->server().requests().isEmpty());
    }
};

// The guiless form creates a QCoreApplication, which gives the awaited calls their event loop
// without needing a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
