/*
 * Times how JSON bodies holding objects of 10,000 or 85,000 members are handled along three
 * routes: a plain client GET, a pull that also commits to the store, and a POST to a development
 * server. Each case is a round function that bestOf repeats and condenses into one Measure, which
 * report prints and checks against the two aims. The client and pull rounds share one local test
 * server, loaded with the round's body just before its request. main gathers the verdicts into a
 * single closing line.
 */
#include "common/bench_dev_server.h"
#include "common/bench_environment.h"
#include "common/event_loop_pauses.h"
#include "common/stopwatch.h"
#include "config/app_mode.h"
#include "dev_server/local_test_server.h"
#include "services/api_client.h"
#include "services/pulled_lists_reader.h"
#include "services/sync_batch.h"
#include "support/wide_json.h"

#include <QFileInfo>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <tuple>

namespace {

constexpr int kRounds = 5;
// A wide answer is refused, or read, before the user notices: the window never stands still
// long enough to look hung, and the answer is over within a second.
constexpr qint64 kPauseAimMs = 250;
constexpr qint64 kTotalAimMs = 1000;

const QByteArray kJsonUtf8("application/json; charset=utf-8");
const QString kTable = QStringLiteral("dorvel_cote");

// One round's figures, or the best figures of several rounds, with a text saying how the request
// ended.
struct Measure {
    qint64 totalMs = 0;
    // Negative when the work is another process's.
    qint64 longestPauseMs = 0;
    QString outcome;
};

// The best of a few rounds for each figure: the rounds the machine disturbed least.
Measure bestOf(const std::function<Measure()>& round)
{
    // Both figures start at the largest value so that the first round replaces them. Each minimum
    // is kept on its own: rounds of 120 ms with a 30 ms pause and 100 ms with a 40 ms pause give
    // 100 and 30. A pause of -1 stays -1.
    Measure best{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), {}};
    for (int i = 0; i < kRounds; ++i) {
        const Measure measure = round();
        best.totalMs = std::min(best.totalMs, measure.totalMs);
        best.longestPauseMs = std::min(best.longestPauseMs, measure.longestPauseMs);
        // The text is the last round's, whichever round gave the figures.
        best.outcome = measure.outcome;
    }
    return best;
}

// The client alone: a GET whose answer is the body.
Measure clientRound(LocalTestServer& server, const QByteArray& body)
{
    server.answer(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/x"), LocalTestServer::Answer{200, body, kJsonUtf8});
    EventLoopPauses pauses;
    pauses.start();
    const JsonResponse response = await(ApiClient::instance().get(QStringLiteral("/x")));
    pauses.stop();
    // The presence of data decides between read and refused; the error is optional, so a missing
    // one prints as nothing.
    return {pauses.elapsedMs(), pauses.longestMs(),
            response.data ? QStringLiteral("read") : QStringLiteral("refused: ") + response.error.value_or(QString())};
}

// As the pull takes a school's tables: read as they are decoded, then committed to the store.
Measure pullRound(BenchEnvironment& env, LocalTestServer& server, const QByteArray& body)
{
    // Clearing the table, loading the answer and getting the store connection come before the
    // clock starts, so none of them counts in the figures.
    env.clearStoreTables({kTable});
    server.answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"), LocalTestServer::Answer{200, body, kJsonUtf8});
    const auto connection = env.store();
    EventLoopPauses pauses;
    pauses.start();
    // The request is handed this object's reader, so it must live until the awaited response is
    // there.
    PulledListsReader lists({kTable});
    const JsonResponse response = await(
        ApiClient::instance().postReadingLists(QStringLiteral("/sync/tables"), Json{{"ecole_uuid", "bench"}}, lists.reader()));
    // Refusal is the default: the text changes only when the response has data, the reader took
    // the table and the commit has been awaited.
    QString outcome = QStringLiteral("refused: ") + response.error.value_or(QString());
    if (response.data && lists.took(kTable)) {
        SyncBatch batch;
        lists.moveTo(batch, kTable);
        await(batch.commit(connection, SyncBatch::LocalChanges::keepUnsent));
        outcome = QStringLiteral("read and committed");
    }
    // Stopped only here, so the figures include the commit as well as the request and the reading.
    pauses.stop();
    return {pauses.elapsedMs(), pauses.longestMs(), outcome};
}

// Prints one case and tells whether it met both aims. The limits are strict, so a total of exactly
// 1000 ms misses.
bool report(const char* title, const Measure& measure)
{
    std::printf("%s: %s\n", title, qPrintable(measure.outcome));
    std::printf("  from the request to its end: %lld ms (aim: under %lld ms)\n", static_cast<long long>(measure.totalMs),
                static_cast<long long>(kTotalAimMs));
    if (measure.longestPauseMs >= 0)
        std::printf("  longest event-loop pause: %lld ms (aim: under %lld ms)\n",
                    static_cast<long long>(measure.longestPauseMs), static_cast<long long>(kPauseAimMs));
    // A pause of -1 is below the limit, so a case measured in another process is judged by its
    // total alone.
    return measure.totalMs < kTotalAimMs && measure.longestPauseMs < kPauseAimMs;
}

// The development server refusing a body that holds such an object, as it comes.
Measure devServerRound(const BenchDevServer& server, const std::string& path, const std::string& body)
{
    // Started before the client is obtained, so the total covers that as well as the exchange
    // itself.
    const Stopwatch timer;
    const httplib::Result result = BenchDevServer::clientOf(server.port())
                                       .Post(path, {{"Authorization", "Bearer " + server.token()}}, body, "application/json");
    const auto totalMs = static_cast<qint64>(timer.elapsedMs());
    // A result without a response reads "no answer". The HTTP status is only printed: the verdict
    // rests on the time.
    return {totalMs, -1, result ? QStringLiteral("HTTP %1").arg(result->status) : QStringLiteral("no answer")};
}

// numberedMembers gives the members without braces, which lets other bodies splice them in after
// members of their own.
QByteArray object(int members)
{
    return "{" + numberedMembers(members) + "}";
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    AppMode::instance().resetForTests();
    LocalTestServer server;
    // The address comes from the running server, so this follows its construction, and it precedes
    // the first request.
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    // Qt's network stack is set up by the first request of a process, never by a pull.
    server.answerJson(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/ping"), 200, QByteArrayLiteral("{}"));
    await(ApiClient::instance().get(QStringLiteral("/ping")));

    bool met = true;
    // The same kind of wide object is placed at different depths: as the whole answer, as its
    // data, as a row of a list and as a field within a row.
    const std::pair<const char*, QByteArray> answers[] = {
        {"client: an answer of 85,000 members", object(85000)},
        {"client: its data of 85,000 members", R"({"status":"ok","data":)" + object(85000) + "}"},
        {"client: a row of 85,000 members in its list", R"({"status":"ok","data":[{"a":1},)" + object(85000) + "]}"},
        {"client: marks of 10,000 pupils", R"({"status":"ok","data":[{"uuid":"c1","cotes":)" + object(10000) + "}]}"},
    };
    for (const auto& [title, body] : answers) {
        // Before C++20 a lambda cannot capture a structured binding, so the body gets an ordinary
        // reference first.
        const QByteArray& answer = body;
        // report stands on the left of && so that it still runs, and prints, after an earlier case
        // has missed.
        met = report(title, bestOf([&] { return clientRound(server, answer); })) && met;
    }

    // Ends inside an open row, after a comma. Each body adds the row's last members, then "}]}}"
    // closes the row, the list, the data and the answer.
    const QByteArray head(R"({"status":"ok","data":{"dorvel_cote":[{"action":"I","uuid":"c1","id":1,"sync":9,)");
    const std::pair<const char*, QByteArray> pulls[] = {
        {"pull: a row of 85,000 members", head + numberedMembers(85000) + "}]}}"},
        {"pull: marks of 85,000 pupils", head + R"("cotes":)" + object(85000) + "}]}}"},
        {"pull: marks of 10,000 pupils", head + R"("cotes":)" + object(10000) + "}]}}"},
    };
    for (const auto& [title, body] : pulls) {
        const QByteArray& answer = body;
        met = report(title, bestOf([&] { return pullRound(env, server, answer); })) && met;
    }

    const QString folder = QFileInfo(env.bareDatabasePath()).path();
    const BenchDevServer devServer(QStringLiteral(DORVEL_DEV_SERVER), folder + QStringLiteral("/dev_server.db"), "e-large");
    // Leaves both the row and its "cotes" object open; the "}}]" of the bulk body closes them and
    // the array.
    const std::string cote = R"({"uuid":"cote-large","id":1,"evaluation_uuid":"ev-large","cotes":{)";
    const std::tuple<const char*, std::string, std::string> bodies[] = {
        {"development server: a school of 85,000 members", "/demo/dorvel/ecole",
         R"({"ecoles":[{"uuid":"ecole-large","id":2,)" + numberedMembers(85000).toStdString() + "}]}"},
        {"development server: a marks bulk of 85,000 pupils", "/demo/api/cote/bulk",
         "[" + cote + numberedMembers(85000).toStdString() + "}}]"},
    };
    for (const auto& [title, path, body] : bodies) {
        const std::string& route = path;
        const std::string& sent = body;
        met = report(title, bestOf([&] { return devServerRound(devServer, route, sent); })) && met;
    }

    // A missed aim shows only in this text: the exit code is 0 either way.
    std::printf("%s\n", met ? "every aim met" : "an aim is missed");
    return 0;
}
