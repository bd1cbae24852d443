#include "common/bare_sqlite.h"
#include "common/bench_dev_server.h"
#include "common/bench_environment.h"
#include "common/best_of_rounds.h"
#include "common/stopwatch.h"
#include "dev_server/dev_store.h"

#include <QDir>
#include <QFileInfo>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

int kRows = 150000;
// The most rows the server takes in one bulk: more go in several.
constexpr int kRowsPerBulk = 20000;
constexpr int kRounds = 3;
const std::string kEcole = "e-b";

httplib::Client clientOf(int port)
{
    return BenchDevServer::clientOf(port);
}

// The rows a bulk's answer says were taken, each answered with its new stamp: counted in the
// text, since building the answers as objects would cost this side about as much as the
// server's own reading of the rows.
std::size_t rowsTaken(int port, const std::string& body, const std::string& token)
{
    const std::string answer = BenchDevServer::postText(port, "/demo/api/salle/bulk", body, token);
    const std::string stamp = "\"new_sync\":";
    std::size_t taken = 0;
    for (std::size_t at = answer.find(stamp); at != std::string::npos; at = answer.find(stamp, at + stamp.size()))
        ++taken;
    return taken;
}

Json roomRows(int round)
{
    Json rows = Json::array();
    for (int i = 1; i <= kRows; ++i)
        // New rows, as a device sends them: stamp 0 until the server gives one.
        rows.push_back(Json{{"uuid", "s" + std::to_string(round) + "-" + std::to_string(i)}, {"id", i}, {"sync", 0}, {"ecole_uuid", kEcole}});
    return rows;
}

// The rows sent in bulks of at most kRowsPerBulk, timed from the first request to the last
// answer; another caller searches the schools meanwhile (a read under the server's lock), and
// its longest wait is reported.
double bulkMs(const QString& folder, int round, double& longestOtherWaitMs)
{
    BenchDevServer server(QStringLiteral(DORVEL_DEV_SERVER), folder + QStringLiteral("/server-") + QString::number(round) + QStringLiteral(".db"), kEcole);
    const Json rows = roomRows(round);
    std::vector<std::string> bodies;
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerBulk) {
        const std::size_t last = std::min(rows.size(), first + kRowsPerBulk);
        bodies.push_back(Json(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(last)).dump());
    }
    std::atomic<bool> done{false};
    double longest = 0;
    std::thread other([&] {
        while (!done) {
            const Stopwatch wait;
            clientOf(server.port()).Get("/demo/dorvel/ecole/search?query=banc");
            longest = std::max(longest, wait.elapsedMs());
        }
    });
    // The other caller ends before anything can throw, so that a refused bulk is reported.
    const auto stopOther = [&] {
        done = true;
        other.join();
    };
    const Stopwatch timer;
    std::size_t taken = 0;
    try {
        for (const std::string& body : bodies)
            taken += rowsTaken(server.port(), body, server.token());
    } catch (...) {
        stopOther();
        throw;
    }
    const double elapsed = timer.elapsedMs();
    stopOther();
    if (taken != size_t(kRows))
        throw std::runtime_error("the bulks did not take every row");
    longestOtherWaitMs = longest;
    return elapsed;
}

// The same rows, as the texts the server keeps, written with one prepared statement in one
// transaction into a table laid out as the server's.
double bareMs(const QString& path, int round)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    std::vector<std::string> texts;
    for (Json& row : roomRows(round)) {
        row["sync"] = 1;
        texts.push_back(row.dump());
    }
    BareSqlite db(path);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("CREATE TABLE ligne (nom_table TEXT NOT NULL, uuid TEXT NOT NULL, contenu TEXT NOT NULL, "
            "PRIMARY KEY (nom_table, uuid))");
    const std::string table = "dorvel_salle";
    std::vector<std::string> uuids;
    for (int i = 1; i <= kRows; ++i)
        uuids.push_back("s" + std::to_string(round) + "-" + std::to_string(i));
    const Stopwatch timer;
    db.exec("BEGIN IMMEDIATE");
    BareStatement statement = db.prepare("INSERT OR REPLACE INTO ligne (nom_table, uuid, contenu) VALUES (?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
        statement.bindText(1, table);
        statement.bindText(2, uuids[size_t(i)]);
        statement.bindText(3, texts[size_t(i)]);
        statement.stepAndReset();
    }
    statement.finalize();
    db.exec("COMMIT");
    return timer.elapsedMs();
}

// The server's own transaction of the same rows, without the request around it.
double storeMs(const QString& folder, int round)
{
    const QString path = folder + QStringLiteral("/store-") + QString::number(round) + QStringLiteral(".db");
    DevStore store(path);
    Json rows = roomRows(round);
    for (Json& row : rows)
        row["sync"] = 1;
    const Stopwatch timer;
    store.begin();
    for (const Json& row : rows)
        store.save("dorvel_salle", row["uuid"].get<std::string>(), row);
    store.saveLastStamp(kRows);
    store.commit();
    return timer.elapsedMs();
}

// Small room bulks, each timed alone, on a server whose file already holds this many enrolments
// of other pupils: what a bulk costs must follow the rows it sends, not those the server holds.
constexpr int kSmallBulks = 100;
constexpr int kEnrolmentsHeld = 50000;
constexpr int kRowsPerSmallBulk = 100;

double smallBulkMs(const QString& folder, int enrolmentsHeld, int round)
{
    const QString file = folder + QStringLiteral("/held-") + QString::number(enrolmentsHeld) + QStringLiteral("-")
        + QString::number(round) + QStringLiteral(".db");
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    {
        DevStore store(file);
        store.begin();
        for (int i = 1; i <= enrolmentsHeld; ++i) {
            const std::string uuid = "esa-" + std::to_string(i);
            store.save("dorvel_eleve_salle_annee", uuid,
                       Json{{"uuid", uuid}, {"id", i}, {"sync", i}, {"ecole_uuid", kEcole}, {"eleve_uuid", "eleve-" + std::to_string(i)},
                            {"classe_uuid", "c"}});
        }
        store.saveLastStamp(enrolmentsHeld);
        store.commit();
    }
    BenchDevServer server(QStringLiteral(DORVEL_DEV_SERVER), file, kEcole);
    double total = 0;
    for (int bulk = 0; bulk < kSmallBulks; ++bulk) {
        Json rows = Json::array();
        for (int i = 1; i <= kRowsPerSmallBulk; ++i)
            rows.push_back(Json{{"uuid", "p" + std::to_string(bulk) + "-" + std::to_string(i)}, {"id", i}, {"sync", 0}, {"ecole_uuid", kEcole}});
        const std::string body = rows.dump();
        const Stopwatch timer;
        if (rowsTaken(server.port(), body, server.token()) != std::size_t(kRowsPerSmallBulk))
            throw std::runtime_error("a small bulk did not take every row");
        total += timer.elapsedMs();
    }
    return total / kSmallBulks;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    if (argc > 1)
        kRows = std::atoi(argv[1]);
    const QString folder = QFileInfo(env.bareDatabasePath()).absolutePath();
    std::printf("bodies of the bulks: %.1f MiB\n", double(roomRows(0).dump().size()) / (1024.0 * 1024.0));
    int round = 0;
    int bareRound = 0;
    double longestOtherWait = 0;
    BestOfRounds rounds(kRows, kRounds);
    if (!rounds.run(
            [&] {
                double wait = 0;
                const double elapsed = bulkMs(folder, ++round, wait);
                longestOtherWait = std::max(longestOtherWait, wait);
                return elapsed;
            },
            [&] { return bareMs(env.bareDatabasePath(), ++bareRound); }))
        return 1;
    rounds.print("salle/bulks through the development server (HTTP, rules, one transaction each): ",
                 "bare one-transaction insert of the same rows:                                   ", 3);
    std::printf("longest wait of another caller during a bulk: %.1f ms\n", longestOtherWait);
    double store = 1e300;
    for (int storeRound = 1; storeRound <= kRounds; ++storeRound)
        store = std::min(store, storeMs(folder, storeRound));
    std::printf("the server's store alone, same rows in its one transaction: %.1f ms\n", store);
    // Alternated, the best of each kept.
    double onEmpty = 1e300;
    double onHeld = 1e300;
    for (int smallRound = 1; smallRound <= kRounds; ++smallRound) {
        onEmpty = std::min(onEmpty, smallBulkMs(folder, 0, smallRound));
        onHeld = std::min(onHeld, smallBulkMs(folder, kEnrolmentsHeld, smallRound));
    }
    std::printf("one bulk of %d rooms, the file holding no enrolment: %.2f ms; holding %d: %.2f ms\n", kRowsPerSmallBulk, onEmpty,
                kEnrolmentsHeld, onHeld);
    return 0;
}
