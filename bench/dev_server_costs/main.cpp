/*
 * Times requests that weigh on the development server, each while a second thread keeps pulling
 * the school's rooms, so that a request's own time is printed beside the delay it causes to
 * others. One server takes all these requests: it is first seeded with a much enrolled pupil, a
 * parent and a wide marks row, and the requests then go out as the admin, the parent, a plain user
 * or nobody. That server ends with its block, before new processes are started on the same data
 * file to time a start.
 */
#include "common/bench_dev_server.h"
#include "common/bench_environment.h"
#include "common/stopwatch.h"
#include "dev_server/local_test_server.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

const std::string kEcole = "e-cout";
const std::string kPupil = "eleve-cout";
const std::string kDorvel = "/demo/dorvel";
const std::string kApi = "/demo/api";

// An object of that many members, named prefix and a number, built at the cost of its size.
Json membersNamed(const std::string& prefix, int count)
{
    Json object = Json::object();
    // ordered_json keeps an object as a vector of pairs, so inserting by key searches the members
    // already there: about 50 million comparisons for 9,999 members. emplace_back skips that
    // search and its check for duplicates; the growing number keeps the names distinct.
    Json::object_t& members = object.get_ref<Json::object_t&>();
    for (int i = 0; i < count; ++i)
        members.emplace_back(prefix + std::to_string(i), i);
    return object;
}

httplib::Headers bearing(const std::string& token)
{
    return token.empty() ? httplib::Headers{} : httplib::Headers{{"Authorization", "Bearer " + token}};
}

// The request timed while another caller pulls the school's rooms over and over; its longest
// wait is printed beside.
void timed(const char* what, int port, const std::string& token, const std::function<void()>& request)
{
    std::atomic<bool> done{false};
    // Written by the other thread alone and read only after join, so it needs no atomic, unlike
    // done.
    double longest = 0;
    const std::string pull =
        Json{{"ecole_uuid", kEcole}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}}.dump();
    std::thread other([&] {
        while (!done) {
            // Each turn makes a new client, so the wait includes opening its connection.
            const Stopwatch wait;
            BenchDevServer::clientOf(port).Post(kDorvel + "/sync/tables", bearing(token), pull, "application/json");
            longest = std::max(longest, wait.elapsedMs());
        }
    });
    const Stopwatch timer;
    try {
        request();
    } catch (...) {
        // Destroying a thread that was not joined would terminate the program, so it is stopped
        // before the exception goes on.
        done = true;
        other.join();
        throw;
    }
    // Read before join, which waits for the pull still in flight.
    const double elapsed = timer.elapsedMs();
    done = true;
    other.join();
    std::printf("%-52s %9.1f ms   (longest wait of another caller: %.1f ms)\n", what, elapsed, longest);
    std::fflush(stdout);
}

std::string registered(int port, const std::string& user, const std::string& telephone)
{
    // The same user and telephone go in both requests; the token comes from the answer to the
    // second.
    BenchDevServer::post(port, kDorvel + "/utilisateur", Json{{"uuid", user}, {"id", 1}, {"telephone", telephone}}.dump());
    return BenchDevServer::post(port, kDorvel + "/utilisateur/verify",
                                Json{{"uuid", user}, {"telephone", telephone}, {"code_validation", "DORVEL1"}}.dump())["data"]["token"];
}

std::string droitNamed(int port, const char* nom)
{
    const Json droits = Json::parse(BenchDevServer::clientOf(port).Get(kDorvel + "/get_reference_data")->body)["data"]["dorvel_droit"];
    for (const Json& droit : droits)
        if (droit["nom"] == nom)
            return droit["uuid"];
    // An unknown name gives an empty uuid, not an exception.
    return std::string();
}

// The school's pupil enrolled 10,000 times with a photo, a parent of it, and the marks of a class
// under names alike but for their ends; answers the parent's token.
std::string seed(int port, const std::string& admin)
{
    auto bulk = [&](const char* resource, const Json& rows) { BenchDevServer::post(port, kApi + "/" + resource + "/bulk", rows.dump(), admin); };
    bulk("eleve", Json::array({Json{{"uuid", kPupil}, {"id", 1}, {"nom", "Kasa"}}}));
    Json enrolments = Json::array();
    for (int i = 0; i < 10000; ++i)
        enrolments.push_back(Json{{"uuid", "esa-" + std::to_string(i)}, {"id", 1}, {"ecole_uuid", kEcole}, {"eleve_uuid", kPupil}});
    bulk("eleve-salle-annee", enrolments);
    // The photo is nine bytes long, so the later request for it spends next to nothing on
    // transfer.
    const httplib::MultipartFormDataItems photo{{"sync", "0", "", ""}, {"eleve_uuid", kPupil, "", ""},
                                                {"photo", "JPEG Kasa", kPupil + ".jpg", "image/jpeg"}};
    BenchDevServer::clientOf(port).Post(kDorvel + "/eleve/" + kPupil + "/photo", bearing(admin), photo);
    const std::string parent = registered(port, "u-parent", "+243810000010");
    // Sent twice under one uuid: by the parent with a null date, then by the admin with the date
    // filled in. The code field holds the pupil's uuid.
    Json grant{{"uuid", "aff-parent"}, {"id", 1}, {"utilisateur_uuid", "u-parent"}, {"ecole_uuid", kEcole},
               {"droit_uuid", droitNamed(port, "Parent")}, {"code", kPupil}, {"date_affectation", nullptr}};
    BenchDevServer::post(port, kDorvel + "/affectation", grant.dump(), parent);
    grant["date_affectation"] = "2026-09-02";
    BenchDevServer::post(port, kDorvel + "/affectation", grant.dump(), admin);
    bulk("type-evaluation", Json::array({Json{{"uuid", "te"}, {"id", 1}, {"ecole_uuid", kEcole}}}));
    bulk("evaluation", Json::array({Json{{"uuid", "ev"}, {"id", 1}, {"type_evaluation_uuid", "te"}}}));
    // These names share their first 1,006 characters, so comparing two of them runs to the closing
    // number. The pupil's own mark comes last, after 9,999 others, and the whole goes into the row
    // as one JSON text of about 10 MB.
    Json marks = membersNamed("eleve-" + std::string(1000, 'x'), 9999);
    marks.get_ref<Json::object_t&>().emplace_back(kPupil, 17);
    bulk("cote", Json::array({Json{{"uuid", "cote"}, {"id", 1}, {"evaluation_uuid", "ev"}, {"cotes", marks.dump()}}}));
    return parent;
}

// From the start of a server process on the data file to its first answer.
double startMs(const QString& dataFile)
{
    const int port = LocalTestServer::portForAServer();
    QProcess server;
    server.setProgram(QStringLiteral(DORVEL_DEV_SERVER));
    server.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), dataFile});
    // Otherwise the output would go to a pipe that nothing reads during the polling below.
    server.setStandardOutputFile(QProcess::nullDevice());
    const Stopwatch timer;
    server.start();
    if (!server.waitForStarted(5000))
        throw std::runtime_error("the development server did not start");
    // The result is false until a request gets an answer, and an answer of whatever status ends
    // the wait. The 5 ms pause limits how finely a start is measured.
    while (!BenchDevServer::clientOf(port).Get(kDorvel + "/get_reference_data") && server.state() == QProcess::Running)
        QThread::msleep(5);
    // Read before the server is asked to end, so its shutdown is not counted.
    const double elapsed = timer.elapsedMs();
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    const QString dataFile = QFileInfo(env.bareDatabasePath()).absolutePath() + QStringLiteral("/costs.db");
    {
        BenchDevServer server(QStringLiteral(DORVEL_DEV_SERVER), dataFile, kEcole);
        const int port = server.port();
        const std::string admin = server.token();
        const std::string parent = seed(port, admin);
        const std::string lister = registered(port, "u-liste", "+243810000011");
        const std::string teacher = droitNamed(port, "Enseignant");
        // 5,000 undated requests by one user for one right in one school, differing only in uuid
        // and sent in a single body.
        Json requests = Json::array();
        for (int i = 0; i < 5000; ++i)
            requests.push_back(Json{{"uuid", "aff-liste-" + std::to_string(i)}, {"id", 1}, {"utilisateur_uuid", "u-liste"},
                                    {"ecole_uuid", kEcole}, {"droit_uuid", teacher}, {"date_affectation", nullptr}});
        timed("a list of 5,000 assignments", port, admin, [&] {
            BenchDevServer::post(port, kDorvel + "/affectation", Json{{"affectations", requests}}.dump(), lister);
        });
        timed("a parent's photo of a pupil enrolled 10,000 times", port, admin, [&] {
            const httplib::Result photo = BenchDevServer::clientOf(port).Get(kDorvel + "/eleve/" + kPupil + "/photo", bearing(parent));
            // httplib reports a failure in its result and does not throw: unchecked, a quick
            // refusal would be printed as a good time.
            if (!photo || photo->status != 200)
                throw std::runtime_error("the photo was not answered");
        });
        Json repeated{{"ecole_uuid", kEcole}, {"eleve_uuid", kPupil}, {"tables", Json::array()}};
        // The seeding gave this pupil 10,000 enrolments, so answering the 100 entries one by one
        // would mean 1,000,000 rows.
        for (int i = 0; i < 100; ++i)
            repeated["tables"].push_back(Json{{"table", "dorvel_eleve_salle_annee"}, {"sync", 0}});
        timed("one pull naming a table 100 times", port, admin,
              [&] { BenchDevServer::post(port, kDorvel + "/sync/tables", repeated.dump(), parent); });
        const Json marks{{"ecole_uuid", kEcole}, {"eleve_uuid", kPupil}, {"tables", Json::array({Json{{"table", "dorvel_cote"}, {"sync", 0}}})}};
        timed("a family's pull of one wide marks text", port, admin,
              [&] { BenchDevServer::post(port, kDorvel + "/sync/tables", marks.dump(), parent); });
        // Short names and values, so that the row stays within what a body may hold.
        Json members = Json::object();
        // In base 36 the last number, 9989, is 7ph: with its quotes, colon, zero and comma, such a
        // member takes 8 bytes. The 400 objects thus come to about 30 MiB.
        for (int i = 0; i < 9990; ++i)
            members.get_ref<Json::object_t&>().emplace_back(QByteArray::number(i, 36).toStdString(), 0);
        Json wide = Json::object();
        for (int object = 0; object < 400; ++object)
            wide.get_ref<Json::object_t&>().emplace_back("o" + std::to_string(object), members);
        const std::string row =
            Json::array({Json{{"uuid", "m-large"}, {"id", 1}, {"niveau_uuid", kEcole}, {"objet", "Annexe"}, {"annexe", wide}}}).dump();
        std::printf("the wide row: %.1f MiB\n", double(row.size()) / (1024.0 * 1024.0));
        timed("one row of 400 objects of 9,990 members", port, admin,
              [&] { BenchDevServer::post(port, kApi + "/message/bulk", row, admin); });
        // A member takes about 107 bytes, so 9,000 make some 960 KB a body. The requests carry no
        // token, and each has its own uuid and telephone.
        const Json notes = membersNamed("note-" + std::string(90, 'n'), 9000);
        timed("12 anonymous registrations of 1 MiB", port, admin, [&] {
            for (int i = 0; i < 12; ++i)
                BenchDevServer::post(port, kDorvel + "/utilisateur",
                                     Json{{"uuid", "u-gros-" + std::to_string(i)}, {"id", 1},
                                          {"telephone", "+24381900000" + std::to_string(i)}, {"notes", notes}}
                                         .dump());
        });
    }
    // Higher than a real time, so the first round replaces it; the least of the three is kept.
    double start = 1e300;
    for (int round = 0; round < 3; ++round)
        start = std::min(start, startMs(dataFile));
    std::printf("%-52s %9.1f ms\n", "a start with these rows kept, to its first answer", start);
    return 0;
}
