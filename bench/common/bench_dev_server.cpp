/*
 * Starts the development server as a child process, waits until it answers HTTP, then fills it
 * with a user, a school and the assignment that joins them. The constructor does all of this in
 * order, so the port and the token are ready for requests once it returns. Posts go through
 * postText, which turns a missing answer or a status other than 200 into an exception; post adds
 * the JSON parsing.
 */
#include "common/bench_dev_server.h"

#include "dev_server/local_test_server.h"

#include <QThread>

#include <httplib.h>

#include <stdexcept>

BenchDevServer::BenchDevServer(const QString& program, const QString& dataFile, const std::string& school)
    : m_port(LocalTestServer::portForAServer())
{
    m_process.setProgram(program);
    // Started as the README says for large sends: glibc's heap in huge pages, asked from the
    // environment (the rows a bulk keeps are otherwise faulted in 4 KiB at a time).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    // Tunables are joined by colons, so an inherited "a=1" becomes "a=1:glibc.malloc.hugetlb=1". A
    // value that already names this one is passed on as it is.
    if (!tunables.contains(QLatin1String("glibc.malloc.hugetlb")))
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                           tunables + (tunables.isEmpty() ? "" : ":") + QStringLiteral("glibc.malloc.hugetlb=1"));
    m_process.setProcessEnvironment(environment);
    m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), dataFile});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(5000))
        throw std::runtime_error("the development server did not start");
    // A started process may not be listening yet, so a plain GET is repeated every 20 ms until one
    // is answered; the state test ends the wait if the process exits.
    while (!clientOf(m_port).Get("/demo/dorvel/get_reference_data") && m_process.state() == QProcess::Running)
        QThread::msleep(20);
    seed(school);
}

BenchDevServer::~BenchDevServer()
{
    // Asks for a normal exit first and kills the process only after five seconds without one.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

httplib::Client BenchDevServer::clientOf(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(600, 0);
    client.set_write_timeout(600, 0);
    return client;
}

BenchDevServer::Json BenchDevServer::post(int port, const std::string& path, const std::string& body, const std::string& token)
{
    return Json::parse(postText(port, path, body, token));
}

std::string BenchDevServer::postText(int port, const std::string& path, const std::string& body, const std::string& token)
{
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    const httplib::Result result = clientOf(port).Post(path, headers, body, "application/json");
    // The result is empty when no HTTP answer came, so that is tested before the status is read.
    if (!result || result->status != 200)
        throw std::runtime_error(path + " answered " + (result ? std::to_string(result->status) : std::string("nothing")));
    return result->body;
}

void BenchDevServer::seed(const std::string& school)
{
    // The assignment below needs the uuid of the administrator's right, which is looked up by name
    // in the reference data.
    const Json droits = Json::parse(clientOf(m_port).Get("/demo/dorvel/get_reference_data")->body)["data"]["dorvel_droit"];
    std::string administrateur;
    for (const Json& droit : droits)
        if (droit["nom"] == "Administrateur")
            administrateur = droit["uuid"];
    post(m_port, "/demo/dorvel/utilisateur", Json{{"uuid", "u-bench"}, {"id", 1}, {"telephone", "+243810000009"}}.dump());
    // The user has to be posted before this step, whose answer holds the token that the next two
    // posts bear.
    m_token = post(m_port, "/demo/dorvel/utilisateur/verify",
                   Json{{"uuid", "u-bench"}, {"telephone", "+243810000009"}, {"code_validation", "DORVEL1"}}.dump())["data"]["token"];
    post(m_port, "/demo/dorvel/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "Banc"}}.dump(), m_token);
    post(m_port, "/demo/dorvel/affectation",
         Json{{"uuid", "aff-bench"}, {"id", 1}, {"utilisateur_uuid", "u-bench"}, {"ecole_uuid", school},
              {"droit_uuid", administrateur}, {"date_affectation", "2026-09-01"}}
             .dump(),
         m_token);
}
