/*
 * Measures what gzip costs and saves when the development server answers a pull of a whole school.
 * Pupils and their enrolments are sent in bulks, then both tables are pulled plain and compressed.
 * The plain body is kept and compressed again in this process at two levels, so that gzip's time
 * can be set against the whole answer and against its travel over a network.
 */
#include "common/bench_dev_server.h"
#include "common/bench_environment.h"
#include "common/stopwatch.h"
#include "dev_server/dev_answer_encoding.h"

#include <QFileInfo>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// The first argument, when given, replaces this count.
int kPupils = 60000;
constexpr int kRounds = 3;
constexpr int kSent = 5000;
const std::string kEcole = "e-pull";
// What the application's network layer asks for.
const char* const kDeviceEncodings = "gzip, deflate, br";
// A school's network, for the time the compressed answer takes to travel.
constexpr double kNetworkBytesPerMs = 100e6 / 8 / 1000;

Json pupil(int i)
{
    const std::string n = std::to_string(i);
    // The day cycles from 1 to 9, so one digit after the 0 is enough: pupil 17 gets 17 % 9 + 1 =
    // 9, hence 2014-03-09.
    return Json{{"uuid", "eleve-" + n}, {"id", i}, {"sync", 0}, {"nom", "Mukendi " + n}, {"postnom", "Ilunga"},
                {"prenom", "Grâce"}, {"sexe", i % 2 ? "F" : "M"}, {"date_naissance", "2014-03-0" + std::to_string(i % 9 + 1)},
                {"lieu_naissance", "Kinshasa"}, {"nom_pere", "Père " + n}, {"nom_mere", "Mère " + n},
                {"adresse", "Avenue Kasa-Vubu " + n + ", Gombe"}, {"telephone", "+2438100" + n}};
}

void seedPupils(const BenchDevServer& server)
{
    // With 12,000 pupils the bulks hold 1 to 5000, 5001 to 10000 and 10001 to 12000. Each round
    // sends its pupils before the enrolments that name them.
    for (int first = 1; first <= kPupils; first += kSent) {
        Json pupils = Json::array();
        Json enrolments = Json::array();
        for (int i = first; i < first + kSent && i <= kPupils; ++i) {
            pupils.push_back(pupil(i));
            enrolments.push_back(Json{{"uuid", "esa-" + std::to_string(i)}, {"id", i}, {"sync", 0}, {"ecole_uuid", kEcole},
                                      {"eleve_uuid", "eleve-" + std::to_string(i)}, {"classe_uuid", "c"}});
        }
        BenchDevServer::post(server.port(), "/demo/api/eleve/bulk", pupils.dump(), server.token());
        BenchDevServer::post(server.port(), "/demo/api/eleve-salle-annee/bulk", enrolments.dump(), server.token());
    }
}

// The whole answer as the client receives it, bytes as they travel: its time and size.
std::pair<double, std::string> pulled(const BenchDevServer& server, const char* encodings)
{
    const Json body{{"ecole_uuid", kEcole},
                    {"tables", Json::array({Json{{"table", "dorvel_eleve"}, {"sync", 0}},
                                            Json{{"table", "dorvel_eleve_salle_annee"}, {"sync", 0}}})}};
    httplib::Client client = BenchDevServer::clientOf(server.port());
    // Were httplib to unpack the body, its size would no longer be that of the bytes sent, and the
    // time would include the unpacking.
    client.set_decompress(false);
    httplib::Headers headers{{"Authorization", "Bearer " + server.token()}};
    if (*encodings)
        headers.emplace("Accept-Encoding", encodings);
    const Stopwatch timer;
    const httplib::Result result = client.Post("/demo/dorvel/sync/tables", headers, body.dump(), "application/json");
    const double elapsed = timer.elapsedMs();
    if (!result || result->status != 200)
        throw std::runtime_error("the pull was not answered");
    // The request also accepts other encodings; without this check the figures printed as gzip's
    // could come from another one or from a plain answer.
    if (*encodings && result->get_header_value("Content-Encoding") != "gzip")
        throw std::runtime_error("the answer was not compressed with gzip");
    return {elapsed, result->body};
}

template <typename Measure>
double bestOf(Measure measure)
{
    // The least disturbed round gives the time, but what a measure stores through its captures is
    // left by the last round.
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round)
        best = std::min(best, measure());
    return best;
}

// Runs without server or network, so between two calls on the same answer only the level differs.
double compressionMs(const QByteArray& answer, int level)
{
    return bestOf([&] {
        const Stopwatch timer;
        if (!DevAnswerEncoding::gzipped(answer, level))
            throw std::runtime_error("gzip failed");
        return timer.elapsedMs();
    });
}

double mib(std::size_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    if (argc > 1)
        kPupils = std::atoi(argv[1]);
    // An exception from the seeding or a measure ends as one line on stderr and exit status 1.
    try {
        const QString folder = QFileInfo(env.bareDatabasePath()).absolutePath();
        const BenchDevServer server(QStringLiteral(DORVEL_DEV_SERVER), folder + QStringLiteral("/server.db"), kEcole);
        seedPupils(server);
        std::string plain;
        const double plainMs = bestOf([&] {
            auto [elapsed, body] = pulled(server, "");
            plain = std::move(body);
            return elapsed;
        });
        std::size_t packedSize = 0;
        const double packedMs = bestOf([&] {
            auto [elapsed, body] = pulled(server, kDeviceEncodings);
            packedSize = body.size();
            return elapsed;
        });
        const QByteArray answer = QByteArray::fromStdString(plain);
        const double serverLevel = compressionMs(answer, DevAnswerEncoding::kLevel);
        const double defaultLevel = compressionMs(answer, 6);
        // Worked out from the size at 12,500 bytes a millisecond, without latency: 5,000,000 bytes
        // take 400 ms.
        const double networkMs = double(packedSize) / kNetworkBytesPerMs;
        std::printf("pull of %d pupils and their enrolments: %.1f MiB, %.1f MiB with gzip\n", kPupils, mib(plain.size()),
                    mib(packedSize));
        std::printf("whole answer as a device asks it (%s): %.0f ms; uncompressed: %.0f ms\n", kDeviceEncodings, packedMs, plainMs);
        // The share sets two separate bests against each other: 120 ms of gzip here and 400 ms for
        // the pull print 30 %.
        std::printf("gzip at the server's level alone: %.0f ms (%.0f %% of the whole answer); at zlib's default level: %.0f ms\n",
                    serverLevel, 100.0 * serverLevel / packedMs, defaultLevel);
        std::printf("the compressed answer over a 100 Mbit/s network: %.0f ms; its compression: %.0f %% of that\n", networkMs,
                    100.0 * serverLevel / networkMs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
