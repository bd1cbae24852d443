#include "dev_server/local_test_server.h"
#include "main/ui_wait.h"
#include "store/schema_definition.h"
#include "support/child_error_log.h"
#include "support/file_size_limit.h"
#include "support/small_file_system.h"
#include "support/wide_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

using Json = nlohmann::ordered_json;

namespace {

const std::string kDorvel = "/demo/dorvel";
const std::string kApi = "/demo/api";
const std::string kEcole = "ecole-se";
const std::string kAnne = "eleve-anne";
const std::string kPaul = "eleve-paul";
const char* const kUnknownToken = "Session inconnue : identifiez-vous de nouveau (jeton absent ou expiré).";
// The size SQLite gives the index of a journal in WAL mode (the -shm file) from its first write.
constexpr std::size_t kJournalIndexBytes = 32 * 1024;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVEL_ADDRESS_SANITIZED
#endif
#endif
// How many copies of a growing buffer a process may hold at its peak: AddressSanitizer's realloc
// copies into a new block where the C library's moves the pages of a large one.
#ifdef DORVEL_ADDRESS_SANITIZED
constexpr int kGrowingBufferCopies = 2;
#else
constexpr int kGrowingBufferCopies = 1;
#endif

struct Reply {
    int status = 0;
    Json body;
};

// Each row's uuid with the letter its action starts with.
using Actions = std::set<std::pair<std::string, char>>;

Actions actionsOf(const Json& rows)
{
    Actions actions;
    for (const Json& row : rows) {
        const std::string action = row.value("action", std::string());
        actions.insert({row.value("uuid", std::string()), action.empty() ? ' ' : action.front()});
    }
    return actions;
}

std::string nested(int levels)
{
    return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

std::set<std::string> uuidsOf(const Json& rows)
{
    std::set<std::string> uuids;
    for (const Json& row : rows)
        uuids.insert(row.value("uuid", std::string()));
    return uuids;
}

} // namespace

// The development server as a school tries it on its network, probed by a hostile caller on the
// server's port: each write, read and body it should refuse is refused, and nothing is stored.
class TestDevServerAccess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    ChildErrorLog m_errors{m_process};
    int m_port = 0;
    Json m_droits;
    std::string m_admin;
    std::string m_parent;
    std::string m_outsider;

    bool m_reportFailed = false;

    void checkNoNewReport()
    {
        const QString report = m_errors.sanitizerReport();
        if (report.isEmpty() || m_reportFailed)
            return;
        m_reportFailed = true;
        QFAIL(qPrintable(QStringLiteral("The server reported:\n") + report));
    }

    QString m_dataFile;

    QString dataFile() const { return m_dataFile; }

    enum class Memory { unmeasured, measured };

    // Started on the fixture's port with the given data file; ready once it answers. A process
    // whose memory is measured keeps no freed block aside, as AddressSanitizer otherwise does
    // to catch their later use, so that its peak is what it held at once.
    void startServer(const QString& file, Memory memory = Memory::unmeasured)
    {
        m_dataFile = file;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (memory == Memory::measured) {
            const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
            environment.insert(QStringLiteral("ASAN_OPTIONS"), options + (options.isEmpty() ? "" : ":") + "quarantine_size_mb=0");
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(DORVEL_DEV_SERVER));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), file});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        QVERIFY(m_process.waitForStarted(hungWaitMs()));
        // A server that never comes ends the wait with the process.
        while (get(kDorvel + "/get_reference_data").status != 200 && m_process.state() == QProcess::Running)
            QTest::qWait(20);
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    void stopServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(hungWaitMs()))
            m_process.kill();
    }

    void restartServer(Memory memory = Memory::unmeasured)
    {
        stopServer();
        startServer(m_dataFile, memory);
    }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", m_port);
        c.set_read_timeout(hungWaitMs() / 1000, 0);
        c.set_write_timeout(hungWaitMs() / 1000, 0);
        return c;
    }

    static httplib::Headers bearing(const std::string& token)
    {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        return headers;
    }

    static Reply replyOf(const httplib::Result& result)
    {
        Reply reply;
        if (!result)
            return reply;
        reply.status = result->status;
        reply.body = Json::parse(result->body, nullptr, false);
        return reply;
    }

    Reply post(const std::string& path, const Json& body, const std::string& token = std::string()) const
    {
        return postText(path, body.dump(), token);
    }

    Reply postText(const std::string& path, const std::string& body, const std::string& token) const
    {
        return replyOf(client().Post(path, bearing(token), body, "application/json"));
    }

    Reply get(const std::string& path, const std::string& token = std::string()) const
    {
        return replyOf(client().Get(path, bearing(token)));
    }

    Reply bulk(const char* resource, const Json& rows, const std::string& token) const
    {
        return post(kApi + "/" + resource + "/bulk", rows, token);
    }

    Reply pullReply(const std::string& token, const std::vector<std::string>& tables, const Json& extra = Json::object()) const
    {
        Json body{{"ecole_uuid", kEcole}, {"tables", Json::array()}};
        for (const std::string& table : tables)
            body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
        body.update(extra);
        return post(kDorvel + "/sync/tables", body, token);
    }

    Json pull(const std::string& token, const std::vector<std::string>& tables, const Json& extra = Json::object()) const
    {
        const Reply reply = pullReply(token, tables, extra);
        return reply.status == 200 ? reply.body["data"] : Json();
    }

    std::string role(const char* nom) const
    {
        for (const Json& droit : m_droits)
            if (droit["nom"] == nom)
                return droit["uuid"].get<std::string>();
        return std::string();
    }

    std::string tokenOf(const std::string& user, const std::string& telephone) const
    {
        const Reply verified = post(kDorvel + "/utilisateur/verify",
                                    Json{{"telephone", telephone}, {"uuid", user}, {"code_validation", "DORVEL1"}});
        return verified.body["data"].value("token", std::string());
    }

    std::string registered(const std::string& user, const std::string& telephone) const
    {
        post(kDorvel + "/utilisateur", Json{{"uuid", user}, {"id", 1}, {"sync", 0}, {"nom", user}, {"telephone", telephone}});
        return tokenOf(user, telephone);
    }

    Json assignment(const std::string& uuid, const std::string& user, const char* nom, const Json& date,
                    const Json& code = Json()) const
    {
        return Json{{"uuid", uuid}, {"id", 1},           {"sync", 0},        {"utilisateur_uuid", user},
                    {"ecole_uuid", kEcole}, {"droit_uuid", role(nom)}, {"code", code}, {"date_affectation", date},
                    {"date_revocation", nullptr}};
    }

    Reply sendAssignment(const Json& row, const std::string& token) const
    {
        return post(kDorvel + "/affectation", Json{{"affectations", Json::array({row})}}, token);
    }

    // A new user whose request for the role (a name of the reference lists, or a droit the lists
    // do not hold) the school's administrator approved; answers the user's token.
    std::string approvedMember(const std::string& user, const std::string& telephone, const char* nom) const
    {
        const std::string token = registered(user, telephone);
        Json row = assignment("aff-" + user, user, nom, nullptr);
        if (row["droit_uuid"] == "")
            row["droit_uuid"] = "droit-inconnu";
        sendAssignment(row, token);
        row["date_affectation"] = "2026-09-10";
        sendAssignment(row, m_admin);
        return token;
    }

    Json ownSchoolAssignment(const std::string& uuid, const std::string& user, const char* nom, const std::string& school,
                             const Json& code = Json()) const
    {
        Json row = assignment(uuid, user, nom, "2026-09-01", code);
        row["ecole_uuid"] = school;
        return row;
    }

    // A school of the user's own, sent as the application sends a new school: the school, then
    // the user's assignment as its administrator; that assignment.
    Json foundSchool(const std::string& token, const std::string& user, const std::string& school, const std::string& nom,
                     const std::string& assignmentUuid) const
    {
        [&] { QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", nom}}, token).status, 200); }();
        const Json own = ownSchoolAssignment(assignmentUuid, user, "Administrateur", school);
        [&] { QCOMPARE(sendAssignment(own, token).status, 200); }();
        return own;
    }

    // An administrator, u-admin-<name>, who founded two schools: ecole-<name>-a and ecole-<name>-b;
    // answers its token.
    std::string adminOfTwoSchools(const std::string& name, const std::string& telephone) const
    {
        const std::string user = "u-admin-" + name;
        const std::string token = registered(user, telephone);
        for (const char* letter : {"a", "b"})
            foundSchool(token, user, "ecole-" + name + "-" + letter, "École " + name + " " + letter, "aff-admin-" + name + "-" + letter);
        return token;
    }

    // A member in the role of the school (the fixture's unless said), approved by its
    // administrator, with an assignment aff-<user> (user u-<name>-<index>), who founded a school
    // of their own, ecole-<name>-<index>; answers the member's token and that school.
    std::pair<std::string, std::string> memberRunningASchool(const std::string& name, int index, const std::string& telephones,
                                                             const char* role, const std::string& school = kEcole,
                                                             const std::string& admin = std::string()) const
    {
        const std::string user = "u-" + name + "-" + std::to_string(index);
        const std::string token = registered(user, telephones + std::to_string(index));
        const Json request = ownSchoolAssignment("aff-" + user, user, role, school);
        sendAssignment(request, token);
        sendAssignment(request, admin.empty() ? m_admin : admin);
        const std::string own = "ecole-" + name + "-" + std::to_string(index);
        foundSchool(token, user, own, "École " + user, "aff-" + user + "-own");
        return {token, own};
    }

    // The founder of the school ecole-<founder> (user u-<founder>, assignment aff-<founder>), put
    // out of it by the partner (u-<partner>) she made its second administrator.
    struct RevokedFounder {
        std::string school;
        std::string founder;
        std::string partner;
        // Her assignment, as her device still holds it.
        Json own;
    };
    RevokedFounder revokedFounder(const std::string& founder, const std::string& partner, const std::string& telephones,
                                  const std::string& nom) const
    {
        RevokedFounder out;
        out.school = "ecole-" + founder;
        out.founder = registered("u-" + founder, telephones + "1");
        out.own = foundSchool(out.founder, "u-" + founder, out.school, nom, "aff-" + founder);
        out.partner = registered("u-" + partner, telephones + "2");
        const Json partnerRow = ownSchoolAssignment("aff-" + partner, "u-" + partner, "Administrateur", out.school);
        [&] {
            QCOMPARE(sendAssignment(partnerRow, out.partner).status, 200);
            QCOMPARE(sendAssignment(partnerRow, out.founder).status, 200);
            QCOMPARE(sendAssignment(revoked(out.own), out.partner).status, 200);
        }();
        return out;
    }

    // What the server's file holds: the refusals must leave it unchanged.
    Json storedRow(const std::string& table, const std::string& uuid) const
    {
        Json row;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dataFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT contenu FROM ligne WHERE nom_table = ? AND uuid = ?", -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, uuid.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                row = Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), nullptr, false);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return row;
    }

    // A server of its own on the port, its rows in memory only; ready once it answers.
    static void startInMemory(QProcess& server, int port)
    {
        server.setProgram(QStringLiteral(DORVEL_DEV_SERVER));
        server.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--memory")});
        server.start();
        QVERIFY(server.waitForStarted(hungWaitMs()));
        httplib::Client c("127.0.0.1", port);
        while (!c.Get(kDorvel + "/get_reference_data") && server.state() == QProcess::Running)
            QTest::qWait(20);
        QCOMPARE(server.state(), QProcess::Running);
    }
    static void stopProcess(QProcess& server)
    {
        server.terminate();
        if (!server.waitForFinished(hungWaitMs()))
            server.kill();
    }

    // An evaluation of the school under a type of its own, both named after it.
    void giveEvaluation(const std::string& uuid) const
    {
        QCOMPARE(bulk("type-evaluation", Json::array({Json{{"uuid", "te-" + uuid}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin).status,
                 200);
        QCOMPARE(bulk("evaluation", Json::array({Json{{"uuid", uuid}, {"id", 1}, {"type_evaluation_uuid", "te-" + uuid}}}), m_admin)
                     .status,
                 200);
    }

    // A row written into the server's file while it is stopped, as an earlier version kept it.
    void writeRow(const std::string& table, const std::string& uuid, const Json& row) const
    {
        runOnFile("INSERT OR REPLACE INTO ligne (nom_table, uuid, contenu) VALUES (?, ?, ?)", {table, uuid, row.dump()});
    }
    void eraseRow(const std::string& table, const std::string& uuid) const
    {
        runOnFile("DELETE FROM ligne WHERE nom_table = ? AND uuid = ?", {table, uuid});
    }
    void runOnFile(const char* sql, const std::vector<std::string>& texts) const
    {
        sqlite3* db = nullptr;
        [&] { QCOMPARE(sqlite3_open(dataFile().toUtf8().constData(), &db), SQLITE_OK); }();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        for (std::size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), texts[i].c_str(), int(texts[i].size()), SQLITE_TRANSIENT);
        [&] { QCOMPARE(sqlite3_step(statement), SQLITE_DONE); }();
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    qint64 storedCount(const std::string& table) const
    {
        qint64 count = -1;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dataFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ligne WHERE nom_table = ?", -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return count;
    }

    static void checkRefused(const Reply& reply, int status)
    {
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.body.value("status", std::string())), QStringLiteral("error"));
        QVERIFY(!reply.body.value("message", std::string()).empty());
    }

    // A school with an administrator (its creator), two pupils and many more of one family
    // name, a fee, a payment, a message; a parent of Anne approved; a user with no assignment.
    void seed()
    {
        m_droits = get(kDorvel + "/get_reference_data").body["data"]["dorvel_droit"];
        m_admin = registered("u-admin", "+243810000001");
        QVERIFY(!m_admin.empty());
        QCOMPARE(post(kDorvel + "/ecole", Json{{"ecoles", Json::array({Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Saint-Éloi"}}})}},
                      m_admin)
                     .status,
                 200);
        QCOMPARE(sendAssignment(assignment("aff-admin", "u-admin", "Administrateur", "2026-09-01"), m_admin).status, 200);
        QCOMPARE(bulk("section-ecole", Json::array({Json{{"uuid", "se-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin).status,
                 200);
        QCOMPARE(bulk("salle", Json::array({Json{{"uuid", "salle-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin).status, 200);
        Json eleves = Json::array({Json{{"uuid", kAnne}, {"id", 1}, {"nom", "Ngoyi"}, {"prenom", "Anne"}},
                                   Json{{"uuid", kPaul}, {"id", 2}, {"nom", "Kasa"}, {"prenom", "Paul"}}});
        for (int i = 0; i < 45; ++i)
            eleves.push_back(Json{{"uuid", "eleve-m" + std::to_string(i)}, {"id", 10 + i}, {"nom", "Mwamba"},
                                  {"prenom", "Enfant"}, {"nom_pere", "Père " + std::to_string(i)}});
        QCOMPARE(bulk("eleve", eleves, m_admin).status, 200);
        Json enrolments = Json::array();
        for (const Json& eleve : eleves)
            enrolments.push_back(Json{{"uuid", "esa-" + eleve["uuid"].get<std::string>()}, {"id", 1}, {"ecole_uuid", kEcole},
                                      {"eleve_uuid", eleve["uuid"]}, {"classe_uuid", "c"}});
        QCOMPARE(bulk("eleve-salle-annee", enrolments, m_admin).status, 200);
        QCOMPARE(bulk("frais", Json::array({Json{{"uuid", "frais-1"}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin).status, 200);
        QCOMPARE(bulk("cout-frais", Json::array({Json{{"uuid", "cf-1"}, {"id", 1}, {"frais_uuid", "frais-1"}, {"cout", 120}}}),
                      m_admin)
                     .status,
                 200);
        QCOMPARE(bulk("paiement", Json::array({Json{{"uuid", "pay-anne"}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"}, {"montant", 40.0}}}),
                      m_admin)
                     .status,
                 200);
        QCOMPARE(bulk("message", Json::array({Json{{"uuid", "m-admin"}, {"niveau_uuid", kAnne}, {"objet", "Retard"},
                                                   {"point_retrancher", 2}}}),
                      m_admin)
                     .status,
                 200);

        m_parent = registered("u-parent", "+243820000002");
        QCOMPARE(sendAssignment(assignment("aff-parent", "u-parent", "Parent", nullptr, kAnne), m_parent).status, 200);
        QCOMPARE(sendAssignment(assignment("aff-parent", "u-parent", "Parent", "2026-09-02", kAnne), m_admin).status, 200);
        QVERIFY(!storedRow("dorvel_affectation", "aff-parent")["date_affectation"].is_null());
        m_outsider = registered("u-out", "+243830000003");
        QVERIFY(!m_outsider.empty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_port = LocalTestServer::portForAServer();
        startServer(m_folder.filePath(QStringLiteral("dev_server.db")));
        seed();
    }

    // A report of the server fails the test function during which it came.
    void cleanup() { checkNoNewReport(); }

    void cleanupTestCase()
    {
        stopServer();
        checkNoNewReport();
    }

    // Every write needs a known user's token; only the registration and its code stay open.
    void writesWithoutTokenAreRefused()
    {
        const Json grant = assignment("aff-pirate", "u-out", "Administrateur", "2026-09-01");
        const std::vector<std::pair<std::string, Json>> writes{
            {kDorvel + "/affectation", Json{{"affectations", Json::array({grant})}}},
            {kDorvel + "/ecole", Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Pris"}}},
            {kApi + "/eleve/bulk", Json::array({Json{{"uuid", kAnne}, {"id", 1}, {"nom", "PIRATE"}}})},
            {kApi + "/section-ecole/bulk", Json::array({Json{{"uuid", "se-1"}, {"id", -1}, {"sync", -1}}})},
            {kApi + "/info-ecole/brouillons", Json{{"uuid", "f-pirate"}, {"id", 1}}},
        };
        for (const auto& [path, body] : writes) {
            const Reply reply = post(path, body, std::string());
            checkRefused(reply, 401);
            QCOMPARE(QString::fromStdString(reply.body["message"].get<std::string>()), QString::fromUtf8(kUnknownToken));
            checkRefused(post(path, body, "dev-inconnu"), 401);
        }
        QVERIFY(storedRow("dorvel_affectation", "aff-pirate").is_null());
        QCOMPARE(QString::fromStdString(storedRow("dorvel_ecole", kEcole)["nom"].get<std::string>()), QStringLiteral("Saint-Éloi"));
        QVERIFY(storedRow("dorvel_eleve", kAnne)["nom"] == "Ngoyi");
        QVERIFY(storedRow("dorvel_section_ecole", "se-1").is_object());
        QCOMPARE(uuidsOf(pull(m_outsider, {"dorvel_eleve"})["dorvel_eleve"]).size(), size_t(0));

        // A photo slipped into another user's draft never reaches the sheet.
        const Reply draft = post(kApi + "/info-ecole/brouillons", Json{{"uuid", "f-admin"}, {"id", 1}, {"utilisateur_uuid", "u-admin"}},
                                 m_admin);
        const std::string photos = kApi + "/info-ecole/brouillons/" + draft.body["data"]["draft_id"].get<std::string>() + "/photos";
        const httplib::MultipartFormDataItems picture{{"photo_1", "pas une photo de l'école", "photo_1.jpg", "image/jpeg"}};
        QCOMPARE(replyOf(client().Post(photos, picture)).status, 401);
        QCOMPARE(replyOf(client().Post(photos, bearing(m_outsider), picture)).status, 403);
        const std::string commit = kApi + "/info-ecole/brouillons/" + draft.body["data"]["draft_id"].get<std::string>() + "/commit";
        QCOMPARE(post(commit, Json::object(), m_outsider).status, 403);
        QCOMPARE(post(commit, Json::object(), m_admin).status, 200);
        QVERIFY(storedRow("info_ecole", "f-admin").is_object());
        QVERIFY(!storedRow("info_ecole", "f-admin").contains("photo_1"));

        // Registration stays open; a verified account is changed by its owner only.
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-new"}, {"id", 1}, {"telephone", "+243840000004"}}).status, 200);
        const std::string newPhoto = kDorvel + "/utilisateur/u-new/photo";
        const httplib::MultipartFormDataItems portrait{{"utilisateur_uuid", "u-new", "", ""}, {"photo", "jpeg", "u-new.jpg", "image/jpeg"}};
        QCOMPARE(replyOf(client().Post(newPhoto, portrait)).status, 200);
        QVERIFY(!tokenOf("u-new", "+243840000004").empty());
        checkRefused(replyOf(client().Post(newPhoto, portrait)), 401);
        checkRefused(post(kDorvel + "/utilisateur", Json{{"uuid", "u-admin"}, {"id", 1}, {"telephone", "0999999999"}}), 401);
        checkRefused(post(kDorvel + "/utilisateur", Json{{"uuid", "u-admin"}, {"id", 1}, {"telephone", "0999999999"}}, m_outsider),
                     403);
        QVERIFY(storedRow("dorvel_utilisateur", "u-admin")["telephone"] == "+243810000001");
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-admin"}, {"id", 1}, {"nom", "Directrice"}, {"telephone", "+243810000001"}},
                      m_admin)
                     .status,
                 200);
        checkRefused(replyOf(client().Post(kDorvel + "/ecole/" + kEcole + "/photo",
                                           httplib::MultipartFormDataItems{{"photo", "x", "e.jpg", "image/jpeg"}})),
                     401);
    }

    // An assignment is the caller's own, and approved only by whoever may approve it.
    void assignmentsAreApprovedByTheSchoolsAdministrators()
    {
        const std::string second = registered("u-second", "+243850000005");
        // Asked approved, stored pending: the school stays closed.
        QCOMPARE(sendAssignment(assignment("aff-second", "u-second", "Administrateur", "2026-09-01"), second).status, 200);
        QVERIFY(storedRow("dorvel_affectation", "aff-second")["date_affectation"].is_null());
        QCOMPARE(post(kDorvel + "/sync/tables", Json{{"ecole_uuid", kEcole}, {"tables", Json::array()}}, second).status, 403);
        // Sent again with a date, still pending.
        QCOMPARE(sendAssignment(assignment("aff-second", "u-second", "Administrateur", "2026-09-03"), second).status, 200);
        QVERIFY(storedRow("dorvel_affectation", "aff-second")["date_affectation"].is_null());
        // An assignment in another user's name, or a takeover of another's.
        checkRefused(sendAssignment(assignment("aff-forged", "u-admin", "Parent", nullptr, kPaul), second), 403);
        QVERIFY(storedRow("dorvel_affectation", "aff-forged").is_null());
        checkRefused(sendAssignment(assignment("aff-admin", "u-second", "Administrateur", "2026-09-01"), second), 403);
        QVERIFY(storedRow("dorvel_affectation", "aff-admin")["utilisateur_uuid"] == "u-admin");
        // A parent may not approve; the administrator may.
        checkRefused(sendAssignment(assignment("aff-second", "u-second", "Administrateur", "2026-09-04"), m_parent), 403);
        QVERIFY(storedRow("dorvel_affectation", "aff-second")["date_affectation"].is_null());
        QCOMPARE(sendAssignment(assignment("aff-second", "u-second", "Enseignant", "2026-09-05"), second).status, 200);
        QCOMPARE(sendAssignment(assignment("aff-second", "u-second", "Enseignant", "2026-09-05"), m_admin).status, 200);
        QVERIFY(storedRow("dorvel_affectation", "aff-second")["date_affectation"] == "2026-09-05");
        const Json tables{{"ecole_uuid", kEcole}, {"tables", Json::array()}};
        QCOMPARE(post(kDorvel + "/sync/tables", tables, second).status, 200);
        // An approved teacher turning its grant into an administrator's is pending again.
        QCOMPARE(sendAssignment(assignment("aff-second", "u-second", "Administrateur", "2026-09-05"), second).status, 200);
        QVERIFY(storedRow("dorvel_affectation", "aff-second")["date_affectation"].is_null());
        QCOMPARE(post(kDorvel + "/sync/tables", tables, second).status, 403);
    }

    // A token only for the accepted code and the telephone registered with the uuid; a parent
    // pulls its own assignments.
    void verifyChecksTheTelephone()
    {
        // Another telephone, or another code, is no error: 200, "ok", and no token.
        for (const auto& [telephone, code] : {std::pair{"0999999999", "DORVEL1"}, std::pair{"+243810000001", "FAUX123"}}) {
            const Reply forged = post(kDorvel + "/utilisateur/verify",
                                      Json{{"uuid", "u-admin"}, {"telephone", telephone}, {"code_validation", code}});
            QCOMPARE(forged.status, 200);
            QCOMPARE(QString::fromStdString(forged.body.value("status", std::string())), QStringLiteral("ok"));
            QCOMPARE(QString::fromStdString(forged.body.value("message", std::string())), QStringLiteral("Code de validation incorrect."));
            QVERIFY(forged.body["data"]["verified"] == false);
            QVERIFY(!forged.body["data"].contains("token"));
        }
        QVERIFY(!tokenOf("u-admin", "+243810000001").empty());
        // An account whose row never came keeps the telephone it was first verified with.
        QVERIFY(!tokenOf("u-unregistered", "+243860000006").empty());
        QVERIFY(tokenOf("u-unregistered", "0999999999").empty());

        const Json family = pull(m_parent, {"dorvel_affectation"}, Json{{"eleve_uuid", kAnne}});
        QCOMPARE(uuidsOf(family["dorvel_affectation"]), std::set<std::string>{"aff-parent"});
        QVERIFY(uuidsOf(pull(m_admin, {"dorvel_affectation"})["dorvel_affectation"]).count("aff-admin"));
    }

    // The reads of a school's rows need a token; the pupil search answers a few matches.
    void readsNeedATokenAndTheSearchIsBounded()
    {
        const std::vector<std::pair<std::string, Json>> reads{
            {kDorvel + "/cout-frais/sync", Json{{"frais_uuid", Json::array({"frais-1"})}, {"sync", 0}}},
            {kApi + "/info-ecole/sync", Json{{"sync", 0}}},
            {kApi + "/statistiques-ecole/sync", Json{{"uuid", "f-admin"}, {"sync", 0}}},
        };
        for (const auto& [path, body] : reads)
            checkRefused(post(path, body), 401);
        const std::string search = kDorvel + "/eleve/search?ecole_uuid=" + kEcole + "&nom_eleve=";
        checkRefused(get(search + "mwamba"), 401);
        checkRefused(get(search + "e", m_outsider), 400);
        const Reply found = get(search + "mwamba", m_outsider);
        QCOMPARE(found.status, 200);
        QVERIFY(found.body["data"].size() <= 30);
        QVERIFY(found.body["data"].size() >= 10);
        for (const Json& eleve : found.body["data"]) {
            std::set<std::string> keys;
            for (const auto& [key, value] : eleve.items())
                keys.insert(key);
            QCOMPARE(keys, (std::set<std::string>{"uuid", "nom", "postnom", "prenom", "classe"}));
        }
        // Fee costs go to the members of the fee's school only.
        QVERIFY(post(kDorvel + "/cout-frais/sync", reads[0].second, m_outsider).body["data"].empty());
        QCOMPARE(uuidsOf(post(kDorvel + "/cout-frais/sync", reads[0].second, m_admin).body["data"]), std::set<std::string>{"cf-1"});
    }

    // Bulk writes take the protocol's tables only, from a role of the row's school that writes them.
    void bulkWritesFollowTheProtocolAndTheRoles()
    {
        checkRefused(bulk("zzz", Json::array({Json{{"uuid", "z-1"}, {"ecole_uuid", kEcole}}}), m_admin), 404);
        QCOMPARE(storedCount("dorvel_zzz"), 0);

        const Json payment = Json::array({Json{{"uuid", "pay-pirate"}, {"id", 9}, {"eleve_uuid", kAnne}, {"montant", 1.0}}});
        checkRefused(bulk("paiement", payment, m_outsider), 403);
        checkRefused(bulk("paiement", payment, m_parent), 403);
        QVERIFY(storedRow("dorvel_paiement", "pay-pirate").is_null());
        checkRefused(bulk("section-ecole", Json::array({Json{{"uuid", "se-1"}, {"id", -1}, {"sync", -1}}}), m_parent), 403);
        checkRefused(bulk("eleve", Json::array({Json{{"uuid", kPaul}, {"id", 2}, {"nom", "PIRATE"}}}), m_outsider), 403);
        QVERIFY(storedRow("dorvel_section_ecole", "se-1").is_object());
        QVERIFY(storedRow("dorvel_eleve", kPaul)["nom"] == "Kasa");

        // A parent writes to the school about its own child, and changes only what it wrote.
        const Json toSchool{{"uuid", "m-parent"}, {"niveau_uuid", kAnne}, {"objet", "Absence"}, {"point_retrancher", 0}};
        QCOMPARE(bulk("message", Json::array({toSchool}), m_parent).status, 200);
        QVERIFY(storedRow("dorvel_message", "m-parent").is_object());
        checkRefused(bulk("message", Json::array({Json{{"uuid", "m-paul"}, {"niveau_uuid", kPaul}, {"objet", "x"}}}), m_parent), 403);
        checkRefused(bulk("message", Json::array({Json{{"uuid", "m-admin"}, {"niveau_uuid", kAnne}, {"point_retrancher", 0}}}),
                          m_parent),
                     403);
        QVERIFY(storedRow("dorvel_message", "m-paul").is_null());
        QVERIFY(storedRow("dorvel_message", "m-admin")["point_retrancher"] == 2);
        // A send mixing the allowed and the refused keeps the refused rows out of the answer.
        const Reply mixed = bulk("message", Json::array({toSchool, Json{{"uuid", "m-paul"}, {"niveau_uuid", kPaul}}}), m_parent);
        QCOMPARE(mixed.status, 200);
        QCOMPARE(uuidsOf(mixed.body["data"]), std::set<std::string>{"m-parent"});
    }

    // A deep or an oversized body is refused, and a body still arriving blocks no one.
    void hostileBodiesNeitherEndNorBlockTheServer()
    {
        checkRefused(postText(kDorvel + "/ecole", std::string(100000, '[') + std::string(100000, ']'), m_admin), 400);
        QCOMPARE(get(kDorvel + "/get_reference_data").status, 200);

        auto rawRequest = [&](const std::string& headers) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                return -1;
            ::send(socket, headers.data(), headers.size(), 0);
            return socket;
        };
        auto announcing = [&](std::size_t length) {
            return "POST /demo/dorvel/ecole HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + m_admin
                + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n[";
        };
        // Larger than any body of the protocol: refused from its announced length.
        const int oversized = rawRequest(announcing(60u * 1024 * 1024));
        QVERIFY(oversized >= 0);
        char answer[64] = {};
        QVERIFY(::recv(oversized, answer, sizeof answer - 1, 0) > 0);
        QVERIFY(std::string(answer).rfind("HTTP/1.1 413", 0) == 0);
        ::close(oversized);
        // A body that has not finished arriving holds nothing: the others are answered meanwhile.
        const int slow = rawRequest(announcing(20u * 1024 * 1024));
        QVERIFY(slow >= 0);
        QCOMPARE(pull(m_admin, {"dorvel_eleve"})["dorvel_eleve"].size(), size_t(47));
        QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Saint-Éloi"}}, m_admin).status, 200);
        ::close(slow);
    }

    // A body holding an object far wider than any row is refused at once, with nothing stored:
    // parsed as it came, it held the request's thread for the square of its size. The marks of
    // a very large class are taken.
    void wideBodiesAreRefusedAtOnce()
    {
        QCOMPARE(bulk("type-evaluation", Json::array({Json{{"uuid", "te-large"}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin)
                     .status,
                 200);
        QCOMPARE(bulk("evaluation", Json::array({Json{{"uuid", "ev-large"}, {"id", 1}, {"type_evaluation_uuid", "te-large"}}}),
                      m_admin)
                     .status,
                 200);
        const std::string cote = R"({"uuid":"cote-large","id":1,"evaluation_uuid":"ev-large","cotes":{)";
        const std::vector<std::pair<std::string, std::string>> wide{
            {kDorvel + "/ecole", R"({"ecoles":[{"uuid":"ecole-large","id":2,)" + numberedMembers(85000).toStdString() + "}]}"},
            {kApi + "/cote/bulk", "[" + cote + numberedMembers(85000).toStdString() + "}}]"}};
        // How soon: bench/wide_answers.
        for (const auto& [path, body] : wide)
            checkRefused(postText(path, body, m_admin), 400);
        QVERIFY(storedRow("dorvel_ecole", "ecole-large").is_null());
        QVERIFY(storedRow("dorvel_cote", "cote-large").is_null());

        QCOMPARE(postText(kApi + "/cote/bulk", "[" + cote + numberedMembers(10000).toStdString() + "}}]", m_admin).status, 200);
        QCOMPARE(storedRow("dorvel_cote", "cote-large")["cotes"].size(), size_t(10000));

        // Marks kept as text, as the application sends them, are bounded alike: every device
        // that pulled them would refuse them.
        const auto marksAsText = [](const char* uuid, int members) {
            return Json::array({Json{{"uuid", uuid}, {"id", 2}, {"evaluation_uuid", "ev-large"},
                                     {"cotes", "{" + numberedMembers(members).toStdString() + "}"}}});
        };
        checkRefused(bulk("cote", marksAsText("cote-text-wide", 85000), m_admin), 403);
        QVERIFY(storedRow("dorvel_cote", "cote-text-wide").is_null());
        QCOMPARE(bulk("cote", marksAsText("cote-text", 10000), m_admin).status, 200);
        QVERIFY(storedRow("dorvel_cote", "cote-text")["cotes"].is_string());
    }

    // A column's JSON text is held to the body's depth bound, and an id or a stamp to the 64-bit
    // integers, when a row is written: a marks text nesting a pupil's value 150,000 levels deep
    // ended the server at the next family pull, and 2^64 was kept as a rounded double.
    void rowsAreHeldToTheBoundsOfTheirValues()
    {
        giveEvaluation("ev-deep");
        const auto marksNested = [](int levels) {
            return Json(Json{{kAnne, 12}}.dump().insert(1, "\"x\":" + nested(levels) + ",")).dump();
        };
        struct Case {
            const char* what;
            std::string route;
            std::string row;  // as sent, numbers past 64 bits being no JSON value of the test's
            int status;
        };
        const std::string cote = R"({"uuid":"cote-deep","evaluation_uuid":"ev-deep",)";
        const std::string ecole = R"({"uuid":"ecole-grands-nombres","nom":"Grands nombres",)";
        const std::vector<Case> cases{
            {"marks text at the body's depth", "cote", cote + R"("id":1,"cotes":)" + marksNested(31) + "}", 200},
            {"marks text one level deeper", "cote", cote + R"("id":1,"cotes":)" + marksNested(32) + "}", 403},
            {"marks text 150,000 levels deep", "cote", cote + R"("id":1,"cotes":)" + marksNested(150000) + "}", 403},
            {"another column's text too deep", "salle", R"({"uuid":"salle-deep","id":1,"ecole_uuid":"ecole-se","nom":)"
                                                            + Json(nested(33)).dump() + "}", 403},
            {"the largest id", "salle", R"({"uuid":"salle-grande","id":9223372036854775807,"ecole_uuid":"ecole-se"})", 200},
            {"an id past it", "salle", R"({"uuid":"salle-trop","id":9223372036854775808,"ecole_uuid":"ecole-se"})", 403},
            {"an id of 2^64", "salle", R"({"uuid":"salle-trop","id":18446744073709551616,"ecole_uuid":"ecole-se"})", 403},
            {"a stamp of 2^64", "salle", R"({"uuid":"salle-trop","id":1,"sync":18446744073709551616,"ecole_uuid":"ecole-se"})", 403},
            {"a school's id of 2^64", "/ecole", ecole + R"("id":18446744073709551616})", 403},
            {"a school's stamp past the integers", "/ecole", ecole + R"("id":1,"sync":1e30})", 403},
        };
        for (const Case& c : cases) {
            const bool school = c.route.front() == '/';
            const Reply reply = school ? postText(kDorvel + c.route, c.row, m_admin)
                                       : postText(kApi + "/" + c.route + "/bulk", "[" + c.row + "]", m_admin);
            QVERIFY2(reply.status == c.status, c.what);
            if (c.status == 200)
                continue;
            checkRefused(reply, c.status);
            const std::string uuid = Json::parse(c.row.substr(0, c.row.find(',')) + "}")["uuid"];
            const Json stored = storedRow(school ? "dorvel_ecole" : "dorvel_" + c.route, uuid);
            // The row taken at the bound is kept as it was, not replaced by the one refused.
            QVERIFY2(uuid == "cote-deep" ? stored["cotes"] == Json::parse(marksNested(31)) : stored.is_null(), c.what);
        }
        QCOMPARE(storedRow("dorvel_salle", "salle-grande")["id"].get<qint64>(), std::numeric_limits<qint64>::max());
    }

    // A marks row already on file from before the bound, nesting a pupil's value 150,000 levels
    // deep beside a good row, ends no pull after a restart: the family reads no mark from it.
    void aDeepMarksRowOnFileEndsNoPull()
    {
        giveEvaluation("ev-deep");
        QCOMPARE(bulk("cote", Json::array({Json{{"uuid", "cote-good"}, {"id", 1}, {"evaluation_uuid", "ev-deep"},
                                                {"cotes", Json{{kAnne, 15}, {kPaul, 9}}.dump()}}}),
                      m_admin)
                     .status,
                 200);
        stopServer();
        const std::string deep = "{\"" + kAnne + "\":" + nested(150000) + "}";
        writeRow("dorvel_cote", "cote-old-deep",
                 Json{{"uuid", "cote-old-deep"}, {"id", 2}, {"sync", 1}, {"evaluation_uuid", "ev-deep"}, {"cotes", deep}});
        const auto removeIt = qScopeGuard([&] {
            stopServer();
            eraseRow("dorvel_cote", "cote-old-deep");
            startServer(m_dataFile);
        });
        startServer(m_dataFile);
        const Json marks = pull(m_parent, {"dorvel_cote"}, Json{{"eleve_uuid", kAnne}})["dorvel_cote"];
        std::map<std::string, Json> byRow;
        for (const Json& row : marks)
            byRow[row.value("uuid", std::string())] = row.value("cotes", Json());
        QVERIFY((byRow["cote-good"] == Json{{kAnne, 15}}.dump()));
        QVERIFY(byRow["cote-old-deep"] == "{}");
        // The staff read the row as it was kept, a text the server does not read.
        bool whole = false;
        const Json kept = pull(m_admin, {"dorvel_cote"})["dorvel_cote"];
        for (const Json& row : kept)
            whole = whole || (row["uuid"] == "cote-old-deep" && row["cotes"] == deep);
        QVERIFY(whole);
        QCOMPARE(m_process.state(), QProcess::Running);
    }

    // A role the application pulls no table for (the pupil, the prefect, a droit the lists do not
    // hold) reads and writes nothing of the school but its own assignment; the other roles read
    // the tables of their lists, and the members and their telephones go to the managers only.
    void readsAndWritesFollowTheRolesTables()
    {
        struct Case {
            const char* role;
            int tables;
            std::set<std::string> payments;
            int members;
        };
        const std::vector<Case> cases{
            {"Élève", 403, {}, 403},
            {"Préfet", 403, {}, 403},
            {"Surveillant", 403, {}, 403},
            {"Enseignant", 200, {}, 403},
            {"Caissier", 200, {"pay-anne"}, 403},
            {"Promoteur", 200, {"pay-anne"}, 200},
        };
        int index = 0;
        for (const Case& c : cases) {
            const std::string user = "u-role-" + std::to_string(++index);
            const std::string token = approvedMember(user, "+24387000000" + std::to_string(index), c.role);
            QVERIFY2(!storedRow("dorvel_affectation", "aff-" + user)["date_affectation"].is_null(), c.role);
            const Reply tables = pullReply(token, {"dorvel_eleve", "dorvel_paiement", "dorvel_cote", "dorvel_affectation"});
            QCOMPARE(tables.status, c.tables);
            if (c.tables == 200)
                QCOMPARE(uuidsOf(tables.body["data"]["dorvel_paiement"]), c.payments);
            else
                checkRefused(tables, 403);
            QCOMPARE(get(kDorvel + "/affectation/ecole/sync?ecole_uuid=" + kEcole + "&sync=0", token).status, c.members);
            // Its own request is followed whatever the role.
            const Reply own = get(kDorvel + "/affectation?ecole_uuid=" + kEcole + "&utilisateur_uuid=" + user + "&sync=0", token);
            QCOMPARE(uuidsOf(own.body["data"]), std::set<std::string>{"aff-" + user});
            if (c.tables == 200)
                continue;
            checkRefused(bulk("eleve", Json::array({Json{{"uuid", kPaul}, {"id", 2}, {"nom", "PIRATE"}}}), token), 403);
            checkRefused(bulk("eleve-salle-annee", Json::array({Json{{"uuid", "esa-eleve-m0"}, {"id", -1}, {"sync", -1}}}), token),
                         403);
            checkRefused(bulk("message", Json::array({Json{{"uuid", "m-" + user}, {"niveau_uuid", kAnne}, {"point_retrancher", 5}}}),
                              token),
                         403);
            const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne, kEcole, "salle-1"})}};
            QVERIFY(post(kDorvel + "/message/sync", levels, token).body["data"].empty());
            QVERIFY(post(kDorvel + "/cout-frais/sync", Json{{"frais_uuid", Json::array({"frais-1"})}, {"sync", 0}}, token)
                        .body["data"]
                        .empty());
        }
        QVERIFY(storedRow("dorvel_eleve", kPaul)["nom"] == "Kasa");
        QVERIFY(storedRow("dorvel_eleve_salle_annee", "esa-eleve-m0").is_object());
        QVERIFY(storedRow("dorvel_message", "m-u-role-1").is_null());

        // A message to a room reaches the school's staff and families, not any bearer of a token.
        QCOMPARE(bulk("message", Json::array({Json{{"uuid", "m-salle"}, {"niveau_uuid", "salle-1"}, {"objet", "Sortie"}}}), m_admin)
                     .status,
                 200);
        const Json room{{"sync", 0}, {"niveau_uuid", Json::array({"salle-1"})}};
        QVERIFY(post(kDorvel + "/message/sync", room, m_outsider).body["data"].empty());
        QCOMPARE(uuidsOf(post(kDorvel + "/message/sync", room, m_parent).body["data"]), std::set<std::string>{"m-salle"});
    }

    // A parent's place in a school of one's own, naming a pupil of another school found through
    // the public searches, opens nothing of that pupil; a family's message gives no conduct points.
    void familyGrantsReachOnlyPupilsOfTheirSchool()
    {
        const std::string mallory = registered("u-mallory", "+243880000008");
        const std::string own = "ecole-mallory";
        QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", own}, {"id", 1}, {"nom", "École Mallory"}}, mallory).status, 200);
        QVERIFY(uuidsOf(get(kDorvel + "/ecole/search?query=saint-eloi", mallory).body["data"]).count(kEcole));
        const Reply pupils = get(kDorvel + "/eleve/search?ecole_uuid=" + kEcole + "&nom_eleve=ngoyi", mallory);
        QCOMPARE(uuidsOf(pupils.body["data"]), std::set<std::string>{kAnne});
        // Her school's creator approves her own grant.
        QCOMPARE(sendAssignment(ownSchoolAssignment("aff-mallory", "u-mallory", "Parent", own, kAnne), mallory).status, 200);
        QVERIFY(!storedRow("dorvel_affectation", "aff-mallory")["date_affectation"].is_null());

        const std::vector<std::string> childTables{"dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_paiement", "dorvel_reduction"};
        Json body{{"ecole_uuid", own}, {"eleve_uuid", kAnne}, {"tables", Json::array()}};
        for (const std::string& table : childTables)
            body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
        checkRefused(post(kDorvel + "/sync/tables", body, mallory), 403);
        const Json message{{"uuid", "m-mallory"}, {"niveau_uuid", kAnne}, {"objet", "Sortie"}, {"point_retrancher", 0}};
        checkRefused(bulk("message", Json::array({message}), mallory), 403);
        QVERIFY(storedRow("dorvel_message", "m-mallory").is_null());
        const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne})}};
        QVERIFY(post(kDorvel + "/message/sync", levels, mallory).body["data"].empty());

        // The child's own parent writes without points; the staff still give them.
        const Json praise{{"uuid", "m-parent-points"}, {"niveau_uuid", kAnne}, {"objet", "Bravo"}, {"point_retrancher", -10}};
        QCOMPARE(bulk("message", Json::array({praise}), m_parent).status, 200);
        QVERIFY(storedRow("dorvel_message", "m-parent-points")["point_retrancher"] == 0);
        const Json sanction{{"uuid", "m-admin-points"}, {"niveau_uuid", kAnne}, {"objet", "Retard"}, {"point_retrancher", 3}};
        QCOMPARE(bulk("message", Json::array({sanction}), m_admin).status, 200);
        QVERIFY(storedRow("dorvel_message", "m-admin-points")["point_retrancher"] == 3);
    }

    // A school the server holds, a sample one or a pushed one, is not taken by pushing its uuid:
    // the pusher becomes no creator and its administrator's place stays pending.
    void heldSchoolsCannotBeClaimed()
    {
        const std::string claimer = registered("u-claim", "+243890000009");
        const Reply found = get(kDorvel + "/ecole/search?query=mwanga", claimer);
        QCOMPARE(found.body["data"].size(), size_t(1));
        const std::string sample = found.body["data"][0]["uuid"].get<std::string>();
        for (const std::string& school : {sample, kEcole}) {
            checkRefused(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "Prise"}}, claimer), 403);
            checkRefused(replyOf(client().Post(kDorvel + "/ecole/" + school + "/photo", bearing(claimer),
                                               httplib::MultipartFormDataItems{{"photo", "x", "e.jpg", "image/jpeg"}})),
                         403);
            const std::string uuid = "aff-claim-" + school;
            QCOMPARE(sendAssignment(ownSchoolAssignment(uuid, "u-claim", "Administrateur", school), claimer).status, 200);
            QVERIFY(storedRow("dorvel_affectation", uuid)["date_affectation"].is_null());
            checkRefused(post(kDorvel + "/sync/tables", Json{{"ecole_uuid", school}, {"tables", Json::array()}}, claimer), 403);
        }
        QVERIFY(storedRow("dorvel_ecole", sample).is_null());
        QVERIFY(storedRow("_auteurs", "dorvel_ecole/" + sample).is_null());
        QVERIFY(get(kDorvel + "/ecole/search?query=mwanga", claimer).body["data"][0]["nom"] == "Institut Mwanga");
    }

    // A creator's own assignment that comes before its school is refused and nothing is kept, so
    // that its device sends it again; once the school has come it is stored approved.
    void ownAssignmentWaitsForItsSchool()
    {
        const std::string founder = registered("u-founder", "+243800000010");
        const std::string school = "ecole-founder";
        const Json own = ownSchoolAssignment("aff-founder", "u-founder", "Administrateur", school);
        checkRefused(sendAssignment(own, founder), 403);
        QVERIFY(storedRow("dorvel_affectation", "aff-founder").is_null());
        // The school's push lost to a restart: the next cycle sends both.
        restartServer();
        QVERIFY(storedRow("dorvel_affectation", "aff-founder").is_null());
        QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "École du fondateur"}}, founder).status, 200);
        QCOMPARE(sendAssignment(own, founder).status, 200);
        QVERIFY(storedRow("dorvel_affectation", "aff-founder")["date_affectation"] == "2026-09-01");
        const Json tables{{"ecole_uuid", school}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}};
        QCOMPARE(post(kDorvel + "/sync/tables", tables, founder).status, 200);
    }

    // Two letters at least, however they are written: accents alone are no letters.
    void thePupilSearchCountsLetters()
    {
        const std::string search = kDorvel + "/eleve/search?ecole_uuid=" + kEcole + "&nom_eleve=";
        const std::vector<std::pair<std::string, int>> queries{
            {"%CC%81%CC%81", 400}, // two combining acute accents
            {"a%CC%81", 400},      // "á" written as a letter and its accent
            {"%CC%81+%CC%88", 400},
            {"1%CC%81", 400},
            {"e%CC%81l", 200},     // "él", its accent apart
            {"%C3%89l", 200},      // "Él"
        };
        for (const auto& [query, status] : queries) {
            const Reply reply = get(search + query, m_outsider);
            QCOMPARE(reply.status, status);
            if (status == 400)
                checkRefused(reply, 400);
        }
    }

    // The routes open without a token take small bodies only, refused from their announced
    // length before they are read; the registration photo has a larger bound of its own.
    void openRoutesTakeSmallBodiesOnly()
    {
        constexpr std::size_t kMiB = 1024 * 1024;
        const std::vector<std::tuple<const char*, std::string, std::size_t>> announced{
            {"POST", kDorvel + "/utilisateur", 2 * kMiB},
            {"POST", kDorvel + "/utilisateur/verify", 2 * kMiB},
            {"POST", kDorvel + "/utilisateur/code_validation", 2 * kMiB},
            {"GET", kDorvel + "/get_reference_data", 2 * kMiB},
            {"POST", kDorvel + "/utilisateur/u-grand/photo", 17 * kMiB},
        };
        for (const auto& [method, path, length] : announced) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(m_port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QVERIFY(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
            // A server that waits for the body gives no answer within the wait.
            const timeval wait{5, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            const std::string headers = std::string(method) + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                + "Content-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n{\"uuid\":";
            ::send(socket, headers.data(), headers.size(), 0);
            char answer[64] = {};
            ::recv(socket, answer, sizeof answer - 1, 0);
            ::close(socket);
            QVERIFY2(std::string(answer).rfind("HTTP/1.1 413", 0) == 0, path.c_str());
        }
        // A body sent without a length is refused once it has come, before it is parsed.
        const std::string large = Json{{"uuid", "u-grand"}, {"id", 1}, {"nom", std::string(2 * kMiB, 'x')}}.dump();
        const Reply chunked = replyOf(client().Post(
            kDorvel + "/utilisateur",
            [&](size_t offset, httplib::DataSink& sink) {
                sink.write(large.data() + offset, std::min<size_t>(64 * 1024, large.size() - offset));
                if (offset + 64 * 1024 >= large.size())
                    sink.done();
                return true;
            },
            "application/json"));
        checkRefused(chunked, 413);
        QVERIFY(storedRow("dorvel_utilisateur", "u-grand").is_null());
        // A registration photo of a few mebibytes is taken.
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-grand"}, {"id", 1}, {"telephone", "+243870000007"}}).status, 200);
        const httplib::MultipartFormDataItems portrait{{"utilisateur_uuid", "u-grand", "", ""},
                                                      {"photo", std::string(3 * kMiB, 'j'), "u-grand.jpg", "image/jpeg"}};
        QCOMPARE(replyOf(client().Post(kDorvel + "/utilisateur/u-grand/photo", portrait)).status, 200);
    }

    // A pupil's photo pushed as the devices push it comes back to those who see the pupil:
    // through the school's photo list with its stamp, then its bytes, after a restart too.
    void pupilPhotosComeBack()
    {
        auto push = [&](const std::string& pupil, const std::string& bytes, const std::string& uuid) {
            httplib::MultipartFormDataItems form{{"sync", "0", "", ""}, {"eleve_uuid", pupil, "", ""}};
            if (!uuid.empty())
                form.push_back({"uuid", uuid, "", ""});
            form.push_back({"photo", bytes, pupil + ".jpg", "image/jpeg"});
            return replyOf(client().Post(kDorvel + "/eleve/" + pupil + "/photo", bearing(m_admin), form));
        };
        const Reply anne = push(kAnne, "JPEG Anne", std::string());
        QCOMPARE(anne.status, 200);
        QCOMPARE(push(kPaul, "JPEG Paul", std::string()).status, 200);
        // Sent again, as a device does once it holds the server's uuid: the same photo, new bytes.
        const Reply again = push(kAnne, "JPEG Anne, rentrée", anne.body["data"]["uuid"].get<std::string>());
        QCOMPARE(again.status, 200);
        const qint64 stamp = again.body["data"]["sync"].get<qint64>();
        const std::string list = kDorvel + "/ecole/" + kEcole + "/photos-eleves/sync?sync=";
        auto bytes = [&](const std::string& pupil, const std::string& token) {
            const httplib::Result result = client().Get(kDorvel + "/eleve/" + pupil + "/photo", bearing(token));
            return result ? std::make_pair(result->status, result->body) : std::make_pair(0, std::string());
        };
        for (int run = 0; run < 2; ++run) {
            const Json items = get(list + "0", m_admin).body["data"];
            QCOMPARE(items.size(), size_t(2));
            for (const Json& item : items) {
                std::set<std::string> keys;
                for (const auto& [key, value] : item.items())
                    keys.insert(key);
                QCOMPARE(keys, (std::set<std::string>{"uuid", "eleve_uuid", "action", "id", "sync"}));
                QVERIFY(item["action"] == "I");
                if (item["eleve_uuid"] == kAnne) {
                    QVERIFY(item["uuid"] == anne.body["data"]["uuid"]);
                    QCOMPARE(item["sync"].get<qint64>(), stamp);
                }
            }
            QVERIFY(get(list + std::to_string(stamp), m_admin).body["data"].empty());
            // A parent sees its own child's photo only; a user of no assignment there, none.
            const Json family = get(list + "0", m_parent).body["data"];
            QCOMPARE(family.size(), size_t(1));
            QVERIFY(family[0]["eleve_uuid"] == kAnne);
            checkRefused(get(list + "0", m_outsider), 403);
            QCOMPARE(bytes(kAnne, m_parent), std::make_pair(200, std::string("JPEG Anne, rentrée")));
            QCOMPARE(bytes(kPaul, m_admin), std::make_pair(200, std::string("JPEG Paul")));
            QCOMPARE(bytes(kPaul, m_parent).first, 403);
            QCOMPARE(bytes(kAnne, m_outsider).first, 403);
            QCOMPARE(bytes(kAnne, std::string()).first, 401);
            if (run == 0)
                restartServer();
        }
        // Lesson media stay an empty list: no device sends their files.
        QVERIFY(get(kDorvel + "/salle/salle-1/media?sync=0", m_admin).body["data"].empty());
    }

    // A sheet deleted through its bulk stays deleted after a restart, its statistics with it.
    void deletedSheetsOutliveARestart()
    {
        const std::string sheet = "f-supprimee";
        const Json zone{{"province", "Kwilu"}, {"sync", 0}};
        QCOMPARE(bulk("info-ecole", Json::array({Json{{"uuid", sheet}, {"id", 5}, {"utilisateur_uuid", "u-admin"}, {"province", "Kwilu"}}}),
                      m_admin)
                     .status,
                 200);
        for (const char* statistics : {"statistiques-ecole", "statistiques-ecole-personnel"})
            QCOMPARE(bulk(statistics, Json::array({Json{{"uuid", std::string(statistics) + "-1"}, {"id", 1}, {"info_ecole_uuid", sheet}}}),
                          m_admin)
                         .status,
                     200);
        QCOMPARE(post(kApi + "/info-ecole/sync", zone, m_admin).body["data"].size(), size_t(1));
        QCOMPARE(bulk("info-ecole", Json::array({Json{{"uuid", sheet}, {"id", -5}, {"sync", -7}}}), m_admin).status, 200);
        restartServer();
        // The installations that hold them are told to remove them, by uuid.
        QCOMPARE(actionsOf(post(kApi + "/info-ecole/sync", zone, m_admin).body["data"]), (Actions{{sheet, 'D'}}));
        for (const char* statistics : {"statistiques-ecole", "statistiques-ecole-personnel"})
            QCOMPARE(actionsOf(post(kApi + "/" + statistics + "/sync", Json{{"uuid", sheet}, {"sync", 0}}, m_admin).body["data"]),
                     (Actions{{std::string(statistics) + "-1", 'D'}}));
        QVERIFY(storedRow("info_ecole", sheet).is_null());
        QCOMPARE(storedCount("statistiques_ecole") + storedCount("statistiques_ecole_personnel"), 0);
    }

    // A row removed on one installation leaves the others at their next pull: every pull after
    // the removal gives those who read the row its last version under the removal's stamp, then
    // its deletion by id and that stamp (a message, removed by uuid, its deletion alone), after a
    // restart too; a pull beyond the removal gives nothing, and a row sent again is back.
    void removalsReachThePullsThatFollow()
    {
        const Json reason{{"uuid", "rr-retiree"}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Bourse"}};
        const Json reduction{{"uuid", "red-retiree"}, {"id", 4}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"},
                             {"raison_reduction_uuid", "rr-retiree"}, {"montant", 30.0}};
        const Json message{{"uuid", "m-retire"}, {"niveau_uuid", kAnne}, {"objet", "Sortie"}, {"id", 3}};
        QCOMPARE(bulk("raison-reduction", Json::array({reason}), m_admin).status, 200);
        QCOMPARE(bulk("reduction", Json::array({reduction}), m_admin).status, 200);
        QCOMPARE(bulk("message", Json::array({message}), m_admin).status, 200);
        const qint64 held = storedRow("dorvel_reduction", "red-retiree")["sync"].get<qint64>();
        const Reply removed = bulk("reduction", Json::array({Json{{"uuid", "red-retiree"}, {"id", -4}, {"sync", -held}}}), m_admin);
        QVERIFY(removed.body["data"] == Json::array({Json{{"uuid", "red-retiree"}, {"id", -4}, {"sync", -held}}}));
        QCOMPARE(bulk("message", Json::array({Json{{"uuid", "m-retire"}, {"id", -3}, {"sync", -1}}}), m_admin).status, 200);
        QVERIFY(storedRow("dorvel_reduction", "red-retiree").is_null());
        const Json since{{"table", "dorvel_reduction"}, {"sync", held - 1}};
        for (int run = 0; run < 2; ++run) {
            // The administrator's other installation and Anne's parent both held it.
            for (const std::string& token : {m_admin, m_parent}) {
                const Json rows = post(kDorvel + "/sync/tables",
                                       Json{{"ecole_uuid", kEcole}, {"tables", Json::array({since})}, {"eleve_uuid", kAnne}}, token)
                                      .body["data"]["dorvel_reduction"];
                QCOMPARE(rows.size(), size_t(2));
                const qint64 stamp = rows[1]["sync"].get<qint64>();
                QVERIFY(stamp > held);
                QVERIFY(rows[0]["action"] == "I");
                QVERIFY(rows[0]["uuid"] == "red-retiree");
                QVERIFY(rows[0]["montant"] == 30.0);
                QVERIFY(rows[0]["sync"] == stamp);
                QVERIFY(rows[1]["action"] == "D|4|" + std::to_string(stamp));
                const Json beyond{{"table", "dorvel_reduction"}, {"sync", stamp}};
                QVERIFY(post(kDorvel + "/sync/tables",
                             Json{{"ecole_uuid", kEcole}, {"tables", Json::array({beyond})}, {"eleve_uuid", kAnne}}, token)
                            .body["data"]["dorvel_reduction"]
                            .empty());
            }
            const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne})}};
            const Json messages = post(kDorvel + "/message/sync", levels, m_parent).body["data"];
            QVERIFY(actionsOf(messages).count({"m-retire", 'D'}));
            QVERIFY(!actionsOf(messages).count({"m-retire", 'I'}));
            if (run == 0)
                restartServer();
        }
        // Sent again, it is held as any row.
        QCOMPARE(bulk("reduction", Json::array({reduction}), m_admin).status, 200);
        QCOMPARE(actionsOf(pull(m_admin, {"dorvel_reduction"})["dorvel_reduction"]).count({"red-retiree", 'D'}), size_t(0));
        QCOMPARE(bulk("reduction", Json::array({Json{{"uuid", "red-retiree"}, {"id", -4}, {"sync", -1}}}), m_admin).status, 200);
    }

    // A place an administrator removed (its negative id sent) stays removed when its owner's
    // device sends it again as it still holds it, approved, before and after a restart, as a
    // revoked place stays revoked; and a founder whose place the school removed is no more its
    // creator: a new request of hers waits for an approval.
    void aRemovedGrantStaysRemoved()
    {
        const std::string member = approvedMember("u-retiree", "+24381500001", "Enseignant");
        const Json own = storedRow("dorvel_affectation", "aff-u-retiree");
        QVERIFY(!own["date_affectation"].is_null());
        auto removedFrom = [](Json row) {
            row["id"] = -1;
            row["sync"] = -1;
            return row;
        };
        auto sentAgain = [](Json row) {
            row["id"] = 1;
            row["sync"] = -1;
            return row;
        };
        QCOMPARE(sendAssignment(removedFrom(own), m_admin).status, 200);
        const std::string school = "ecole-retiree";
        const std::string founder = registered("u-fondatrice-retiree", "+24381500002");
        const Json founded = foundSchool(founder, "u-fondatrice-retiree", school, "École retirée", "aff-fondatrice-retiree");
        const std::string partner = registered("u-associee-retiree", "+24381500003");
        const Json partnerRow = ownSchoolAssignment("aff-associee-retiree", "u-associee-retiree", "Administrateur", school);
        QCOMPARE(sendAssignment(partnerRow, partner).status, 200);
        QCOMPARE(sendAssignment(partnerRow, founder).status, 200);
        QCOMPARE(sendAssignment(removedFrom(founded), partner).status, 200);
        Json fresh = founded;
        fresh["uuid"] = "aff-fondatrice-retiree-2";
        const Json tablesHere{{"ecole_uuid", kEcole}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}};
        const Json tablesThere{{"ecole_uuid", school}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}};
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(sendAssignment(sentAgain(own), member).status, 200);
            QCOMPARE(sendAssignment(sentAgain(founded), founder).status, 200);
            QCOMPARE(sendAssignment(fresh, founder).status, 200);
            QVERIFY(storedRow("dorvel_affectation", "aff-u-retiree")["id"].get<qint64>() < 0);
            QVERIFY(storedRow("dorvel_affectation", "aff-fondatrice-retiree")["id"].get<qint64>() < 0);
            QVERIFY(storedRow("dorvel_affectation", "aff-fondatrice-retiree-2")["date_affectation"].is_null());
            checkRefused(post(kDorvel + "/sync/tables", tablesHere, member), 403);
            checkRefused(post(kDorvel + "/sync/tables", tablesThere, founder), 403);
            // Both installations learn it as it is kept: with its negative id.
            for (const Reply& reply : {get(kDorvel + "/affectation?ecole_uuid=" + kEcole + "&utilisateur_uuid=u-retiree&sync=0", member),
                                       get(kDorvel + "/affectation/ecole/sync?ecole_uuid=" + kEcole + "&sync=0", m_admin)}) {
                const Json rows = reply.body["data"].contains("affectations") ? reply.body["data"]["affectations"] : reply.body["data"];
                const auto found = std::find_if(rows.begin(), rows.end(), [](const Json& row) { return row["uuid"] == "aff-u-retiree"; });
                QVERIFY(found != rows.end() && (*found)["id"].get<qint64>() < 0);
            }
            checkRefused(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "Reprise"}}, founder), 403);
            QCOMPARE(post(kDorvel + "/sync/tables", tablesThere, partner).status, 200);
            if (run == 0)
                restartServer();
        }
    }

    // Course settings of no room that an outsider stores under a reference link's uuid, once it
    // tied that uuid to a room of its own school, are that school's: they reach its pulls and no
    // other school's, before and after a restart.
    void courseSettingsOfNoRoomStayWithTheirLinksSchool()
    {
        const std::string outsider = registered("u-cours-dehors", "+24381600001");
        const std::string school = "ecole-cours-dehors";
        foundSchool(outsider, "u-cours-dehors", school, "École du dehors", "aff-cours-dehors");
        QCOMPARE(bulk("salle", Json::array({Json{{"uuid", "salle-dehors"}, {"id", 1}, {"ecole_uuid", school}}}), outsider).status, 200);
        const std::string link = get(kDorvel + "/get_reference_data").body["data"]["dorvel_cours_classe"][0]["uuid"].get<std::string>();
        QCOMPARE(bulk("cours-classe", Json::array({Json{{"uuid", link}, {"id", 1}, {"salle_uuid", "salle-dehors"}, {"coefficient", 9.0}}}),
                      outsider)
                     .status,
                 200);
        QCOMPARE(bulk("cours-salle-annee",
                      Json::array({Json{{"uuid", "csa-dehors"}, {"id", 1}, {"cours_classe_uuid", link}, {"nombre_heure_semaine", 99}}}),
                      outsider)
                     .status,
                 200);
        const std::vector<std::string> tables{"dorvel_cours_classe", "dorvel_cours_salle_annee"};
        for (int run = 0; run < 2; ++run) {
            const Json here = pull(m_admin, tables);
            QVERIFY(!uuidsOf(here["dorvel_cours_classe"]).count(link));
            QVERIFY(!uuidsOf(here["dorvel_cours_salle_annee"]).count("csa-dehors"));
            const Json there = pull(outsider, tables, Json{{"ecole_uuid", school}});
            QVERIFY(uuidsOf(there["dorvel_cours_classe"]).count(link));
            QVERIFY(uuidsOf(there["dorvel_cours_salle_annee"]).count("csa-dehors"));
            if (run == 0)
                restartServer();
        }
    }

    // One who administers two schools moves no row from one to the other: not a room, a fee, a
    // payment to the other school's fee (its pupil enrolled in both), nor a removed section sent
    // again in the other school. Each stays where it was, in the file and in both schools'
    // pulls, before and after a restart.
    void aRowStaysInItsSchoolForWhoWritesInBoth()
    {
        const TwoSchools two = administratorOfTwoSchools("deplace", "+24381560001");
        const std::vector<std::pair<const char*, Json>> rows{
            {"salle", Json{{"uuid", "salle-deplace"}, {"id", 1}, {"ecole_uuid", two.first}, {"classe_uuid", "c"}, {"num_salle", "A"}}},
            {"frais", Json{{"uuid", "frais-deplace-a"}, {"id", 1}, {"ecole_uuid", two.first}}},
            {"frais", Json{{"uuid", "frais-deplace-b"}, {"id", 1}, {"ecole_uuid", two.second}}},
            {"paiement", Json{{"uuid", "pay-deplace"}, {"id", 1}, {"eleve_uuid", two.pupil}, {"frais_uuid", "frais-deplace-a"},
                              {"montant", 10.0}}},
            {"section-ecole", Json{{"uuid", "se-deplace"}, {"id", 1}, {"ecole_uuid", two.first}}},
            {"section-ecole", Json{{"uuid", "se-deplace"}, {"id", -1}, {"sync", -1}}},
        };
        for (const auto& [resource, row] : rows)
            QVERIFY2(bulk(resource, Json::array({row}), two.token).status == 200, row.dump().c_str());
        const std::vector<Attack> moves{
            {"moves a room", "salle",
             Json{{"uuid", "salle-deplace"}, {"id", 1}, {"ecole_uuid", two.second}, {"classe_uuid", "c"}, {"num_salle", "A"}}},
            {"moves a fee", "frais", Json{{"uuid", "frais-deplace-a"}, {"id", 1}, {"ecole_uuid", two.second}}},
            {"moves a payment to the other school's fee", "paiement",
             Json{{"uuid", "pay-deplace"}, {"id", 1}, {"eleve_uuid", two.pupil}, {"frais_uuid", "frais-deplace-b"}, {"montant", 10.0}}},
            {"sends a removed section again in the other school", "section-ecole",
             Json{{"uuid", "se-deplace"}, {"id", 1}, {"ecole_uuid", two.second}}},
        };
        const std::vector<std::string> tables{"dorvel_salle", "dorvel_frais", "dorvel_paiement", "dorvel_section_ecole"};
        auto pulled = [&](const std::string& school) {
            Actions actions;
            const Json pulledRows = pull(two.token, tables, Json{{"ecole_uuid", school}});
            for (const auto& [table, rowsOfTable] : pulledRows.items())
                actions.merge(actionsOf(rowsOfTable));
            return actions;
        };
        for (int run = 0; run < 2; ++run) {
            for (const Attack& move : moves) {
                const std::string table = tableOf(move.resource);
                const Json before = storedRow(table, move.row["uuid"].get<std::string>());
                const Reply reply = bulk(move.resource.c_str(), Json::array({move.row}), two.token);
                QVERIFY2(reply.status == 403, move.what);
                QCOMPARE(QString::fromStdString(reply.body.value("message", std::string())),
                         QStringLiteral("Modification refusée : une ligne ne change pas d’école, même supprimée."));
                QVERIFY2(storedRow(table, move.row["uuid"].get<std::string>()) == before, move.what);
            }
            const Actions first = pulled(two.first);
            const Actions second = pulled(two.second);
            for (const char* uuid : {"salle-deplace", "frais-deplace-a", "pay-deplace"}) {
                QVERIFY2(first.count({uuid, 'I'}), uuid);
                QVERIFY2(!second.count({uuid, 'I'}), uuid);
            }
            QVERIFY(first.count({"se-deplace", 'D'}));
            QVERIFY(!second.count({"se-deplace", 'I'}) && !second.count({"se-deplace", 'D'}));
            if (run == 0)
                restartServer();
        }
    }

    // A row whose parents lead to two schools is its first parent's: a reduction of one school's
    // fee for a reason of the other, course settings of one school's room on a course link of the
    // other's. Written by one who administers both, each reaches the pulls of its fee's or its
    // room's school only, before and after a restart.
    void aRowOfTwoSchoolsIsItsFirstParentsAlone()
    {
        const TwoSchools two = administratorOfTwoSchools("deux-parents", "+24381560002");
        const std::vector<std::pair<const char*, Json>> rows{
            {"frais", Json{{"uuid", "frais-deux-parents"}, {"id", 1}, {"ecole_uuid", two.first}}},
            {"raison-reduction", Json{{"uuid", "rr-deux-parents"}, {"id", 1}, {"ecole_uuid", two.second}, {"nom", "Orphelin"}}},
            {"reduction", Json{{"uuid", "red-deux-parents"}, {"id", 1}, {"eleve_uuid", two.pupil}, {"frais_uuid", "frais-deux-parents"},
                               {"raison_reduction_uuid", "rr-deux-parents"}, {"montant", 5.0}}},
            {"salle", Json{{"uuid", "salle-deux-parents-a"}, {"id", 1}, {"ecole_uuid", two.first}, {"classe_uuid", "c"}}},
            {"salle", Json{{"uuid", "salle-deux-parents-b"}, {"id", 1}, {"ecole_uuid", two.second}, {"classe_uuid", "c"}}},
            {"cours-classe", Json{{"uuid", "cc-deux-parents"}, {"id", 1}, {"salle_uuid", "salle-deux-parents-b"}, {"coefficient", 2.0}}},
            {"cours-salle-annee", Json{{"uuid", "csa-deux-parents"}, {"id", 1}, {"salle_uuid", "salle-deux-parents-a"},
                                       {"cours_classe_uuid", "cc-deux-parents"}, {"nombre_heure_semaine", 4}}},
        };
        for (const auto& [resource, row] : rows)
            QVERIFY2(bulk(resource, Json::array({row}), two.token).status == 200, row.dump().c_str());
        const std::vector<std::string> tables{"dorvel_reduction", "dorvel_cours_salle_annee"};
        for (int run = 0; run < 2; ++run) {
            const Json first = pull(two.token, tables, Json{{"ecole_uuid", two.first}});
            QVERIFY(first.is_object());
            QVERIFY(uuidsOf(first["dorvel_reduction"]).count("red-deux-parents"));
            QVERIFY(uuidsOf(first["dorvel_cours_salle_annee"]).count("csa-deux-parents"));
            const Json second = pull(two.token, tables, Json{{"ecole_uuid", two.second}});
            QVERIFY(second.is_object());
            QVERIFY(!uuidsOf(second["dorvel_reduction"]).count("red-deux-parents"));
            QVERIFY(!uuidsOf(second["dorvel_cours_salle_annee"]).count("csa-deux-parents"));
            if (run == 0)
                restartServer();
        }
    }

    // A member put out of the school who runs a school of their own cannot take back the uuid of
    // a row the school removed, as a row of their own school: not an evaluation removed with its
    // marks, a fee removed with its costs, payments and reductions, nor an evaluation type whose
    // evaluations and marks stay. Their pulls hold nothing of the school's rows, not even those
    // the school typed after they left; the school's own pulls answer every removal, the rows
    // removed with their parent too, and the rows it still holds, before and after a restart.
    void aRemovedRowsUuidStaysWithItsSchool()
    {
        struct Row {
            std::string resource;
            Json row;
        };
        struct Case {
            const char* what;
            const char* role;
            // The school's rows in the order they are sent; those removed, in the order they are
            // removed; those typed on another of its installations once the member left.
            std::vector<Row> rows;
            std::vector<Row> removed;
            std::vector<Row> late;
            // The member's own rows, the one that takes the removed uuid last.
            std::vector<Row> own;
        };
        auto row = [](const char* resource, Json columns) { return Row{resource, std::move(columns)}; };
        // A school of its own, so that the rows left behind reach no other test's pulls.
        const std::string school = "ecole-reprise";
        const std::string admin = registered("u-admin-reprise", "+24381700100");
        foundSchool(admin, "u-admin-reprise", school, "École de la reprise", "aff-admin-reprise");
        const std::string pupil = "eleve-reprise";
        QCOMPARE(bulk("eleve", Json::array({Json{{"uuid", pupil}, {"id", 1}, {"nom", "Reprise"}}}), admin).status, 200);
        QCOMPARE(bulk("eleve-salle-annee",
                      Json::array({Json{{"uuid", "esa-reprise"}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", pupil}, {"classe_uuid", "c"}}}),
                      admin)
                     .status,
                 200);
        const std::string anneMark = Json{{pupil, 12.0}}.dump();
        const std::string lateMark = Json{{pupil, 17.0}}.dump();
        const Row type1 = row("type-evaluation", {{"uuid", "te-reprise-1"}, {"id", 1}, {"ecole_uuid", school}});
        const Row evaluation1 = row("evaluation", {{"uuid", "ev-reprise-1"}, {"id", 1}, {"type_evaluation_uuid", "te-reprise-1"}});
        const Row marks1 = row("cote", {{"uuid", "cote-reprise-1"}, {"id", 1}, {"evaluation_uuid", "ev-reprise-1"}, {"cotes", anneMark}});
        const Row fee2 = row("frais", {{"uuid", "frais-reprise-2"}, {"id", 1}, {"ecole_uuid", school}});
        const Row cost2 = row("cout-frais", {{"uuid", "cf-reprise-2"}, {"id", 1}, {"frais_uuid", "frais-reprise-2"}, {"cout", 80}});
        const Row payment2 = row("paiement", {{"uuid", "pay-reprise-2"}, {"id", 1}, {"eleve_uuid", pupil},
                                              {"frais_uuid", "frais-reprise-2"}, {"montant", 30.0}});
        const Row reduction2 = row("reduction", {{"uuid", "red-reprise-2"}, {"id", 1}, {"eleve_uuid", pupil},
                                                 {"frais_uuid", "frais-reprise-2"}, {"montant", 10.0}});
        const Row type3 = row("type-evaluation", {{"uuid", "te-reprise-3"}, {"id", 1}, {"ecole_uuid", school}});
        const Row evaluation3 = row("evaluation", {{"uuid", "ev-reprise-3"}, {"id", 1}, {"type_evaluation_uuid", "te-reprise-3"}});
        const Row marks3 = row("cote", {{"uuid", "cote-reprise-3"}, {"id", 1}, {"evaluation_uuid", "ev-reprise-3"}, {"cotes", anneMark}});
        const std::vector<Case> cases{
            {"an evaluation removed with its marks", "Enseignant", {type1, evaluation1, marks1}, {marks1, evaluation1},
             {row("cote", {{"uuid", "cote-reprise-1-apres"}, {"id", 2}, {"evaluation_uuid", "ev-reprise-1"}, {"cotes", lateMark}})},
             {row("type-evaluation", {{"uuid", "te-reprise-1-own"}, {"id", 1}, {"ecole_uuid", "ecole-reprise-1"}}),
              row("evaluation", {{"uuid", "ev-reprise-1"}, {"id", 1}, {"type_evaluation_uuid", "te-reprise-1-own"}})}},
            {"a fee removed with its costs, payments and reductions", "Caissier", {fee2, cost2, payment2, reduction2},
             {fee2, cost2, payment2, reduction2},
             {row("paiement", {{"uuid", "pay-reprise-2-apres"}, {"id", 2}, {"eleve_uuid", pupil}, {"frais_uuid", "frais-reprise-2"},
                               {"montant", 5.0}})},
             {row("frais", {{"uuid", "frais-reprise-2"}, {"id", 1}, {"ecole_uuid", "ecole-reprise-2"}})}},
            {"an evaluation type whose evaluations and marks stay", "Enseignant", {type3, evaluation3, marks3}, {type3},
             {row("cote", {{"uuid", "cote-reprise-3-apres"}, {"id", 2}, {"evaluation_uuid", "ev-reprise-3"}, {"cotes", lateMark}})},
             {row("type-evaluation", {{"uuid", "te-reprise-3"}, {"id", 1}, {"ecole_uuid", "ecole-reprise-3"}})}},
        };
        // The rows of these resources a school's pull answers, costs through their own request.
        auto pulledActions = [&](const std::string& token, const std::string& school, const std::vector<Row>& rows) {
            std::vector<std::string> tables;
            std::vector<std::string> fees;
            for (const Row& sent : rows) {
                if (sent.resource == "cout-frais")
                    fees.push_back(sent.row["frais_uuid"].get<std::string>());
                else if (std::find(tables.begin(), tables.end(), tableOf(sent.resource)) == tables.end())
                    tables.push_back(tableOf(sent.resource));
            }
            Actions actions;
            const Json pulled = pull(token, tables, Json{{"ecole_uuid", school}});
            for (const auto& [table, rowsOfTable] : pulled.items())
                actions.merge(actionsOf(rowsOfTable));
            if (!fees.empty())
                actions.merge(actionsOf(post(kDorvel + "/cout-frais/sync", Json{{"sync", 0}, {"frais_uuid", fees}}, token).body["data"]));
            return actions;
        };
        auto sendAll = [&](const std::vector<Row>& rows, const std::string& token) {
            for (const Row& sent : rows)
                QVERIFY2(bulk(sent.resource.c_str(), Json::array({sent.row}), token).status == 200, sent.row.dump().c_str());
        };
        struct Member {
            const Case* taking;
            std::string token;
            std::string school;
        };
        std::vector<Member> members;
        int index = 0;
        for (const Case& c : cases) {
            const auto [token, own] = memberRunningASchool("reprise", ++index, "+24381700000", c.role, school, admin);
            const std::string user = "u-reprise-" + std::to_string(index);
            sendAll(c.rows, admin);
            std::vector<Row> deletions;
            for (Row removal : c.removed) {
                removal.row = Json{{"uuid", removal.row["uuid"]}, {"id", -1}, {"sync", -1}};
                deletions.push_back(std::move(removal));
            }
            sendAll(deletions, admin);
            QCOMPARE(sendAssignment(revoked(storedRow("dorvel_affectation", "aff-" + user)), admin).status, 200);
            sendAll(c.late, admin);
            sendAll({c.own.begin(), c.own.end() - 1}, token);
            members.push_back({&c, token, own});
        }
        for (int run = 0; run < 2; ++run) {
            for (const Member& member : members) {
                const Case& c = *member.taking;
                refusesEach({{c.what, c.own.back().resource, c.own.back().row}}, member.token);
                std::vector<Row> ofTheSchool = c.rows;
                ofTheSchool.insert(ofTheSchool.end(), c.late.begin(), c.late.end());
                Actions theirs;
                for (const Row& sent : ofTheSchool)
                    theirs.insert({sent.row["uuid"].get<std::string>(), 'I'});
                Actions seen = pulledActions(member.token, member.school, ofTheSchool);
                std::set<std::string> leaked;
                for (const auto& [uuid, action] : seen)
                    if (theirs.count({uuid, 'I'}))
                        leaked.insert(uuid);
                QVERIFY2(leaked.empty(), c.what);
                // The school reads its removals and the rows it still holds.
                seen = pulledActions(admin, school, ofTheSchool);
                for (const Row& removal : c.removed)
                    QVERIFY2(seen.count({removal.row["uuid"].get<std::string>(), 'D'}), (std::string(c.what) + ": " + removal.row.dump()).c_str());
                for (const Row& held : c.late)
                    QVERIFY2(seen.count({held.row["uuid"].get<std::string>(), 'I'}), c.what);
            }
            if (run == 0)
                restartServer();
        }
    }

    // A removed row is taken again only by one who may change it in its school, as it last was:
    // not a conduct message by the parent it was about, a room or a section by another school's
    // administrator, a statistics sheet by another user. The school keeps hearing of the removal,
    // and its own writers take the uuid back.
    void aRemovedRowIsTakenOnlyByWhoMayChangeIt()
    {
        const std::string other = registered("u-autre-ecole", "+24381800001");
        foundSchool(other, "u-autre-ecole", "ecole-autre", "École d’à côté", "aff-autre-ecole");
        struct Case {
            const char* what;
            std::string resource;
            Json row;
            std::string taker;
            Json taken;
        };
        const std::vector<Case> cases{
            {"a conduct message by the parent", "message",
             Json{{"uuid", "m-conduite"}, {"id", 1}, {"niveau_uuid", kAnne}, {"objet", "Conduite"}, {"point_retrancher", 3}}, m_parent,
             Json{{"uuid", "m-conduite"}, {"id", 1}, {"niveau_uuid", kAnne}, {"objet", "Texte du parent"}}},
            {"a room by another school's administrator", "salle", Json{{"uuid", "salle-prise"}, {"id", 1}, {"ecole_uuid", kEcole}},
             other, Json{{"uuid", "salle-prise"}, {"id", 1}, {"ecole_uuid", "ecole-autre"}}},
            {"a section by another school's administrator", "section-ecole",
             Json{{"uuid", "se-prise"}, {"id", 1}, {"ecole_uuid", kEcole}}, other,
             Json{{"uuid", "se-prise"}, {"id", 1}, {"ecole_uuid", "ecole-autre"}}},
            {"a statistics sheet by another user", "info-ecole",
             Json{{"uuid", "f-prise"}, {"id", 1}, {"utilisateur_uuid", "u-admin"}, {"province", "Kwango"}}, m_outsider,
             Json{{"uuid", "f-prise"}, {"id", 1}, {"utilisateur_uuid", "u-out"}, {"province", "Kwango"}}},
        };
        // The rows of that uuid the school's next pull answers.
        auto pulledByTheSchool = [&](const Case& c) {
            Json rows;
            if (c.resource == "message")
                rows = post(kDorvel + "/message/sync", Json{{"sync", 0}, {"niveau_uuid", Json::array({kAnne})}}, m_admin).body["data"];
            else if (c.resource == "info-ecole")
                rows = post(kApi + "/info-ecole/sync", Json{{"province", "Kwango"}, {"sync", 0}}, m_admin).body["data"];
            else
                rows = pull(m_admin, {tableOf(c.resource)})[tableOf(c.resource)];
            Json ofUuid = Json::array();
            for (const Json& pulled : rows)
                if (pulled["uuid"] == c.row["uuid"])
                    ofUuid.push_back(pulled);
            return ofUuid;
        };
        for (const Case& c : cases) {
            QVERIFY2(bulk(c.resource.c_str(), Json::array({c.row}), m_admin).status == 200, c.what);
            QVERIFY2(bulk(c.resource.c_str(), Json::array({Json{{"uuid", c.row["uuid"]}, {"id", -1}, {"sync", -1}}}), m_admin).status == 200,
                     c.what);
        }
        for (int run = 0; run < 2; ++run) {
            for (const Case& c : cases) {
                QVERIFY2(bulk(c.resource.c_str(), Json::array({c.taken}), c.taker).status == 403, c.what);
                QVERIFY2(storedRow(tableOf(c.resource), c.row["uuid"].get<std::string>()).is_null(), c.what);
                const Json pulled = pulledByTheSchool(c);
                QVERIFY2(actionsOf(pulled).count({c.row["uuid"].get<std::string>(), 'D'}), c.what);
                for (const Json& version : pulled)
                    for (const auto& [column, value] : c.taken.items())
                        QVERIFY2(c.row.value(column, Json()) == value || version.value(column, Json()) != value, c.what);
            }
            if (run == 0)
                restartServer();
        }
        for (const Case& c : cases) {
            QVERIFY2(bulk(c.resource.c_str(), Json::array({c.row}), m_admin).status == 200, c.what);
            QVERIFY2(!actionsOf(pulledByTheSchool(c)).count({c.row["uuid"].get<std::string>(), 'D'}), c.what);
        }
    }

    // The removal of a pupil's only enrolment in the school, and of the pupil, reach the
    // school's other installations, before and after a restart.
    void aPupilsOnlyEnrolmentLeavesItsSchoolsInstallations()
    {
        const std::string school = "ecole-seul";
        const std::string admin = registered("u-admin-seul", "+24381700200");
        foundSchool(admin, "u-admin-seul", school, "École d’un seul", "aff-admin-seul");
        const Json pupil{{"uuid", "eleve-seul"}, {"id", 90}, {"nom", "Seul"}, {"prenom", "Jean"}};
        const Json enrolment{{"uuid", "esa-seul"}, {"id", 90}, {"ecole_uuid", school}, {"eleve_uuid", "eleve-seul"}, {"classe_uuid", "c"}};
        QCOMPARE(bulk("eleve", Json::array({pupil}), admin).status, 200);
        QCOMPARE(bulk("eleve-salle-annee", Json::array({enrolment}), admin).status, 200);
        QCOMPARE(bulk("eleve-salle-annee", Json::array({Json{{"uuid", "esa-seul"}, {"id", -90}, {"sync", -1}}}), admin).status, 200);
        QCOMPARE(bulk("eleve", Json::array({Json{{"uuid", "eleve-seul"}, {"id", -90}, {"sync", -1}}}), admin).status, 200);
        for (int run = 0; run < 2; ++run) {
            const Json pulled = pull(admin, {"dorvel_eleve", "dorvel_eleve_salle_annee"}, Json{{"ecole_uuid", school}});
            QVERIFY(actionsOf(pulled["dorvel_eleve_salle_annee"]).count({"esa-seul", 'D'}));
            QVERIFY(actionsOf(pulled["dorvel_eleve"]).count({"eleve-seul", 'D'}));
            if (run == 0)
                restartServer();
        }
    }

    // Refusing a request (sent back with a negative id) revokes nothing; removing an approved
    // grant is a revocation.
    void onlyAGrantIsRevoked()
    {
        const std::vector<std::pair<const char*, bool>> cases{{"a request refused", false}, {"an approved grant removed", true}};
        int index = 0;
        for (const auto& [what, approved] : cases) {
            const std::string user = "u-demande-" + std::to_string(++index);
            const std::string token = registered(user, "+24381900000" + std::to_string(index));
            Json row = assignment("aff-" + user, user, "Enseignant", nullptr);
            QCOMPARE(sendAssignment(row, token).status, 200);
            if (approved) {
                row["date_affectation"] = "2026-09-10";
                QCOMPARE(sendAssignment(row, m_admin).status, 200);
            }
            row["id"] = -1;
            QCOMPARE(sendAssignment(row, m_admin).status, 200);
            QVERIFY2(storedRow("dorvel_affectation", "aff-" + user)["id"] == -1, what);
            QVERIFY2(storedRow("_revocations", user + "/" + kEcole).is_object() == approved, what);
        }
    }

    // A row whose id is the smallest integer, whose opposite no 64-bit integer holds, is refused,
    // as a row to store and as a deletion.
    void theSmallestIdIsRefused()
    {
        const qint64 smallest = std::numeric_limits<qint64>::min();
        refusesEach({{"stores a room under the smallest id", "salle",
                      Json{{"uuid", "salle-plus-petite"}, {"id", smallest}, {"sync", 0}, {"ecole_uuid", kEcole}}},
                     {"deletes a room under the smallest id", "salle", Json{{"uuid", "salle-1"}, {"id", smallest}, {"sync", -1}}}},
                    m_admin);
    }

    // A row stored, removed and stored again in one send ends as it was last sent, and a row
    // stored then removed ends removed, in the file and after a restart.
    void aRowChangedTwiceInOneSendEndsAsLastSent()
    {
        const Json rows = Json::array({Json{{"uuid", "salle-deux-fois"}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Avant"}},
                                       Json{{"uuid", "salle-deux-fois"}, {"id", -1}, {"sync", -1}},
                                       Json{{"uuid", "salle-deux-fois"}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Après"}},
                                       Json{{"uuid", "salle-passee"}, {"id", 2}, {"ecole_uuid", kEcole}},
                                       Json{{"uuid", "salle-passee"}, {"id", -2}, {"sync", -1}}});
        QCOMPARE(bulk("salle", rows, m_admin).status, 200);
        for (int run = 0; run < 2; ++run) {
            QVERIFY(storedRow("dorvel_salle", "salle-deux-fois")["nom"] == "Après");
            QVERIFY(storedRow("dorvel_salle", "salle-passee").is_null());
            const Json pulled = pull(m_admin, {"dorvel_salle"})["dorvel_salle"];
            QVERIFY(!actionsOf(pulled).count({"salle-deux-fois", 'D'}));
            QVERIFY(actionsOf(pulled).count({"salle-passee", 'D'}));
            if (run == 0)
                restartServer();
        }
    }

    void aWriteTheDiskRefusesIsSaidAndNotServed_data()
    {
        QTest::addColumn<bool>("realFileSystem");
        QTest::addColumn<QString>("said");
        QTest::newRow("full file system")
            << true << QStringLiteral("Espace disque insuffisant sur le serveur : l’envoi n’a pas été enregistré, réessayez plus tard.");
        // A write past the file-size limit is an I/O error to SQLite, not a full disk.
        QTest::newRow("file size limit")
            << false << QStringLiteral("Le serveur n’a pas pu écrire ses données : l’envoi n’a pas été enregistré, réessayez plus tard.");
    }

    // A bulk the disk refuses is answered with why, and what is served stays what the file holds,
    // before and after a restart; once there is room the same send is taken.
    void aWriteTheDiskRefusesIsSaidAndNotServed()
    {
        QFETCH(bool, realFileSystem);
        QFETCH(QString, said);
        const QString folder = m_folder.filePath(realFileSystem ? QStringLiteral("petit") : QStringLiteral("limite"));
        std::unique_ptr<SmallFileSystem> small;
        if (realFileSystem) {
            small = std::make_unique<SmallFileSystem>(folder, 8 * 1024 * 1024);
            if (!small->isMounted())
                QSKIP(qPrintable(small->whyNotMounted()));
        }
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/dev_server.db");
        const QString fixtureFile = m_dataFile;
        stopServer();
        const auto backToTheFixture = qScopeGuard([&] {
            stopServer();
            startServer(fixtureFile);
        });
        startServer(file);
        const std::string admin = registered("u-admin", "+243810000001");
        QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Saint-Éloi"}}, admin).status, 200);
        QCOMPARE(sendAssignment(assignment("aff-admin", "u-admin", "Administrateur", "2026-09-01"), admin).status, 200);
        const Reply first = bulk("salle", Json::array({Json{{"uuid", "salle-1"}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Première"}}}), admin);
        QCOMPARE(first.status, 200);
        const qint64 stamp = first.body["data"][0]["sync"].get<qint64>();

        if (realFileSystem) {
            small->fill();
        } else {
            // The server is started again with no room left to grow its files. Stopped, it folded
            // its journal back into the file: started again, it may make the journal's index
            // (32 KiB) and a journal as large, which the send below outgrows.
            stopServer();
            const FileSizeLimit limit(rlim_t(std::max({QFileInfo(file).size(), QFileInfo(file + QStringLiteral("-wal")).size(),
                                                       qint64(kJournalIndexBytes)})));
            startServer(file);
        }
        const Json sent = Json::array({Json{{"uuid", "salle-1"}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Changée"},
                                            {"description", std::string(2 * kJournalIndexBytes, 'x')}},
                                       Json{{"uuid", "salle-2"}, {"id", 2}, {"ecole_uuid", kEcole}, {"nom", "Deuxième"}}});
        const Reply refusedWrite = bulk("salle", sent, admin);
        checkRefused(refusedWrite, 500);
        QCOMPARE(QString::fromStdString(refusedWrite.body["message"].get<std::string>()), said);
        auto checkServedAsOnFile = [&] {
            const Json rooms = pull(admin, {"dorvel_salle"})["dorvel_salle"];
            QCOMPARE(uuidsOf(rooms), std::set<std::string>{"salle-1"});
            QVERIFY(rooms[0]["nom"] == "Première");
            QCOMPARE(rooms[0]["sync"].get<qint64>(), stamp);
        };
        checkServedAsOnFile();
        if (realFileSystem)
            small->makeRoom();
        restartServer();
        checkServedAsOnFile();
        // The stamps the refused send was given are given again.
        const Reply taken = bulk("salle", sent, admin);
        QCOMPARE(taken.status, 200);
        QCOMPARE(taken.body["data"][0]["sync"].get<qint64>(), stamp + 1);
        QVERIFY(storedRow("dorvel_salle", "salle-1")["nom"] == "Changée");
        QVERIFY(storedRow("dorvel_salle", "salle-2").is_object());
    }

    // A teacher of the school who administers a school of her own cannot take its pupils across:
    // no enrolment of its pupils, no payment, message, identity or photo of them from her school,
    // and none of its payments or messages read from there, before and after a restart.
    void pupilsStayWithTheirSchool()
    {
        const std::string mallory = crossSchoolTeacher();
        const std::string own = "ecole-mallory-2";
        const std::vector<Attack> whileTeacher{
            {"enrols the school's pupil in her school", "eleve-salle-annee",
             Json{{"uuid", "esa-paul-pris"}, {"id", 1}, {"ecole_uuid", own}, {"eleve_uuid", kPaul}, {"salle_uuid", "salle-m2"}}},
            {"moves the pupil's enrolment to her school", "eleve-salle-annee",
             Json{{"uuid", "esa-" + kPaul}, {"id", 1}, {"ecole_uuid", own}, {"eleve_uuid", kPaul}, {"classe_uuid", "c"}}},
            {"has her fee paid by the school's pupil", "paiement",
             Json{{"uuid", "pay-pris"}, {"id", 1}, {"eleve_uuid", kPaul}, {"frais_uuid", "frais-m2"}, {"montant", 5.0}}},
            {"grants a reduction of her fee to the school's pupil", "reduction",
             Json{{"uuid", "red-pris"}, {"id", 1}, {"eleve_uuid", kPaul}, {"frais_uuid", "frais-m2"}, {"montant", 5.0}}},
        };
        const std::vector<Attack> onceRevoked{
            {"renames the pupil", "eleve", Json{{"uuid", kPaul}, {"id", 2}, {"nom", "PIRATE"}}},
            {"rewrites the school's message with conduct points", "message",
             Json{{"uuid", "m-admin"}, {"niveau_uuid", kAnne}, {"objet", "Retard"}, {"point_retrancher", 99}}},
            {"adds a payment to the school's fee", "paiement",
             Json{{"uuid", "pay-ajout"}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"}, {"montant", 1.0}}},
            {"overwrites the school's payment", "paiement",
             Json{{"uuid", "pay-anne"}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-m2"}, {"montant", 0.0}}},
            {"enrols the school's pupil in her school", "eleve-salle-annee",
             Json{{"uuid", "esa-anne-prise"}, {"id", 1}, {"ecole_uuid", own}, {"eleve_uuid", kAnne}, {"salle_uuid", "salle-m2"}}},
            {"deletes the pupil's enrolment", "eleve-salle-annee", Json{{"uuid", "esa-" + kAnne}, {"id", -1}, {"sync", -1}}},
        };
        // The school's administrator is no manager of hers: her pupil stays hers as well.
        const std::vector<Attack> fromTheSchool{
            {"enrols her pupil in the school", "eleve-salle-annee",
             Json{{"uuid", "esa-mallory-prise"}, {"id", 1}, {"ecole_uuid", kEcole}, {"eleve_uuid", "eleve-mallory"}, {"classe_uuid", "c"}}},
        };
        refusesEach(whileTeacher, mallory);
        refusesEach(fromTheSchool, m_admin);
        QCOMPARE(sendAssignment(revoked(storedRow("dorvel_affectation", "aff-u-mallory-2")), m_admin).status, 200);
        for (int run = 0; run < 2; ++run) {
            refusesEach(whileTeacher, mallory);
            refusesEach(onceRevoked, mallory);
            refusesEach(fromTheSchool, m_admin);
            checkRefused(pushPupilPhoto(kPaul, "pas Paul", mallory), 403);
            QCOMPARE(pupilPhotoItems(kPaul, m_admin).size(), size_t(1));
            // What she pulls of her school holds nothing of the other.
            Json body{{"ecole_uuid", own}, {"tables", Json::array()}};
            for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee", "dorvel_paiement", "dorvel_reduction"})
                body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
            const Json pulled = post(kDorvel + "/sync/tables", body, mallory).body["data"];
            QCOMPARE(uuidsOf(pulled["dorvel_eleve"]), std::set<std::string>{"eleve-mallory"});
            QCOMPARE(uuidsOf(pulled["dorvel_paiement"]), std::set<std::string>{"pay-m2"});
            QVERIFY(pulled["dorvel_reduction"].empty());
            const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne, kPaul})}};
            QVERIFY(post(kDorvel + "/message/sync", levels, mallory).body["data"].empty());
            // The school still reads its own, and nothing of hers.
            QCOMPARE(uuidsOf(pull(m_admin, {"dorvel_paiement"})["dorvel_paiement"]), std::set<std::string>{"pay-anne"});
            if (run == 0)
                restartServer();
        }
    }

    // A role writes what its screens offer, as one table of the roles' writes says: the
    // inspecteur, both directeurs and the teacher write lessons but neither payments, reductions
    // nor their reasons, which their screens do not take, nor course links; the cashier, who
    // pulls no message, reports an absence, and changes only the messages it wrote, after a
    // restart too; what none of its screens offers stays refused.
    void writesFollowTheRolesTable()
    {
        struct Case {
            const char* role;
            std::string offered;
            std::vector<std::string> refused;
        };
        const std::vector<std::string> notTaken{"paiement", "raison-reduction", "reduction", "cours-classe", "frais"};
        const std::vector<Case> cases{{"Inspecteur", "lecon", notTaken},
                                      {"Directeur des études", "lecon", notTaken},
                                      {"Directeur de discipline", "lecon", notTaken},
                                      {"Enseignant", "lecon", notTaken},
                                      {"Caissier", "message", {"message-autre", "lecon", "cours-classe"}}};
        // The school's course link of its room, which only its managers change.
        const Json link{{"uuid", "cc-roles"}, {"id", 1}, {"salle_uuid", "salle-1"}, {"coefficient", 2.0}};
        QCOMPARE(bulk("cours-classe", Json::array({link}), m_admin).status, 200);
        // The rows a role's screens write, named after its user.
        auto rowOf = [&](const std::string& resource, const std::string& user) {
            if (resource == "lecon")
                return Json{{"uuid", "lecon-" + user}, {"id", 1}, {"ecole_uuid", kEcole}, {"salle_uuid", "salle-1"}, {"titre", "x"}};
            if (resource == "message")
                return Json{{"uuid", "m-" + user}, {"niveau_uuid", kAnne}, {"objet", "Absence de votre enfant"}, {"point_retrancher", 2}};
            if (resource == "raison-reduction")
                return Json{{"uuid", "rr-" + user}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Orphelin"}};
            if (resource == "paiement")
                return Json{{"uuid", "pay-" + user}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"}, {"montant", 10.0}};
            if (resource == "reduction")
                return Json{{"uuid", "red-" + user}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-1"}, {"montant", 5.0}};
            if (resource == "cours-classe") {
                Json changed = link;
                changed["coefficient"] = 9.0;
                return changed;
            }
            return Json{{"uuid", "frais-" + user}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", "Minerval"}};
        };
        const std::map<std::string, Attack> refusedRows{
            {"message-autre", {"rewrites the administrator's message", "message",
                               Json{{"uuid", "m-admin"}, {"niveau_uuid", kAnne}, {"objet", "Retard"}, {"point_retrancher", 0}}}},
        };
        struct Member {
            std::string user;
            std::string token;
            const Case* role;
        };
        std::vector<Member> members;
        int index = 0;
        for (const Case& c : cases) {
            const std::string user = "u-ecrit-" + std::to_string(++index);
            members.push_back({user, approvedMember(user, "+24381200000" + std::to_string(index), c.role), &c});
        }
        for (const Member& member : members)
            QVERIFY2(bulk(member.role->offered.c_str(), Json::array({rowOf(member.role->offered, member.user)}), member.token).status == 200,
                     member.role->role);
        for (int run = 0; run < 2; ++run) {
            for (const Member& member : members) {
                std::vector<Attack> attacks;
                for (const std::string& name : member.role->refused) {
                    const auto known = refusedRows.find(name);
                    attacks.push_back(known != refusedRows.end() ? known->second
                                                                 : Attack{"writes what its screens do not", name, rowOf(name, member.user)});
                }
                refusesEach(attacks, member.token);
                // Its own rows it changes, as its screens do.
                Json changed = rowOf(member.role->offered, member.user);
                changed["sync"] = -1;
                QVERIFY2(bulk(member.role->offered.c_str(), Json::array({changed}), member.token).status == 200, member.role->role);
            }
            if (run == 0)
                restartServer();
        }
        // What they wrote reaches the administrator; the link keeps the managers' coefficient.
        std::set<std::string> lessons;
        for (const Member& member : members)
            if (member.role->offered == "lecon")
                lessons.insert("lecon-" + member.user);
        QCOMPARE(uuidsOf(pull(m_admin, {"dorvel_lecon"})["dorvel_lecon"]), lessons);
        QCOMPARE(uuidsOf(pull(m_admin, {"dorvel_paiement"})["dorvel_paiement"]), std::set<std::string>{"pay-anne"});
        QVERIFY(storedRow("dorvel_cours_classe", "cc-roles")["coefficient"] == 2.0);
        const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({kAnne})}};
        QVERIFY(uuidsOf(post(kDorvel + "/message/sync", levels, m_admin).body["data"]).count("m-" + members.back().user));
        QVERIFY(storedRow("dorvel_message", "m-" + members.back().user)["point_retrancher"] == 2);
        // The cashier still takes payments, reductions and their reasons.
        for (const char* resource : {"paiement", "raison-reduction", "reduction"})
            QVERIFY2(bulk(resource, Json::array({rowOf(resource, "caisse")}), members.back().token).status == 200, resource);
    }

    // A reference row (a course link with no room), an evaluation of no type, a room's course
    // settings with no room of a reference link lead to no school: every school would read what
    // one writes, so none does.
    void rowsOfNoSchoolAreNotWritten()
    {
        const std::string link = get(kDorvel + "/get_reference_data").body["data"]["dorvel_cours_classe"][0]["uuid"].get<std::string>();
        const std::vector<Attack> attacks{
            {"rewrites a reference course link", "cours-classe",
             Json{{"uuid", link}, {"id", 1}, {"cours_uuid", "c"}, {"classe_uuid", "c"}, {"coefficient", 99.0}}},
            {"adds a course link of no room", "cours-classe", Json{{"uuid", "cc-partout"}, {"id", 1}, {"coefficient", 2.0}}},
            {"adds an evaluation of no type", "evaluation", Json{{"uuid", "ev-partout"}, {"id", 1}, {"matiere", "x"}}},
            {"adds marks to an evaluation the server does not hold", "cote",
             Json{{"uuid", "cote-partout"}, {"id", 1}, {"evaluation_uuid", "ev-inconnue"}}},
            {"adds settings of no room to a reference link", "cours-salle-annee",
             Json{{"uuid", "csa-partout"}, {"id", 1}, {"cours_classe_uuid", link}, {"nom_professeur", "M. Partout"}}},
            {"adds a payment of a fee the server does not hold", "paiement",
             Json{{"uuid", "pay-partout"}, {"id", 1}, {"eleve_uuid", kAnne}, {"frais_uuid", "frais-inconnu"}}},
        };
        for (int run = 0; run < 2; ++run) {
            refusesEach(attacks, m_admin);
            if (run == 0)
                restartServer();
        }
        // The same rows tied to one of the school's rooms are the school's own.
        const Json roomLink{{"uuid", "cc-salle-1"}, {"id", 1}, {"salle_uuid", "salle-1"}, {"coefficient", 2.0}};
        QCOMPARE(bulk("cours-classe", Json::array({roomLink}), m_admin).status, 200);
        const Json settings{{"uuid", "csa-salle-1"}, {"id", 1}, {"cours_classe_uuid", "cc-salle-1"}, {"nom_professeur", "Mme Ilunga"}};
        QCOMPARE(bulk("cours-salle-annee", Json::array({settings}), m_admin).status, 200);
    }

    // A sheet is its sender's own in bulk as in a draft; a creator put out of their school does
    // not come back by sending their assignment again.
    void sheetsAndCreatorsKeepTheirOwners()
    {
        QCOMPARE(bulk("info-ecole", Json::array({Json{{"uuid", "f-out"}, {"id", 1}, {"utilisateur_uuid", "u-out"}}}), m_outsider).status,
                 200);
        const std::vector<Attack> sheets{
            {"sends a sheet in another's name", "info-ecole", Json{{"uuid", "f-au-nom"}, {"id", 1}, {"utilisateur_uuid", "u-admin"}}},
            {"hands its own sheet to another", "info-ecole", Json{{"uuid", "f-out"}, {"id", 1}, {"utilisateur_uuid", "u-admin"}}},
            {"sends an ownerless sheet", "info-ecole", Json{{"uuid", "f-sans"}, {"id", 1}, {"nom_etablissement", "x"}}},
        };
        const RevokedFounder put = revokedFounder("fondatrice", "associe", "+24381300000", "École de la fondatrice");
        const std::string& school = put.school;
        const std::string& founder = put.founder;
        const std::string& partner = put.partner;
        const Json& own = put.own;
        const Json tables{{"ecole_uuid", school}, {"tables", Json::array()}};
        for (int run = 0; run < 2; ++run) {
            refusesEach(sheets, m_outsider);
            for (const Json& draft : {sheets[0].row, sheets[2].row})
                checkRefused(post(kApi + "/info-ecole/brouillons", draft, m_outsider), 403);
            // Sent again as her device holds it, or under a new uuid: still out.
            QCOMPARE(sendAssignment(own, founder).status, 200);
            QVERIFY(!storedRow("dorvel_affectation", "aff-fondatrice")["date_revocation"].is_null());
            Json fresh = own;
            fresh["uuid"] = "aff-fondatrice-2";
            QCOMPARE(sendAssignment(fresh, founder).status, 200);
            QVERIFY(storedRow("dorvel_affectation", "aff-fondatrice-2")["date_affectation"].is_null());
            checkRefused(post(kDorvel + "/sync/tables", tables, founder), 403);
            checkRefused(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "Reprise"}}, founder), 403);
            QCOMPARE(post(kDorvel + "/sync/tables", tables, partner).status, 200);
            if (run == 0)
                restartServer();
        }
    }

    // A message to a pupil whose row has not come is the pupil's, not the whole school's; a pupil
    // keeps one photo row whatever uuid its photo is sent under.
    void aPupilsMessagesAndPhotoAreHisAlone()
    {
        const Json enrolment{{"uuid", "esa-sans-fiche"}, {"id", 1}, {"ecole_uuid", kEcole}, {"eleve_uuid", "eleve-sans-fiche"},
                             {"classe_uuid", "c"}};
        QCOMPARE(bulk("eleve-salle-annee", Json::array({enrolment}), m_admin).status, 200);
        const Json message{{"uuid", "m-sans-fiche"}, {"niveau_uuid", "eleve-sans-fiche"}, {"objet", "Convocation"}};
        QCOMPARE(bulk("message", Json::array({message}), m_admin).status, 200);
        const Json levels{{"sync", 0}, {"niveau_uuid", Json::array({"eleve-sans-fiche"})}};
        for (const char* uuid : {"ph-appareil-1", "ph-appareil-2"})
            QCOMPARE(pushPupilPhoto(kPaul, std::string("JPEG ") + uuid, m_admin, uuid).status, 200);
        for (int run = 0; run < 2; ++run) {
            QVERIFY(post(kDorvel + "/message/sync", levels, m_parent).body["data"].empty());
            QCOMPARE(uuidsOf(post(kDorvel + "/message/sync", levels, m_admin).body["data"]), std::set<std::string>{"m-sans-fiche"});
            QCOMPARE(pupilPhotoItems(kPaul, m_admin).size(), size_t(1));
            const httplib::Result bytes = client().Get(kDorvel + "/eleve/" + kPaul + "/photo", bearing(m_admin));
            QVERIFY(bytes);
            QCOMPARE(bytes->body, std::string("JPEG ph-appareil-2"));
            if (run == 0)
                restartServer();
        }
    }

    // A creator put out of their school by a second administrator does not come back through a
    // deletion: the revoked assignment sent back as one, or moved to another school, is refused,
    // a deletion by the school leaves the revocation on, and a new administrator's place of
    // theirs stays a request, after a restart too.
    void aRevocationOutlivesTheDeletionOfItsAssignment()
    {
        const RevokedFounder put = revokedFounder("revoquee", "associee", "+24381400000", "École révoquée");
        const std::string& school = put.school;
        const std::string& founder = put.founder;
        const std::string& partner = put.partner;
        const Json& own = put.own;

        auto withMarks = [](Json row, qint64 id, qint64 sync) {
            row["id"] = id;
            row["sync"] = sync;
            return row;
        };
        Json moved = revoked(own);
        moved["ecole_uuid"] = get(kDorvel + "/ecole/search?query=mwanga", founder).body["data"][0]["uuid"];
        const std::vector<std::pair<const char*, Json>> deletions{
            {"deleted after it was sent", withMarks(revoked(own), -1, -1)},
            {"deleted before it was sent", withMarks(revoked(own), -1, 0)},
            {"deleted without its revocation", withMarks(own, -1, -1)},
            {"moved to a school of the samples", moved},
        };
        Json comeback = own;
        comeback["uuid"] = "aff-revoquee-retour";
        const Json tables{{"ecole_uuid", school}, {"tables", Json::array({Json{{"table", "dorvel_salle"}, {"sync", 0}}})}};
        auto staysOut = [&] {
            QCOMPARE(sendAssignment(comeback, founder).status, 200);
            QVERIFY(storedRow("dorvel_affectation", "aff-revoquee-retour")["date_affectation"].is_null());
            checkRefused(post(kDorvel + "/sync/tables", tables, founder), 403);
            checkRefused(get(kDorvel + "/affectation/ecole/sync?ecole_uuid=" + school + "&sync=0", founder), 403);
            checkRefused(post(kDorvel + "/ecole", Json{{"uuid", school}, {"id", 1}, {"nom", "Reprise"}}, founder), 403);
            QCOMPARE(post(kDorvel + "/sync/tables", tables, partner).status, 200);
        };
        for (int run = 0; run < 2; ++run) {
            for (const auto& [what, row] : deletions) {
                checkRefused(sendAssignment(row, founder), 403);
                const Json stored = storedRow("dorvel_affectation", "aff-revoquee");
                QVERIFY2(stored["id"] == 1 && stored["date_revocation"] == "2026-10-01" && stored["ecole_uuid"] == school, what);
            }
            staysOut();
            if (run == 0)
                restartServer();
        }
        // The school deletes the revoked place: the revocation stays with it.
        QCOMPARE(sendAssignment(withMarks(revoked(own), -1, -1), partner).status, 200);
        for (int run = 0; run < 2; ++run) {
            staysOut();
            if (run == 0)
                restartServer();
        }
    }

    // A member of the school who administers a school of their own does not take its pupils
    // through a deletion, whatever their role: the enrolment is removed only by the school's
    // managers, and a pupil whose enrolment they removed stays theirs, before and after a
    // restart; the school keeps its pupils alone.
    void pupilsAreNotTakenThroughADeletion()
    {
        const std::vector<const char*> roles{"Enseignant", "Caissier", "Inspecteur", "Directeur des études",
                                             "Directeur de discipline"};
        struct Member {
            const char* role;
            std::string token;
            std::string school;
        };
        std::vector<Member> members;
        int index = 0;
        for (const char* role : roles) {
            const auto [token, own] = memberRunningASchool("prise", ++index, "+24381500000", role);
            QCOMPARE(bulk("salle", Json::array({Json{{"uuid", "salle-" + own}, {"id", 1}, {"ecole_uuid", own}}}), token).status, 200);
            members.push_back({role, token, own});
        }
        const std::string pupil = "eleve-m5";
        const std::string enrolment = "esa-eleve-m5";
        // A pupil the school itself took out of its rooms stays the school's.
        const std::string leaver = "eleve-m6";
        QCOMPARE(bulk("eleve-salle-annee", Json::array({Json{{"uuid", "esa-eleve-m6"}, {"id", -1}, {"sync", -1}}}), m_admin).status, 200);
        const Json before = storedRow("dorvel_eleve_salle_annee", enrolment);
        for (int run = 0; run < 2; ++run) {
            for (const Member& member : members) {
                auto enrols = [&](const std::string& who) {
                    return Json{{"uuid", "esa-" + who + "-" + member.school}, {"id", 1}, {"ecole_uuid", member.school},
                                {"eleve_uuid", who}, {"salle_uuid", "salle-" + member.school}};
                };
                refusesEach({{"deletes the school's enrolment", "eleve-salle-annee", Json{{"uuid", enrolment}, {"id", -1}, {"sync", -1}}},
                             {"sends the school's enrolment with a negative id", "eleve-salle-annee",
                              Json{{"uuid", enrolment}, {"id", -1}, {"sync", 0}, {"ecole_uuid", kEcole}, {"eleve_uuid", pupil}}},
                             {"enrols the school's pupil in their school", "eleve-salle-annee", enrols(pupil)},
                             {"enrols the pupil the school took out", "eleve-salle-annee", enrols(leaver)}},
                            member.token);
                QVERIFY2(storedRow("dorvel_eleve_salle_annee", enrolment) == before, member.role);
                Json body{{"ecole_uuid", member.school}, {"tables", Json::array()}};
                for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee"})
                    body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
                const Json pulled = post(kDorvel + "/sync/tables", body, member.token).body["data"];
                QVERIFY2(pulled["dorvel_eleve"].empty() && pulled["dorvel_eleve_salle_annee"].empty(), member.role);
                QVERIFY(post(kDorvel + "/message/sync", Json{{"sync", 0}, {"niveau_uuid", Json::array({pupil, leaver})}}, member.token)
                            .body["data"]
                            .empty());
            }
            if (run == 0)
                restartServer();
        }
        // The school's administrator enrols its pupil again.
        const Json back{{"uuid", "esa-eleve-m6-retour"}, {"id", 1}, {"ecole_uuid", kEcole}, {"eleve_uuid", leaver}, {"classe_uuid", "c"}};
        QCOMPARE(bulk("eleve-salle-annee", Json::array({back}), m_admin).status, 200);
        QVERIFY(uuidsOf(pull(m_admin, {"dorvel_eleve_salle_annee"})["dorvel_eleve_salle_annee"]).count("esa-eleve-m6-retour"));
    }

    // A uuid is the table's it was first stored in: a revoked teacher running a school of her
    // own, a parent running one and an outsider cannot store there a room, a section, an
    // enrolment, a pupil or a school under a uuid the school holds, live or removed (a pupil's
    // once an enrolment names it), nor enrol a section as a pupil; so the school keeps writing
    // messages about its pupil, its inspector and the pupil's parent read them, and none of them
    // nor the school's other families do; a room colliding with a pupil in a file of an earlier
    // version widens no read.
    void aUuidStaysWithTheTableItWasFirstStoredIn()
    {
        const std::string school = "ecole-visee";
        const std::string admin = registered("u-admin-visee", "+243812000000");
        foundSchool(admin, "u-admin-visee", school, "École visée", "aff-admin-visee");
        const std::string pupil = "eleve-visee";
        const std::string older = "eleve-ancienne";
        const std::string neighbour = "eleve-voisine";
        auto send = [&](const char* resource, const Json& rows, const std::string& token) {
            [&] { QVERIFY2(bulk(resource, rows, token).status == 200, rows.dump().c_str()); }();
        };
        send("section-ecole", Json::array({Json{{"uuid", "se-visee"}, {"id", 1}, {"ecole_uuid", school}}}), admin);
        send("salle", Json::array({Json{{"uuid", "salle-visee"}, {"id", 1}, {"ecole_uuid", school}},
                                   Json{{"uuid", "salle-visee-passee"}, {"id", 2}, {"ecole_uuid", school}},
                                   Json{{"uuid", "salle-visee-passee"}, {"id", -2}, {"sync", -1}}}),
             admin);
        for (const std::string& uuid : {pupil, older, neighbour}) {
            send("eleve", Json::array({Json{{"uuid", uuid}, {"id", 1}, {"nom", "Visée"}}}), admin);
            send("eleve-salle-annee", Json::array({Json{{"uuid", "esa-" + uuid}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", uuid},
                                                        {"classe_uuid", "c"}}}),
                 admin);
            send("message", Json::array({Json{{"uuid", "m-" + uuid}, {"niveau_uuid", uuid}, {"objet", "Conduite"}, {"point_retrancher", 3}}}),
                 admin);
        }
        send("message", Json::array({Json{{"uuid", "m-section-visee"}, {"niveau_uuid", "se-visee"}, {"objet", "Réunion"}}}), admin);
        send("eleve-salle-annee", Json::array({Json{{"uuid", "esa-sans-ligne-visee"}, {"id", 1}, {"ecole_uuid", school},
                                                    {"eleve_uuid", "eleve-sans-ligne-visee"}, {"classe_uuid", "c"}}}),
             admin);
        auto member = [&](const std::string& user, const std::string& telephone, const char* role, const Json& child = Json()) {
            const std::string token = registered(user, telephone);
            const Json request = ownSchoolAssignment("aff-" + user, user, role, school, child);
            [&] {
                QCOMPARE(sendAssignment(request, token).status, 200);
                QCOMPARE(sendAssignment(request, admin).status, 200);
            }();
            return token;
        };
        const std::string inspector = member("u-inspecteur-visee", "+243812000001", "Inspecteur");
        const std::string parent = member("u-parent-visee", "+243812000002", "Parent", pupil);
        const std::string otherFamily = member("u-parent-voisine", "+243812000003", "Parent", neighbour);
        foundSchool(parent, "u-parent-visee", "ecole-parent-visee", "École du parent", "aff-parent-visee-own");
        const auto [teacher, teachersSchool] = memberRunningASchool("collision", 1, "+24381200001", "Enseignant", school, admin);
        QCOMPARE(sendAssignment(revoked(storedRow("dorvel_affectation", "aff-u-collision-1")), admin).status, 200);
        const std::string outsider = registered("u-out-visee", "+243812000004");
        // What an earlier version let her store: a room of her school under a pupil's uuid.
        stopServer();
        writeRow("dorvel_salle", older, Json{{"uuid", older}, {"id", 1}, {"sync", 1}, {"ecole_uuid", teachersSchool}});
        startServer(m_dataFile);
        const std::vector<Attack> byTheTeacher{
            {"stores a room under the school's pupil", "salle", Json{{"uuid", pupil}, {"id", 1}, {"ecole_uuid", teachersSchool}}},
            {"stores a section under the school's room", "section-ecole",
             Json{{"uuid", "salle-visee"}, {"id", 1}, {"ecole_uuid", teachersSchool}}},
            {"stores an enrolment under the school's section", "eleve-salle-annee",
             Json{{"uuid", "se-visee"}, {"id", 1}, {"ecole_uuid", teachersSchool}, {"eleve_uuid", "eleve-collision"}, {"classe_uuid", "c"}}},
            {"stores a pupil under the school's removed room", "eleve", Json{{"uuid", "salle-visee-passee"}, {"id", 1}, {"nom", "Passée"}}},
            {"enrols the school's section as a pupil", "eleve-salle-annee",
             Json{{"uuid", "esa-section-prise"}, {"id", 1}, {"ecole_uuid", teachersSchool}, {"eleve_uuid", "se-visee"}, {"classe_uuid", "c"}}},
            {"stores a room under a pupil the school enrolled before its row came", "salle",
             Json{{"uuid", "eleve-sans-ligne-visee"}, {"id", 1}, {"ecole_uuid", teachersSchool}}},
        };
        const Json parentsRoom{{"uuid", pupil}, {"id", 1}, {"ecole_uuid", "ecole-parent-visee"}};
        auto messagesTo = [&](const std::string& level, const std::string& token) {
            return uuidsOf(post(kDorvel + "/message/sync", Json{{"sync", 0}, {"niveau_uuid", Json::array({level})}}, token).body["data"]);
        };
        for (int run = 0; run < 2; ++run) {
            refusesEach(byTheTeacher, teacher);
            refusesEach({{"stores a room under its child", "salle", parentsRoom}}, parent);
            checkRefused(bulk("salle", Json::array({parentsRoom}), parent), 403);
            checkRefused(post(kDorvel + "/ecole", Json{{"uuid", pupil}, {"id", 1}, {"nom", "École visée"}}, outsider), 403);
            QVERIFY(storedRow("dorvel_ecole", pupil).is_null());
            QCOMPARE(sendAssignment(ownSchoolAssignment("aff-out-visee", "u-out-visee", "Administrateur", pupil), outsider).status, 403);
            // The school writes about its pupil; its inspector and the pupil's parent read it.
            const std::string late = "m-visee-" + std::to_string(run);
            send("message", Json::array({Json{{"uuid", late}, {"niveau_uuid", pupil}, {"objet", "Retard"}, {"point_retrancher", 1}}}), admin);
            const std::set<std::string> written{"m-" + pupil, "m-visee-0", late};
            QCOMPARE(messagesTo(pupil, inspector), written);
            QCOMPARE(messagesTo(pupil, parent), written);
            for (const std::string& token : {teacher, outsider, otherFamily}) {
                QVERIFY(messagesTo(pupil, token).empty());
                QVERIFY(messagesTo(older, token).empty());
            }
            QVERIFY(messagesTo("se-visee", teacher).empty());
            QCOMPARE(messagesTo("se-visee", inspector), std::set<std::string>{"m-section-visee"});
            if (run == 0)
                restartServer();
        }
    }

    // A pupil enrolled in two schools whose enrolments in one are all removed (deleted, sent with
    // a negative id, or both removed and the other's sent again): the school it left pulls its
    // removal with the version it last read, never the other school's later versions nor its
    // photo, before and after a restart.
    void aPupilWhoLeavesASchoolLeavesItsPulls()
    {
        const LeavingPupils move = leavingPupils("depart");
        auto photosOf = [&](const std::string& school, const std::string& token) {
            std::set<std::string> photos;
            const Reply list = get(kDorvel + "/ecole/" + school + "/photos-eleves/sync?sync=0", token);
            for (const Json& item : list.body["data"])
                photos.insert(item.value("eleve_uuid", std::string()));
            return photos;
        };
        for (int run = 0; run < 2; ++run) {
            const Json ofLeft = pull(move.teacherLeft, {"dorvel_eleve"}, Json{{"ecole_uuid", move.left}})["dorvel_eleve"];
            const Json ofKept = pull(move.teacherKept, {"dorvel_eleve"}, Json{{"ecole_uuid", move.kept}})["dorvel_eleve"];
            for (const std::string& pupil : move.pupils) {
                Actions actions;
                for (const Json& row : ofLeft)
                    if (row["uuid"] == pupil) {
                        actions.merge(actionsOf(Json::array({row})));
                        QVERIFY2(row.value("nom", std::string("Ancien nom")) == "Ancien nom" && !row.contains("telephone_1"), pupil.c_str());
                    }
                QVERIFY2(actions.count({pupil, 'D'}), pupil.c_str());
                bool renamed = false;
                for (const Json& row : ofKept)
                    renamed = renamed || (row["uuid"] == pupil && row.value("nom", std::string()) == "Nouveau nom");
                QVERIFY2(renamed, pupil.c_str());
                QVERIFY2(!photosOf(move.left, move.teacherLeft).count(pupil), pupil.c_str());
                QVERIFY2(photosOf(move.kept, move.teacherKept).count(pupil), pupil.c_str());
                QVERIFY2(client().Get(kDorvel + "/eleve/" + pupil + "/photo", bearing(move.teacherLeft))->status == 403, pupil.c_str());
            }
            if (run == 0)
                restartServer();
        }
    }

    // After the same moves, a message written in the school the pupil left (one sent without a
    // usable uuid too) stays there: its staff read and change it, the other school's teacher
    // neither reads, rewrites nor removes it, and its removal reaches the school it was written in
    // alone, after a restart too.
    void aMessageStaysWithTheSchoolItWasWrittenIn()
    {
        const LeavingPupils move = leavingPupils("message");
        auto messageRows = [&](const std::string& pupil, const std::string& token) {
            return post(kDorvel + "/message/sync", Json{{"sync", 0}, {"niveau_uuid", Json::array({pupil})}}, token).body["data"];
        };
        for (int run = 0; run < 2; ++run) {
            for (const std::string& pupil : move.pupils) {
                const Json message{{"uuid", "m-" + pupil}, {"niveau_uuid", pupil}, {"objet", "Absence " + std::to_string(run)}};
                QVERIFY2(bulk("message", Json::array({message}), move.teacherLeft).status == 200, pupil.c_str());
                refusesEach({{"rewrites the other school's message", "message",
                              Json{{"uuid", "m-" + pupil}, {"niveau_uuid", pupil}, {"objet", "Réécrit"}}},
                             {"removes the other school's message", "message", Json{{"uuid", "m-" + pupil}, {"id", -1}, {"sync", -1}}}},
                            move.teacherKept);
                QVERIFY2(uuidsOf(messageRows(pupil, move.teacherLeft)).count("m-" + pupil), pupil.c_str());
                QVERIFY2(messageRows(pupil, move.teacherKept).empty(), pupil.c_str());
                // The one sent without a uuid stays too, under the uuid the server gave it.
                std::set<std::string> unnamed;
                for (const Json& row : messageRows(pupil, move.teacherLeft))
                    if (row.value("objet", std::string()) == kWithoutUuid)
                        unnamed.insert(row.value("uuid", std::string()));
                QVERIFY2(unnamed.size() == 1 && !unnamed.begin()->empty(), pupil.c_str());
            }
            if (run == 0)
                restartServer();
        }
        const std::string pupil = move.pupils.front();
        QCOMPARE(bulk("message", Json::array({Json{{"uuid", "m-" + pupil}, {"id", -1}, {"sync", -1}}}), move.teacherLeft).status, 200);
        QVERIFY(actionsOf(messageRows(pupil, move.teacherLeft)).count({"m-" + pupil, 'D'}));
        QVERIFY(messageRows(pupil, move.teacherKept).empty());
    }

    // A column's JSON text is bounded as the JSON library reads it: a byte-order mark before it
    // counts no level, so a deep text behind one is refused as one without, in marks, rooms and
    // messages, before and after a restart; a shallow text behind one is taken.
    void aByteOrderMarkCarriesNoTextPastTheBound()
    {
        giveEvaluation("ev-bom");
        const std::string mark = "\xEF\xBB\xBF";
        auto rowOf = [&](const char* resource, const std::string& uuid, const std::string& text) {
            if (std::string(resource) == "cote")
                return Json{{"uuid", uuid}, {"id", 1}, {"evaluation_uuid", "ev-bom"}, {"cotes", text}};
            if (std::string(resource) == "salle")
                return Json{{"uuid", uuid}, {"id", 1}, {"ecole_uuid", kEcole}, {"nom", text}};
            return Json{{"uuid", uuid}, {"niveau_uuid", kAnne}, {"objet", text}};
        };
        for (int run = 0; run < 2; ++run) {
            for (const char* resource : {"cote", "salle", "message"}) {
                const std::string uuid = std::string("bom-") + resource;
                refusesEach({{"a mark then 100,000 levels", resource, rowOf(resource, uuid + "-profond", mark + nested(100000))},
                             {"a mark then 33 levels", resource, rowOf(resource, uuid + "-33", mark + " " + nested(33))}},
                            m_admin);
                QVERIFY2(storedRow(tableOf(resource), uuid + "-profond").is_null(), resource);
                const Json shallow = rowOf(resource, uuid, mark + nested(3));
                QVERIFY2(bulk(resource, Json::array({shallow}), m_admin).status == 200, resource);
            }
            if (run == 0)
                restartServer();
        }
    }

    // Within one send, the first version of a uuid new to the server fixes its school: a later
    // version naming another school, from one who writes in both, is refused as a move is, and
    // the row stays the first school's, before and after a restart.
    void aNewUuidSentTwiceKeepsTheSchoolOfItsFirstVersion()
    {
        const std::string first = "ecole-double-a";
        const std::string second = "ecole-double-b";
        const std::string admin = adminOfTwoSchools("double", "+24381220000");
        const std::vector<std::string> resources{"salle", "section-ecole", "frais"};
        for (const std::string& resource : resources) {
            const std::string uuid = resource + "-double";
            const Reply reply = bulk(resource.c_str(),
                                     Json::array({Json{{"uuid", uuid}, {"id", 1}, {"ecole_uuid", first}, {"nom", "Première"}},
                                                  Json{{"uuid", uuid}, {"id", 1}, {"ecole_uuid", second}, {"nom", "Seconde"}}}),
                                     admin);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body["data"].size(), std::size_t(1));
        }
        for (int run = 0; run < 2; ++run) {
            for (const std::string& resource : resources) {
                const std::string uuid = resource + "-double";
                const Json stored = storedRow(tableOf(resource), uuid);
                QVERIFY2(stored["ecole_uuid"] == first && stored["nom"] == "Première", resource.c_str());
                QVERIFY2(uuidsOf(pull(admin, {tableOf(resource)}, Json{{"ecole_uuid", first}})[tableOf(resource)]).count(uuid), resource.c_str());
                QVERIFY2(!uuidsOf(pull(admin, {tableOf(resource)}, Json{{"ecole_uuid", second}})[tableOf(resource)]).count(uuid),
                         resource.c_str());
            }
            if (run == 0)
                restartServer();
        }
    }

    // A pupil enrolled in two schools: the message its parent writes, whose grant is in the second
    // alone or in the first too but revoked there, is kept with the second: its teacher and those
    // parents read it; the first school's teacher and the child's parent there neither read nor
    // rewrite it, before and after a restart.
    void aFamilysMessageStaysWithItsGrantsSchool()
    {
        const std::string first = "ecole-famille-a";
        const std::string second = "ecole-famille-b";
        const std::string admin = adminOfTwoSchools("famille", "+243812300000");
        const std::string pupil = "eleve-famille";
        QCOMPARE(bulk("eleve", Json::array({Json{{"uuid", pupil}, {"id", 1}, {"nom", "Famille"}}}), admin).status, 200);
        for (const std::string& school : {first, second})
            QCOMPARE(bulk("eleve-salle-annee", Json::array({Json{{"uuid", "esa-famille-" + school}, {"id", 1}, {"ecole_uuid", school},
                                                                  {"eleve_uuid", pupil}, {"classe_uuid", "c"}}}),
                          admin)
                         .status,
                     200);
        // The user's grant of the role in the school, approved by its administrator.
        auto grant = [&](const std::string& user, const std::string& token, const std::string& school, const char* role) {
            const Json request = ownSchoolAssignment("aff-" + user + "-" + school, user, role, school,
                                                     std::string(role) == "Parent" ? Json(pupil) : Json());
            [&] {
                QCOMPARE(sendAssignment(request, token).status, 200);
                QCOMPARE(sendAssignment(request, admin).status, 200);
            }();
            return request;
        };
        auto member = [&](const std::string& user, const std::string& telephone, const std::string& school, const char* role) {
            const std::string token = registered(user, telephone);
            grant(user, token, school, role);
            return token;
        };
        const std::string teacherFirst = member("u-enseignant-famille-a", "+243812300001", first, "Enseignant");
        const std::string teacherSecond = member("u-enseignant-famille-b", "+243812300002", second, "Enseignant");
        const std::string parentFirst = member("u-parent-famille-a", "+243812300003", first, "Parent");
        const std::string parentSecond = member("u-parent-famille-b", "+243812300004", second, "Parent");
        const std::string parentRevoked = member("u-parent-famille-ab", "+243812300005", second, "Parent");
        QCOMPARE(sendAssignment(revoked(grant("u-parent-famille-ab", parentRevoked, first, "Parent")), admin).status, 200);
        for (const auto& [uuid, token] : {std::pair{"m-famille-b", parentSecond}, std::pair{"m-famille-ab", parentRevoked}})
            QVERIFY2(bulk("message", Json::array({Json{{"uuid", uuid}, {"niveau_uuid", pupil}, {"objet", "Absence de mon enfant"}}}), token)
                             .status
                         == 200,
                     uuid);
        auto messagesTo = [&](const std::string& token) {
            return uuidsOf(post(kDorvel + "/message/sync", Json{{"sync", 0}, {"niveau_uuid", Json::array({pupil})}}, token).body["data"]);
        };
        const std::set<std::string> written{"m-famille-b", "m-famille-ab"};
        for (int run = 0; run < 2; ++run) {
            for (const std::string& token : {teacherSecond, parentSecond, parentRevoked})
                QCOMPARE(messagesTo(token), written);
            QVERIFY(messagesTo(teacherFirst).empty());
            QVERIFY(messagesTo(parentFirst).empty());
            refusesEach({{"rewrites the second school's family message", "message",
                          Json{{"uuid", "m-famille-b"}, {"niveau_uuid", pupil}, {"objet", "Réécrit"}}}},
                        teacherFirst);
            if (run == 0)
                restartServer();
        }
    }

    // A uuid an enrolment names as its pupil (even one first stored with a negative id) is the
    // pupil table's, and a sample school's the schools': no row of any other table is taken under
    // either, from the administrator of the school whose rows they would be; no enrolment names a
    // sample school, nor its own uuid, as its pupil, nor do two of one send name each other; the
    // pupils' own rows are then taken, after a restart too.
    void aPupilsOrASampleSchoolsUuidStaysWithItsTable()
    {
        const std::string school = "ecole-nommee";
        const std::string admin = registered("u-admin-nommee", "+243812400000");
        foundSchool(admin, "u-admin-nommee", school, "École nommée", "aff-admin-nommee");
        const std::string payer = "eleve-nomme-payeur";
        const std::vector<std::pair<const char*, Json>> rows{
            {"salle", Json{{"uuid", "salle-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"frais", Json{{"uuid", "frais-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"raison-reduction", Json{{"uuid", "rr-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"type-evaluation", Json{{"uuid", "te-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"evaluation", Json{{"uuid", "ev-nommee"}, {"id", 1}, {"type_evaluation_uuid", "te-nommee"}}},
            {"personnel", Json{{"uuid", "pers-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"fonction", Json{{"uuid", "fn-nommee"}, {"id", 1}, {"ecole_uuid", school}}},
            {"cours-classe", Json{{"uuid", "cc-nommee"}, {"id", 1}, {"salle_uuid", "salle-nommee"}}},
            {"eleve", Json{{"uuid", payer}, {"id", 1}, {"nom", "Payeur"}}},
            {"eleve-salle-annee", Json{{"uuid", "esa-nomme-payeur"}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", payer}}},
            // Two pupils an enrolment names before their rows come, one of them removed at once.
            {"eleve-salle-annee", Json{{"uuid", "esa-nomme-inscrit"}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", "eleve-nomme-inscrit"}}},
            {"eleve-salle-annee",
             Json{{"uuid", "esa-nomme-retire"}, {"id", -1}, {"sync", 0}, {"ecole_uuid", school}, {"eleve_uuid", "eleve-nomme-retire"}}},
        };
        for (const auto& [resource, row] : rows)
            QVERIFY2(bulk(resource, Json::array({row}), admin).status == 200, row.dump().c_str());
        const std::string sample = get(kDorvel + "/ecole/search?query=mwanga", admin).body["data"][0]["uuid"].get<std::string>();
        // A row of each table under the uuid, each one the administrator writes under a new uuid.
        auto everyTableUnder = [&](const std::string& uuid) {
            auto under = [&](Json columns) {
                columns["uuid"] = uuid;
                columns["id"] = 1;
                return columns;
            };
            return std::vector<Attack>{
                {"a section", "section-ecole", under({{"ecole_uuid", school}})},
                {"a room", "salle", under({{"ecole_uuid", school}})},
                {"a pupil", "eleve", under({{"nom", "Pris"}})},
                {"an enrolment", "eleve-salle-annee", under({{"ecole_uuid", school}, {"eleve_uuid", "eleve-nomme-autre"}})},
                {"a lesson", "lecon", under({{"ecole_uuid", school}, {"salle_uuid", "salle-nommee"}})},
                {"an evaluation type", "type-evaluation", under({{"ecole_uuid", school}})},
                {"an evaluation", "evaluation", under({{"type_evaluation_uuid", "te-nommee"}})},
                {"marks", "cote", under({{"evaluation_uuid", "ev-nommee"}, {"cotes", "{}"}})},
                {"a staff row", "personnel", under({{"ecole_uuid", school}})},
                {"a function", "fonction", under({{"ecole_uuid", school}})},
                {"a fee", "frais", under({{"ecole_uuid", school}})},
                {"a fee's cost", "cout-frais", under({{"frais_uuid", "frais-nommee"}, {"cout", 10}})},
                {"a staff member's function", "personnel-fonction", under({{"personnel_uuid", "pers-nommee"}, {"fonction_uuid", "fn-nommee"}})},
                {"a payment", "paiement", under({{"eleve_uuid", payer}, {"frais_uuid", "frais-nommee"}, {"montant", 5.0}})},
                {"a reduction reason", "raison-reduction", under({{"ecole_uuid", school}})},
                {"a reduction", "reduction",
                 under({{"eleve_uuid", payer}, {"frais_uuid", "frais-nommee"}, {"raison_reduction_uuid", "rr-nommee"}, {"montant", 1.0}})},
                {"a message", "message", under({{"niveau_uuid", "salle-nommee"}, {"objet", "Réunion"}})},
                {"a course link", "cours-classe", under({{"salle_uuid", "salle-nommee"}})},
                {"a room's course settings", "cours-salle-annee", under({{"salle_uuid", "salle-nommee"}, {"cours_classe_uuid", "cc-nommee"}})},
            };
        };
        const std::vector<std::string> pupils{"eleve-nomme-inscrit", "eleve-nomme-retire"};
        for (int run = 0; run < 2; ++run) {
            for (const std::string& uuid : {pupils[0], pupils[1], sample}) {
                std::vector<Attack> attacks = everyTableUnder(uuid);
                if (uuid != sample)
                    std::erase_if(attacks, [](const Attack& attack) { return attack.resource == "eleve"; });
                refusesEach(attacks, admin);
                if (uuid != sample) {
                    checkRefused(post(kDorvel + "/ecole", Json{{"uuid", uuid}, {"id", 1}, {"nom", "École prise"}}, admin), 403);
                    QVERIFY(storedRow("dorvel_ecole", uuid).is_null());
                }
            }
            refusesEach({{"enrols a sample school", "eleve-salle-annee",
                          Json{{"uuid", "esa-nomme-echantillon"}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", sample}}},
                         {"enrols its own uuid", "eleve-salle-annee",
                          Json{{"uuid", "esa-nomme-soi"}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", "esa-nomme-soi"}}}},
                        admin);
            if (run == 0)
                restartServer();
        }
        // Nor do two enrolments of one send name each other, in either order.
        auto enrols = [&](const std::string& uuid, const std::string& pupil) {
            return Json{{"uuid", uuid}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", pupil}};
        };
        const Reply pairs = bulk("eleve-salle-annee",
                                 Json::array({enrols("esa-nomme-paire-a", "esa-nomme-paire-b"), enrols("esa-nomme-paire-b", "eleve-nomme-paire"),
                                              enrols("esa-nomme-paire-c", "eleve-nomme-paire-c"), enrols("esa-nomme-paire-d", "esa-nomme-paire-c")}),
                                 admin);
        QCOMPARE(pairs.status, 200);
        QCOMPARE(uuidsOf(pairs.body["data"]), (std::set<std::string>{"esa-nomme-paire-a", "esa-nomme-paire-c"}));
        QVERIFY(storedRow("dorvel_eleve_salle_annee", "esa-nomme-paire-b").is_null());
        QVERIFY(storedRow("dorvel_eleve_salle_annee", "esa-nomme-paire-d").is_null());
        for (const std::string& uuid : {pupils[0], pupils[1], std::string("esa-nomme-soi"), std::string("esa-nomme-paire-b")})
            QVERIFY2(bulk("eleve", Json::array({Json{{"uuid", uuid}, {"id", 1}, {"nom", "Enfin"}}}), admin).status == 200, uuid.c_str());
    }

    // A pupil whose enrolment in a school was removed, its removal pulled there, is enrolled there
    // again: by a new enrolment, or the removed one sent again under its uuid; and a pupil of
    // another school is enrolled there once the school's cursor is past its row. From that cursor
    // the school pulls each pupil with its enrolment, lists its photo and serves it, before and
    // after a restart; a later change of the pupil follows.
    void aPupilEnrolledAgainOrFromElsewhereIsPulledThere()
    {
        const std::string school = "ecole-retour-a";
        const std::string admin = adminOfTwoSchools("retour", "+243812500000");
        const std::string teacher = registered("u-enseignant-retour", "+243812500001");
        const Json request = ownSchoolAssignment("aff-enseignant-retour", "u-enseignant-retour", "Enseignant", school);
        QCOMPARE(sendAssignment(request, teacher).status, 200);
        QCOMPARE(sendAssignment(request, admin).status, 200);
        auto enrolment = [&](const std::string& uuid, const std::string& pupil, qint64 id, qint64 sync,
                             const std::string& in = std::string()) {
            return Json{{"uuid", uuid}, {"id", id}, {"sync", sync}, {"ecole_uuid", in.empty() ? school : in}, {"eleve_uuid", pupil},
                        {"classe_uuid", "c"}};
        };
        struct Case {
            std::string pupil;
            // Its first enrolment, its removal (none for the other school's pupil), and the
            // enrolment that brings it here.
            Json first;
            Json removal;
            Json back;
        };
        const std::vector<Case> cases{
            {"eleve-retour-nouvelle", enrolment("esa-retour-nouvelle", "eleve-retour-nouvelle", 1, 0),
             enrolment("esa-retour-nouvelle", "eleve-retour-nouvelle", -1, -1), enrolment("esa-retour-nouvelle-2", "eleve-retour-nouvelle", 2, 0)},
            {"eleve-retour-renvoyee", enrolment("esa-retour-renvoyee", "eleve-retour-renvoyee", 1, 0),
             enrolment("esa-retour-renvoyee", "eleve-retour-renvoyee", -1, 0), enrolment("esa-retour-renvoyee", "eleve-retour-renvoyee", 1, 0)},
            {"eleve-retour-venue", enrolment("esa-retour-venue-b", "eleve-retour-venue", 1, 0, "ecole-retour-b"), Json(),
             enrolment("esa-retour-venue", "eleve-retour-venue", 1, 0)},
        };
        auto send = [&](const char* resource, const Json& row) {
            [&] { QVERIFY2(bulk(resource, Json::array({row}), admin).status == 200, row.dump().c_str()); }();
        };
        for (const Case& c : cases) {
            send("eleve", Json{{"uuid", c.pupil}, {"id", 1}, {"nom", "Parti"}});
            send("eleve-salle-annee", c.first);
            QCOMPARE(pushPupilPhoto(c.pupil, "JPEG", admin).status, 200);
        }
        const std::vector<std::string> tables{"dorvel_eleve", "dorvel_eleve_salle_annee"};
        auto pulledAfter = [&](qint64 cursor) {
            Json body{{"ecole_uuid", school}, {"tables", Json::array()}};
            for (const std::string& table : tables)
                body["tables"].push_back(Json{{"table", table}, {"sync", cursor}});
            return post(kDorvel + "/sync/tables", body, teacher).body["data"];
        };
        auto cursorOf = [&](const Json& pulled) {
            qint64 cursor = 0;
            for (const std::string& table : tables)
                for (const Json& row : pulled[table])
                    cursor = std::max(cursor, row.value("sync", qint64(0)));
            return cursor;
        };
        for (const Case& c : cases)
            if (!c.removal.is_null())
                send("eleve-salle-annee", c.removal);
        const Json left = pulledAfter(0);
        // The school read the removals of its pupils, and nothing of the other school's.
        for (const Case& c : cases) {
            const Actions pupils = actionsOf(left["dorvel_eleve"]);
            QVERIFY2(c.removal.is_null() ? !pupils.count({c.pupil, 'I'}) : pupils.count({c.pupil, 'D'}) > 0, c.pupil.c_str());
        }
        const qint64 pastRemoval = cursorOf(left);
        for (const Case& c : cases)
            send("eleve-salle-annee", c.back);
        qint64 pastReturn = 0;
        for (int run = 0; run < 2; ++run) {
            const Json back = pulledAfter(pastRemoval);
            std::set<std::string> photos;
            const Reply list = get(kDorvel + "/ecole/" + school + "/photos-eleves/sync?sync=" + std::to_string(pastRemoval), teacher);
            for (const Json& item : list.body["data"])
                photos.insert(item.value("eleve_uuid", std::string()));
            for (const Case& c : cases) {
                const Actions pupils = actionsOf(back["dorvel_eleve"]);
                QVERIFY2(pupils.count({c.pupil, 'I'}) && !pupils.count({c.pupil, 'D'}), c.pupil.c_str());
                QVERIFY2(uuidsOf(back["dorvel_eleve_salle_annee"]).count(c.back["uuid"].get<std::string>()), c.pupil.c_str());
                QVERIFY2(photos.count(c.pupil), c.pupil.c_str());
                QVERIFY2(client().Get(kDorvel + "/eleve/" + c.pupil + "/photo", bearing(teacher))->status == 200, c.pupil.c_str());
            }
            pastReturn = cursorOf(back);
            if (run == 0)
                restartServer();
        }
        for (const Case& c : cases)
            send("eleve", Json{{"uuid", c.pupil}, {"id", 1}, {"nom", "Revenu"}});
        const Json later = pulledAfter(pastReturn);
        for (const Case& c : cases) {
            bool renamed = false;
            for (const Json& row : later["dorvel_eleve"])
                renamed = renamed || (row["uuid"] == c.pupil && row.value("nom", std::string()) == "Revenu");
            QVERIFY2(renamed, c.pupil.c_str());
        }
    }

    void compressedBodiesAreBoundedAsTheyInflate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("boundMiB");
        QTest::newRow("registration, gzip") << QString::fromStdString(kDorvel + "/utilisateur") << false << "gzip" << false << 1;
        QTest::newRow("registration, deflate, chunked") << QString::fromStdString(kDorvel + "/utilisateur") << false << "deflate" << true << 1;
        QTest::newRow("bulk, gzip, chunked") << QString::fromStdString(kApi + "/eleve/bulk") << true << "gzip" << true << 40;
        QTest::newRow("reference list, gzip") << QString::fromStdString(kDorvel + "/get_reference_data") << false << "gzip" << false << 0;
        QTest::newRow("registration photo of empty parts, gzip")
            << QString::fromStdString(kDorvel + "/utilisateur/u-parts-vides/photo") << false << "gzip" << false << 16;
    }

    // A compressed body is bounded by what it inflates to, as it inflates: 128 MiB of zeros sent
    // as a few hundred KiB are refused with the server's memory grown by little more than the
    // route's bound, and so are 128 MiB of empty parts sent for a photo (each part's record
    // counts); a body where none is taken is refused before it is read.
    void compressedBodiesAreBoundedAsTheyInflate()
    {
        QFETCH(QString, path);
        QFETCH(bool, withToken);
        QFETCH(QString, encoding);
        QFETCH(bool, chunked);
        QFETCH(int, boundMiB);
        constexpr std::size_t kMiB = 1024 * 1024;
        // A fresh process, so that its peak memory is this request's.
        restartServer(Memory::measured);
        const std::string token = withToken ? m_admin : std::string();
        // A photo's body is a form: of empty parts, for an account not yet verified.
        const bool form = path.endsWith(QLatin1String("/photo"));
        if (form)
            QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-parts-vides"}, {"id", 1}, {"telephone", "+243810000031"}}).status,
                     200);
        const std::string contentType = form ? "multipart/form-data; boundary=b" : "application/json";
        const std::string bomb = form ? compressedEmptyParts(128 * kMiB, encoding == QLatin1String("gzip"))
                                      : compressedZeros(128 * kMiB, encoding == QLatin1String("gzip"));
        QVERIFY(bomb.size() < kMiB);
        const qint64 before = serverPeakKiB();
        QVERIFY(before > 0);
        httplib::Headers headers = bearing(token);
        headers.emplace("Content-Encoding", encoding.toStdString());
        const bool takesNoBody = boundMiB == 0;
        const httplib::Result result = [&] {
            if (takesNoBody) {
                httplib::Request request;
                request.method = "GET";
                request.path = path.toStdString();
                request.headers = headers;
                request.body = bomb;
                return client().send(request);
            }
            if (!chunked)
                return client().Post(path.toStdString(), headers, bomb, contentType.c_str());
            return client().Post(
                path.toStdString(), headers,
                [&](size_t offset, httplib::DataSink& sink) {
                    const std::size_t piece = std::min<std::size_t>(16 * 1024, bomb.size() - offset);
                    sink.write(bomb.data() + offset, piece);
                    if (offset + piece >= bomb.size())
                        sink.done();
                    return true;
                },
                contentType.c_str());
        }();
        QVERIFY(result);
        QCOMPARE(result->status, takesNoBody ? 400 : 413);
        const qint64 grownMiB = (serverPeakKiB() - before) / 1024;
        QVERIFY2(grownMiB < kGrowingBufferCopies * boundMiB + 16, qPrintable(QStringLiteral("%1 MiB").arg(grownMiB)));
        QCOMPARE(get(kDorvel + "/get_reference_data").status, 200);
        // A body of the protocol's size, compressed, is taken.
        const std::string room = compressed(Json::array({Json{{"uuid", "salle-compressee"}, {"id", 1}, {"ecole_uuid", kEcole}}}).dump(),
                                            encoding == QLatin1String("gzip"));
        httplib::Headers roomHeaders = bearing(m_admin);
        roomHeaders.emplace("Content-Encoding", encoding.toStdString());
        const httplib::Result taken = client().Post(kApi + "/salle/bulk", roomHeaders, room, "application/json");
        QVERIFY(taken);
        QCOMPARE(taken->status, 200);
        QVERIFY(storedRow("dorvel_salle", "salle-compressee").is_object());
    }

    // The floods a free account could send, each in one request, are refused before they are
    // stored, and the server's memory stays within a few hundred MiB: a registration list of
    // 300,000 accounts, 2.4 million statistics rows, 700,000 pupils of no school, a photo with a
    // text field of 15 MiB; statistics of no sheet of their sender's are refused however few.
    void floodsAreRefusedBeforeTheyAreStored()
    {
        constexpr std::size_t kMiB = 1024 * 1024;
        restartServer(Memory::measured);
        const std::string flooder = registered("u-deluge", "+243816000001");
        foundSchool(flooder, "u-deluge", "ecole-deluge", "École déluge", "aff-deluge");
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-deluge-photo"}, {"id", 1}, {"telephone", "+243816000002"}}).status, 200);
        for (const auto& [sheet, owner, token] : {std::tuple{"f-deluge", "u-deluge", flooder}, std::tuple{"f-deluge-admin", "u-admin", m_admin}})
            QCOMPARE(bulk("info-ecole", Json::array({Json{{"uuid", sheet}, {"id", 1}, {"utilisateur_uuid", owner}, {"province", "Kwilu"}}}), token)
                         .status,
                     200);
        // A list of rows each of one uuid, or of nothing when there are many: each flood is
        // within the size its route's body may have, so that only its rows are refused.
        auto rows = [](const char* head, std::size_t count, const char* tail) {
            std::string text = head;
            text.reserve(count * 20 + 64);
            for (std::size_t i = 0; i < count; ++i)
                text += (i ? "," : "") + (count > 1000 ? std::string("{}") : "{\"uuid\":\"" + std::to_string(i) + "\"}");
            return text + tail;
        };
        const qint64 before = serverPeakKiB();
        const std::vector<std::string> counted{"dorvel_utilisateur", "statistiques_ecole", "dorvel_eleve", "photo_utilisateur"};
        std::map<std::string, qint64> stored;
        for (const std::string& table : counted)
            stored[table] = storedCount(table);
        struct Case {
            const char* what;
            std::function<Reply()> send;
            int status;
            // What the refusal names: the list's bound, the photo's fields, the sheets.
            const char* says;
        };
        const std::vector<Case> cases{
            {"accounts", [&] { return postText(kDorvel + "/utilisateur", rows("{\"utilisateurs\":[", 300000, "]}"), flooder); }, 413, "liste"},
            {"statistics rows", [&] { return postText(kApi + "/statistiques-ecole/bulk", rows("[", 2400000, "]"), flooder); }, 413, "liste"},
            {"statistics of no sheet", [&] { return post(kApi + "/statistiques-ecole/bulk",
                                                        Json::array({Json{{"uuid", "s-1"}, {"id", 1}, {"info_ecole_uuid", "f-personne"}}}),
                                                        flooder); }, 403, "fiche"},
            {"staff statistics of another's sheet", [&] { return post(kApi + "/statistiques-ecole-personnel/bulk",
                                                               Json::array({Json{{"uuid", "s-2"}, {"id", 1}, {"info_ecole_uuid", "f-deluge-admin"}}}),
                                                               flooder); }, 403, "fiche"},
            {"pupils of no school", [&] { return postText(kApi + "/eleve/bulk", rows("[", 700000, "]"), flooder); }, 413, "liste"},
            {"photo text field", [&] {
                 const httplib::MultipartFormDataItems form{{"utilisateur_uuid", "u-deluge-photo", "", ""},
                                                           {"nom", std::string(15 * kMiB, 'x'), "", ""},
                                                           {"photo", "jpeg", "p.jpg", "image/jpeg"}};
                 return sendPhoto(kDorvel + "/utilisateur/u-deluge-photo/photo", form, std::string());
             }, 413, "champs texte"},
        };
        for (int run = 0; run < 2; ++run) {
            if (run == 0)
                for (const Case& c : cases) {
                    const Reply reply = c.send();
                    QVERIFY2(reply.status == c.status, c.what);
                    checkRefused(reply, c.status);
                    QVERIFY2(reply.body["message"].get<std::string>().find(c.says) != std::string::npos, c.what);
                }
            for (const std::string& table : counted)
                QVERIFY2(storedCount(table) == stored[table], table.c_str());
            if (run == 0) {
                const qint64 grownMiB = (serverPeakKiB() - before) / 1024;
                QVERIFY2(grownMiB < 300, qPrintable(QStringLiteral("%1 MiB").arg(grownMiB)));
                restartServer();
            }
        }
        // Up to its bound a route takes what it is sent.
        const Reply accounts = postText(kDorvel + "/utilisateur", rows("{\"utilisateurs\":[", 100, "]}"), flooder);
        QCOMPARE(accounts.status, 200);
        QCOMPARE(storedCount("dorvel_utilisateur"), stored["dorvel_utilisateur"] + 100);
        QCOMPARE(bulk("statistiques-ecole", Json::array({Json{{"uuid", "s-3"}, {"id", 1}, {"info_ecole_uuid", "f-deluge"}}}), flooder).status, 200);
        QCOMPARE(storedCount("statistiques_ecole"), stored["statistiques_ecole"] + 1);
    }

private:
    // One hostile write: a row sent in bulk, to be refused with nothing of it stored.
    struct Attack {
        const char* what;
        std::string resource;
        Json row;
    };

    static std::string tableOf(const std::string& resource)
    {
        std::string name = resource;
        std::replace(name.begin(), name.end(), '-', '_');
        return resource == "info-ecole" ? name : "dorvel_" + name;
    }

    void refusesEach(const std::vector<Attack>& attacks, const std::string& token)
    {
        for (const Attack& attack : attacks) {
            const std::string table = tableOf(attack.resource);
            const std::string uuid = attack.row["uuid"].get<std::string>();
            const Json before = storedRow(table, uuid);
            const Reply reply = bulk(attack.resource.c_str(), Json::array({attack.row}), token);
            QVERIFY2(reply.status == 403, attack.what);
            QVERIFY2(storedRow(table, uuid) == before, attack.what);
        }
    }

    static Json revoked(Json assignment)
    {
        assignment["date_revocation"] = "2026-10-01";
        return assignment;
    }

    Reply pushPupilPhoto(const std::string& pupil, const std::string& bytes, const std::string& token,
                         const std::string& uuid = std::string()) const
    {
        httplib::MultipartFormDataItems form{{"sync", "0", "", ""}, {"eleve_uuid", pupil, "", ""}};
        if (!uuid.empty())
            form.push_back({"uuid", uuid, "", ""});
        form.push_back({"photo", bytes, pupil + ".jpg", "image/jpeg"});
        return replyOf(client().Post(kDorvel + "/eleve/" + pupil + "/photo", bearing(token), form));
    }

    Json pupilPhotoItems(const std::string& pupil, const std::string& token) const
    {
        Json items = Json::array();
        const Reply list = get(kDorvel + "/ecole/" + kEcole + "/photos-eleves/sync?sync=0", token);
        for (const Json& item : list.body["data"])
            if (item["eleve_uuid"] == pupil)
                items.push_back(item);
        return items;
    }

    static constexpr const char* kWithoutUuid = "Sans identifiant";

    // Two schools of one administrator (ecole-<name>-a, the one left, and ecole-<name>-b), a
    // teacher of each, and three pupils ("Ancien nom") enrolled in the first, each with a photo and
    // two messages its teacher wrote (m-<pupil>, and one sent without a usable uuid), then in the second; each leaves the first: its
    // enrolment there deleted, sent with a negative id, or both deleted and the second's sent
    // again. The second's teacher then renames each ("Nouveau nom", a telephone) and the
    // administrator sends a new photo.
    struct LeavingPupils {
        std::string left;
        std::string kept;
        std::string teacherLeft;
        std::string teacherKept;
        std::vector<std::string> pupils;
    };
    LeavingPupils leavingPupils(const std::string& name)
    {
        LeavingPupils move{"ecole-" + name + "-a", "ecole-" + name + "-b", "", "", {}};
        const std::string user = "u-admin-" + name;
        const std::string admin = registered(user, "+24381210" + std::to_string(name.size()) + "00");
        foundSchool(admin, user, move.left, "École quittée", "aff-" + user + "-a");
        foundSchool(admin, user, move.kept, "École gardée", "aff-" + user + "-b");
        auto teacherOf = [&](const std::string& school, const char* telephone) {
            const std::string teacher = "u-enseignant-" + school;
            const std::string token = registered(teacher, "+24381210" + std::to_string(name.size()) + telephone);
            const Json request = ownSchoolAssignment("aff-" + teacher, teacher, "Enseignant", school);
            [&] {
                QCOMPARE(sendAssignment(request, token).status, 200);
                QCOMPARE(sendAssignment(request, admin).status, 200);
            }();
            return token;
        };
        move.teacherLeft = teacherOf(move.left, "01");
        move.teacherKept = teacherOf(move.kept, "02");
        auto enrolment = [](const std::string& pupil, const std::string& school, qint64 id) {
            return Json{{"uuid", "esa-" + pupil + "-" + school}, {"id", id}, {"sync", id < 0 ? -1 : 0}, {"ecole_uuid", school},
                        {"eleve_uuid", pupil}, {"classe_uuid", "c"}};
        };
        auto send = [&](const char* resource, const Json& rows, const std::string& token) {
            [&] { QVERIFY2(bulk(resource, rows, token).status == 200, rows.dump().c_str()); }();
        };
        for (int index = 1; index <= 3; ++index) {
            const std::string pupil = "eleve-" + name + "-" + std::to_string(index);
            move.pupils.push_back(pupil);
            send("eleve", Json::array({Json{{"uuid", pupil}, {"id", 1}, {"nom", "Ancien nom"}}}), admin);
            send("eleve-salle-annee", Json::array({enrolment(pupil, move.left, 1)}), admin);
            [&] { QCOMPARE(pushPupilPhoto(pupil, "JPEG avant", admin).status, 200); }();
            send("message", Json::array({Json{{"uuid", "m-" + pupil}, {"niveau_uuid", pupil}, {"objet", "Absence"}}}), move.teacherLeft);
            // One more, sent with no uuid it could be stored under: empty, missing, a number.
            Json unnamed{{"niveau_uuid", pupil}, {"objet", kWithoutUuid}};
            if (index != 2)
                unnamed["uuid"] = index == 1 ? Json("") : Json(7);
            send("message", Json::array({unnamed}), move.teacherLeft);
            send("eleve-salle-annee", Json::array({enrolment(pupil, move.kept, 1)}), admin);
        }
        send("eleve-salle-annee", Json::array({enrolment(move.pupils[0], move.left, -1)}), admin);
        Json negative = enrolment(move.pupils[1], move.left, -1);
        negative["sync"] = 0;
        send("eleve-salle-annee", Json::array({negative}), admin);
        send("eleve-salle-annee", Json::array({enrolment(move.pupils[2], move.left, -1), enrolment(move.pupils[2], move.kept, -1)}), admin);
        send("eleve-salle-annee", Json::array({enrolment(move.pupils[2], move.kept, 1)}), admin);
        for (const std::string& pupil : move.pupils) {
            send("eleve", Json::array({Json{{"uuid", pupil}, {"id", 1}, {"nom", "Nouveau nom"}, {"telephone_1", "+243899999999"}}}),
                 move.teacherKept);
            [&] { QCOMPARE(pushPupilPhoto(pupil, "JPEG après", admin).status, 200); }();
        }
        return move;
    }

    // A teacher of the fixture's school who created a school of her own, with a room, a fee, a
    // pupil and its payment there; answers her token.
    std::string crossSchoolTeacher()
    {
        const std::string token = approvedMember("u-mallory-2", "+243811000001", "Enseignant");
        const std::string own = "ecole-mallory-2";
        [&] {
            foundSchool(token, "u-mallory-2", own, "École Mallory II", "aff-mallory-2-own");
            const std::vector<std::pair<const char*, Json>> rows{
                {"salle", Json{{"uuid", "salle-m2"}, {"id", 1}, {"ecole_uuid", own}}},
                {"frais", Json{{"uuid", "frais-m2"}, {"id", 1}, {"ecole_uuid", own}}},
                {"eleve", Json{{"uuid", "eleve-mallory"}, {"id", 1}, {"nom", "Mallory"}}},
                {"eleve-salle-annee", Json{{"uuid", "esa-mallory"}, {"id", 1}, {"ecole_uuid", own}, {"eleve_uuid", "eleve-mallory"}}},
                {"paiement", Json{{"uuid", "pay-m2"}, {"id", 1}, {"eleve_uuid", "eleve-mallory"}, {"frais_uuid", "frais-m2"}}},
            };
            for (const auto& [resource, row] : rows)
                QVERIFY2(bulk(resource, Json::array({row}), token).status == 200, resource);
        }();
        return token;
    }

    // A user who founded two schools, ecole-<name>-a and -b, and so administers both, with a
    // pupil eleve-<name> enrolled in each.
    struct TwoSchools {
        std::string token;
        std::string first;
        std::string second;
        std::string pupil;
    };
    TwoSchools administratorOfTwoSchools(const std::string& name, const std::string& telephone)
    {
        const std::string user = "u-" + name;
        TwoSchools two{registered(user, telephone), "ecole-" + name + "-a", "ecole-" + name + "-b", "eleve-" + name};
        [&] {
            foundSchool(two.token, user, two.first, "École " + name + " A", "aff-" + name + "-a");
            foundSchool(two.token, user, two.second, "École " + name + " B", "aff-" + name + "-b");
            QCOMPARE(bulk("eleve", Json::array({Json{{"uuid", two.pupil}, {"id", 1}, {"nom", "Deux"}}}), two.token).status, 200);
            for (const std::string& school : {two.first, two.second})
                QCOMPARE(bulk("eleve-salle-annee",
                              Json::array({Json{{"uuid", "esa-" + school}, {"id", 1}, {"ecole_uuid", school}, {"eleve_uuid", two.pupil},
                                                {"classe_uuid", "c"}}}),
                              two.token)
                             .status,
                         200);
        }();
        return two;
    }

private:
    int connectedSocket() const
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket);
            return -1;
        }
        return socket;
    }

    // The status of the answer to what was sent, 0 when none came within a few seconds.
    // An object of that many members, named prefix and a number, built at the cost of its size.
    static Json membersNamed(const std::string& prefix, int count)
    {
        Json object = Json::object();
        Json::object_t& members = object.get_ref<Json::object_t&>();
        for (int i = 0; i < count; ++i)
            members.emplace_back(prefix + std::to_string(i), i);
        return object;
    }

    // A request's head sent line after line, up to lines of them, until the server answers; what
    // it answered before closing.
    std::string flooded(const std::string& line, std::size_t lines,
                        const std::string& start = "GET " + kDorvel + "/get_reference_data HTTP/1.1\r\nHost: 127.0.0.1\r\n") const
    {
        const int socket = connectedSocket();
        if (socket < 0)
            return std::string();
        ::send(socket, start.data(), start.size(), MSG_NOSIGNAL);
        std::string answer;
        for (std::size_t sent = 0;;) {
            pollfd descriptor{socket, short(POLLIN | (sent < lines ? POLLOUT : 0)), 0};
            if (::poll(&descriptor, 1, 20000) <= 0)
                break;
            if (descriptor.revents & (POLLIN | POLLHUP | POLLERR)) {
                std::array<char, 4096> piece{};
                const ssize_t got = ::recv(socket, piece.data(), piece.size(), 0);
                if (got <= 0)
                    break;
                answer.append(piece.data(), std::size_t(got));
                sent = lines;
            } else if (::send(socket, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
                break;
            } else {
                ++sent;
            }
        }
        ::close(socket);
        return answer;
    }

    int statusOfRaw(const std::string& sent) const
    {
        const int socket = connectedSocket();
        if (socket < 0)
            return -1;
        const timeval wait{5, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL);
        char answer[64] = {};
        const ssize_t got = ::recv(socket, answer, sizeof answer - 1, 0);
        ::close(socket);
        const std::string line(answer, got > 0 ? std::size_t(got) : 0);
        return line.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(line.c_str() + 9) : 0;
    }

    static std::string head(const std::string& path, const std::string& token, const std::string& more)
    {
        return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (token.empty() ? std::string() : "Authorization: Bearer " + token + "\r\n")
            + more + "\r\n";
    }

    Reply sendPhoto(const std::string& path, const httplib::MultipartFormDataItems& form, const std::string& token) const
    {
        return replyOf(client().Post(path, bearing(token), form));
    }

    // The server process's peak resident memory, in KiB (0 when unread).
    qint64 serverPeakKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    // The bytes as gzip (or zlib's deflate) writes them, the input given piece by piece.
    static std::string deflated(const std::function<std::size_t(std::string&)>& nextPiece, bool gzip)
    {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
        std::string out;
        std::string piece;
        std::array<char, 64 * 1024> buffer{};
        int flush = Z_NO_FLUSH;
        do {
            piece.clear();
            flush = nextPiece(piece) == 0 ? Z_FINISH : Z_NO_FLUSH;
            stream.next_in = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_in = static_cast<uInt>(piece.size());
            do {
                stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
                stream.avail_out = static_cast<uInt>(buffer.size());
                deflate(&stream, flush);
                out.append(buffer.data(), buffer.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&stream);
        return out;
    }

    static std::string compressed(const std::string& text, bool gzip)
    {
        bool given = false;
        return deflated([&](std::string& piece) {
            if (!given)
                piece = text;
            given = true;
            return piece.size();
        }, gzip);
    }

    static std::string compressedZeros(std::size_t size, bool gzip)
    {
        std::size_t left = size;
        return deflated([&](std::string& piece) {
            piece.assign(std::min<std::size_t>(left, 1024 * 1024), '0');
            left -= piece.size();
            return piece.size();
        }, gzip);
    }

    // A form of that many bytes of parts with nothing in them, closed.
    static std::string compressedEmptyParts(std::size_t size, bool gzip)
    {
        static const std::string part = "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n\r\n";
        std::string parts;
        while (parts.size() + part.size() <= 1024 * 1024)
            parts += part;
        std::size_t left = size;
        bool closed = false;
        return deflated([&](std::string& piece) {
            if (left >= parts.size()) {
                piece = parts;
                left -= parts.size();
            } else if (!closed) {
                piece = "--b--\r\n";
                closed = true;
            }
            return piece.size();
        }, gzip);
    }

private Q_SLOTS:
    // A multipart text field that is no UTF-8 is refused, and whoever writes next is served as
    // before: the failed request leaves no transaction open behind it, after a restart too.
    void aFailedWriteUndoesItsRequestAlone()
    {
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-octets"}, {"id", 1}, {"telephone", "+243810000021"}}).status, 200);
        const std::string notText = "\xff\xfe\xc3\x28";
        const httplib::MultipartFormDataItems::value_type picture{"photo", "jpeg", "p.jpg", "image/jpeg"};
        struct Case {
            std::string path;
            std::string owner;
            std::string token;
        };
        const std::vector<Case> cases{
            {kDorvel + "/utilisateur/u-octets/photo", "utilisateur_uuid", std::string()},
            {kDorvel + "/eleve/" + kAnne + "/photo", "eleve_uuid", m_admin},
            {kDorvel + "/ecole/" + kEcole + "/photo", "ecole_uuid", m_admin},
        };
        int round = 0;
        for (const Case& c : cases) {
            const Reply attack = sendPhoto(c.path, {{"nom", notText, "", ""}, {c.owner, "x", "", ""}, picture}, c.token);
            const std::string room = "salle-apres-" + std::to_string(++round);
            const Reply next = bulk("salle", Json::array({Json{{"uuid", room}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin);
            QVERIFY2(next.status == 200, c.path.c_str());
            QVERIFY(storedRow("dorvel_salle", room).is_object());
            QVERIFY2(attack.status == 400, c.path.c_str());
            checkRefused(attack, 400);
        }
        restartServer();
        for (int i = 1; i <= round; ++i)
            QVERIFY(uuidsOf(pull(m_admin, {"dorvel_salle"})["dorvel_salle"]).count("salle-apres-" + std::to_string(i)));
        QCOMPARE(bulk("salle", Json::array({Json{{"uuid", "salle-apres-redemarrage"}, {"id", 1}, {"ecole_uuid", kEcole}}}), m_admin).status,
                 200);
    }

    // Who may send a body is known from the request's head: a request no one may send is
    // refused before its body is read, whatever body it announces, after a restart too.
    void requestsAreJudgedBeforeTheirBodies()
    {
        constexpr std::size_t kMiB = 1024 * 1024;
        struct Case {
            std::string path;
            std::string token;
            std::size_t length;
            int status;
        };
        const std::vector<Case> cases{
            {kApi + "/eleve/bulk", std::string(), 30 * kMiB, 401},
            {kApi + "/eleve/bulk", "dev-inconnu", 30 * kMiB, 401},
            // A token and no role that writes the table: refused before the rows are read.
            {kApi + "/eleve/bulk", m_outsider, 30 * kMiB, 403},
            {kApi + "/paiement/bulk", m_parent, 30 * kMiB, 403},
            {kDorvel + "/ecole", std::string(), 30 * kMiB, 401},
            {kApi + "/info-ecole/brouillons", std::string(), 30 * kMiB, 401},
            // A photo only for an account, a pupil or a school the server holds.
            {kDorvel + "/utilisateur/u-personne/photo", std::string(), 10 * kMiB, 404},
            {kDorvel + "/utilisateur/u-admin/photo", std::string(), 10 * kMiB, 401},
            {kDorvel + "/eleve/eleve-personne/photo", m_admin, 10 * kMiB, 404},
            {kDorvel + "/ecole/ecole-personne/photo", m_admin, 10 * kMiB, 404},
            {kDorvel + "/eleve/" + kAnne + "/photo", m_outsider, 10 * kMiB, 403},
        };
        const qint64 pupilPhotos = storedCount("photo_eleve");
        for (int run = 0; run < 2; ++run) {
            for (const Case& c : cases) {
                const std::string sent = head(c.path, c.token,
                                              "Content-Type: application/json\r\nContent-Length: " + std::to_string(c.length) + "\r\n");
                QVERIFY2(statusOfRaw(sent) == c.status, (c.path + " " + std::to_string(c.status)).c_str());
            }
            if (run == 0)
                restartServer();
        }
        QCOMPARE(storedCount("photo_eleve"), pupilPhotos);
        QVERIFY(storedRow("dorvel_utilisateur", "u-personne").is_null());
    }

    // A registration is one account and its photo one for that account; photos go to rows the
    // server holds and the caller may change.
    void registrationTakesOneAccountAndItsPhoto()
    {
        const qint64 accounts = storedCount("dorvel_utilisateur");
        const qint64 userPhotos = storedCount("photo_utilisateur");
        const qint64 pupilPhotos = storedCount("photo_eleve");
        const qint64 schoolPhotos = storedCount("photo_ecole");
        const httplib::MultipartFormDataItems::value_type picture{"photo", "jpeg", "p.jpg", "image/jpeg"};
        Json many = Json::array();
        for (int i = 0; i < 50; ++i)
            many.push_back(Json{{"uuid", "u-lot-" + std::to_string(i)}});
        struct Case {
            const char* what;
            std::function<Reply()> send;
            int status;
        };
        const std::vector<Case> cases{
            {"accounts in one registration", [&] { return post(kDorvel + "/utilisateur", Json{{"utilisateurs", many}}); }, 400},
            {"two accounts", [&] { return post(kDorvel + "/utilisateur", Json{{"utilisateurs", Json::array({many[0], many[1]})}}); }, 400},
            {"photo of no account", [&] { return sendPhoto(kDorvel + "/utilisateur/u-lot-3/photo", {picture}, std::string()); }, 404},
            {"photo of no pupil", [&] { return sendPhoto(kDorvel + "/eleve/eleve-fantome/photo", {picture}, m_admin); }, 404},
            {"photo of no school", [&] { return sendPhoto(kDorvel + "/ecole/ecole-fantome/photo", {picture}, m_admin); }, 404},
            {"pupil photo by a stranger", [&] { return sendPhoto(kDorvel + "/eleve/" + kPaul + "/photo", {picture}, m_outsider); }, 403},
        };
        for (const Case& c : cases) {
            const Reply reply = c.send();
            QVERIFY2(reply.status == c.status, c.what);
            checkRefused(reply, c.status);
        }
        QCOMPARE(storedCount("dorvel_utilisateur"), accounts);
        QCOMPARE(storedCount("photo_eleve"), pupilPhotos);
        QCOMPARE(storedCount("photo_ecole"), schoolPhotos);

        // The registration as the application sends it, then its photo sent twice: one photo.
        QCOMPARE(post(kDorvel + "/utilisateur", Json{{"uuid", "u-portrait"}, {"id", 1}, {"telephone", "+243810000022"}}).status, 200);
        for (const char* uuid : {"pu-1", "pu-2"}) {
            const httplib::MultipartFormDataItems form{{"id", "1", "", ""}, {"sync", "0", "", ""}, {"uuid", uuid, "", ""},
                                                      {"utilisateur_uuid", "u-portrait", "", ""}, picture};
            QCOMPARE(sendPhoto(kDorvel + "/utilisateur/u-portrait/photo", form, std::string()).status, 200);
        }
        QCOMPARE(storedCount("dorvel_utilisateur"), accounts + 1);
        QCOMPARE(storedCount("photo_utilisateur"), userPhotos + 1);
        QVERIFY(storedRow("photo_utilisateur", "pu-2").is_object());
    }

    // A statistics sheet's draft and its photos are kept with the rows, so that a restart between
    // them loses nothing; the drafts a user leaves uncommitted are bounded.
    void draftsAreKeptAndBounded()
    {
        const std::string drafts = kApi + "/info-ecole/brouillons";
        const Reply draft = post(drafts, Json{{"uuid", "f-garde"}, {"id", 3}, {"utilisateur_uuid", "u-admin"}}, m_admin);
        QCOMPARE(draft.status, 200);
        const std::string base = drafts + "/" + draft.body["data"]["draft_id"].get<std::string>();
        const httplib::MultipartFormDataItems photos{{"photo_1", "photo une", "photo_1.jpg", "image/jpeg"},
                                                    {"photo_9", "intruse", "photo_9.jpg", "image/jpeg"}};
        QCOMPARE(sendPhoto(base + "/photos", photos, m_admin).status, 200);
        restartServer();
        QCOMPARE(post(base + "/commit", Json::object(), m_admin).status, 200);
        const Json sheet = storedRow("info_ecole", "f-garde");
        QCOMPARE(QString::fromStdString(sheet.value("photo_1", std::string())), QString::fromLatin1(QByteArray("photo une").toBase64()));
        QVERIFY(!sheet.contains("photo_9"));
        QCOMPARE(post(base + "/commit", Json::object(), m_admin).status, 404);

        const qint64 kept = storedCount("_brouillons");
        std::vector<std::string> ids;
        for (int i = 0; i < 7; ++i) {
            const Reply sent = post(drafts, Json{{"uuid", "f-lot-" + std::to_string(i)}, {"id", 1}, {"utilisateur_uuid", "u-parent"}}, m_parent);
            QCOMPARE(sent.status, 200);
            ids.push_back(sent.body["data"]["draft_id"].get<std::string>());
        }
        QCOMPARE(storedCount("_brouillons"), kept + 4);
        restartServer();
        QCOMPARE(post(drafts + "/" + ids.front() + "/commit", Json::object(), m_parent).status, 404);
        QCOMPARE(post(drafts + "/" + ids.back() + "/commit", Json::object(), m_parent).status, 200);
        QVERIFY(storedRow("info_ecole", "f-lot-6").is_object());
    }

    // Clients that send their request's head a line at a time hold no worker thread for long:
    // a normal request is served meanwhile, and they are let go with no answer.
    void slowClientsHoldNoWorker()
    {
        constexpr int kSlow = 12;
        std::vector<int> slow;
        for (int i = 0; i < kSlow; ++i) {
            const int socket = connectedSocket();
            QVERIFY(socket >= 0);
            const std::string line = "GET /demo/dorvel/get_reference_data HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            ::send(socket, line.data(), line.size(), MSG_NOSIGNAL);
            slow.push_back(socket);
        }
        const auto closeAll = qScopeGuard([&] {
            for (const int socket : slow)
                ::close(socket);
        });
        std::atomic<bool> stop{false};
        // A header line every two seconds, for a minute at most.
        std::thread trickle([&] {
            for (int round = 0; round < 30 && !stop; ++round) {
                for (int slice = 0; slice < 40 && !stop; ++slice)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::string line = "X-Lent-" + std::to_string(round) + ": 1\r\n";
                for (const int socket : slow)
                    ::send(socket, line.data(), line.size(), MSG_NOSIGNAL);
            }
        });
        const auto stopTrickle = qScopeGuard([&] {
            stop = true;
            trickle.join();
        });
        QCOMPARE(get(kDorvel + "/get_reference_data").status, 200);
        for (const int socket : slow) {
            const timeval wait{15, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char answer[16] = {};
            const ssize_t got = ::recv(socket, answer, sizeof answer, 0);
            // Closed by the server (an end or a reset), not left waiting, and never answered.
            QVERIFY2(got == 0 || (got < 0 && errno == ECONNRESET), got > 0 ? "answered" : "left waiting");
        }
    }

    // The head of a request is bounded in lines and bytes: eight floods at once, of header lines
    // or of one endless line, are refused as they come and leave no memory behind, while another
    // caller is answered.
    void headsAreBoundedAsTheyCome()
    {
        restartServer(Memory::measured);
        const qint64 before = serverPeakKiB();
        QVERIFY(before > 0);
        // Short lines past the bound of lines, long ones past that of bytes, and one endless line.
        const std::string kib(1022, 'x');
        const std::vector<std::string> floods{"X: 1\r\n", "X-Deluge: " + kib.substr(10) + "\r\n", kib};
        for (const std::string& line : floods) {
            std::vector<std::string> answers(8);
            std::vector<std::thread> senders;
            for (std::string& answer : answers)
                senders.emplace_back([&] { answer = flooded(line, 100000); });
            const Reply meanwhile = pullReply(m_admin, {"dorvel_salle"});
            for (std::thread& sender : senders)
                sender.join();
            QCOMPARE(meanwhile.status, 200);
            for (const std::string& answer : answers) {
                QVERIFY2(answer.rfind("HTTP/1.1 431 ", 0) == 0, answer.substr(0, 64).c_str());
                const Json body = Json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
                QVERIFY(body.value("status", std::string()) == "error");
                QVERIFY(body.value("message", std::string()).find("en-têtes") != std::string::npos);
            }
        }
        const qint64 grownMiB = (serverPeakKiB() - before) / 1024;
        QVERIFY2(grownMiB < 32, qPrintable(QStringLiteral("%1 MiB").arg(grownMiB)));
        // A device's head, its token and a dozen headers, is far within the bound.
        httplib::Headers headers = bearing(m_admin);
        for (int i = 0; i < 12; ++i)
            headers.emplace("X-Appareil-" + std::to_string(i), std::string(200, 'a'));
        QCOMPARE(client().Get(kDorvel + "/get_reference_data", headers)->status, 200);
    }

    // A chunk's size line is bounded: four connections sending one that never ends are answered
    // 400 as it passes its bound and leave no memory behind, while another caller is answered; a
    // body in chunks with an extension is read as before.
    void chunkLinesAreBoundedAsTheyCome()
    {
        restartServer(Memory::measured);
        const qint64 before = serverPeakKiB();
        QVERIFY(before > 0);
        const std::string start = head(kDorvel + "/utilisateur", std::string(),
                                       "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n")
            + "5;e=";
        std::vector<std::string> answers(4);
        std::vector<std::thread> senders;
        for (std::string& answer : answers)
            // Up to 64 MiB of one line, or its answer.
            senders.emplace_back([&] { answer = flooded(std::string(64 * 1024, 'e'), 1024, start); });
        const Reply meanwhile = pullReply(m_admin, {"dorvel_salle"});
        for (std::thread& sender : senders)
            sender.join();
        QCOMPARE(meanwhile.status, 200);
        for (const std::string& answer : answers) {
            QVERIFY2(answer.rfind("HTTP/1.1 400 ", 0) == 0, answer.substr(0, 64).c_str());
            const Json body = Json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
            QVERIFY(body.value("message", std::string()).find("ligne de morceau") != std::string::npos);
        }
        const qint64 grownMiB = (serverPeakKiB() - before) / 1024;
        QVERIFY2(grownMiB < 32, qPrintable(QStringLiteral("%1 MiB").arg(grownMiB)));
        QVERIFY(storedRow("dorvel_utilisateur", "u-morceaux").is_null());
        const std::string row = Json{{"uuid", "u-morceaux"}, {"id", 1}, {"telephone", "+243810000077"}}.dump();
        const std::string chunks = head(kDorvel + "/utilisateur", std::string(),
                                        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n")
            + "a;nom=valeur\r\n" + row.substr(0, 10) + "\r\n" + QByteArray::number(qulonglong(row.size() - 10), 16).toStdString()
            + "\r\n" + row.substr(10) + "\r\n0\r\n\r\n";
        QCOMPARE(statusOfRaw(chunks), 200);
        QVERIFY(storedRow("dorvel_utilisateur", "u-morceaux")["telephone"] == "+243810000077");
    }

    // The server starts as one plain process bearing its program's name: found by it, and not
    // started again with an environment of its own.
    void startsAsOneProcessOfItsName()
    {
        const QString pid = QString::number(m_process.processId());
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QVERIFY(comm.open(QIODevice::ReadOnly));
        // The kernel keeps the first 15 bytes of a program's name.
        QCOMPARE(comm.readAll().trimmed(), QFileInfo(QStringLiteral(DORVEL_DEV_SERVER)).fileName().left(15).toUtf8());
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        QByteArray tunables;
        for (const QByteArray& variable : environ.readAll().split('\0'))
            if (variable.startsWith("GLIBC_TUNABLES="))
                tunables = variable.mid(15);
        QCOMPARE(tunables, qgetenv("GLIBC_TUNABLES"));
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
                 QFileInfo(QStringLiteral(DORVEL_DEV_SERVER)).canonicalFilePath());
    }

    // Each request costs what it asks, whatever the server holds: a list of 5,000 assignments, the
    // photo of a pupil enrolled 10,000 times, a pull naming a table 100 times, a family's pull of
    // wide marks, a row of wide objects and registrations of 1 MiB, kept and read again at a
    // start, are each answered while another caller's pull is answered too.
    void requestsCostWhatTheyAsk()
    {
        const QString shared = dataFile();
        stopServer();
        startServer(m_folder.filePath(QStringLiteral("costs.db")));
        const auto back = qScopeGuard([&] {
            stopServer();
            startServer(shared);
        });
        const std::string school = "ecole-cout";
        const std::string pupil = "eleve-cout";
        const std::string founder = registered("u-cout", "+243817000001");
        foundSchool(founder, "u-cout", school, "École des coûts", "aff-cout");
        QCOMPARE(bulk("eleve", Json::array({Json{{"uuid", pupil}, {"id", 1}, {"nom", "Kasa"}}}), founder).status, 200);
        Json enrolments = Json::array();
        for (int i = 0; i < 10000; ++i)
            enrolments.push_back(Json{{"uuid", "esa-cout-" + std::to_string(i)}, {"id", 1}, {"ecole_uuid", school},
                                      {"eleve_uuid", pupil}, {"classe_uuid", "c"}});
        QCOMPARE(bulk("eleve-salle-annee", enrolments, founder).status, 200);
        const httplib::MultipartFormDataItems photo{{"sync", "0", "", ""}, {"eleve_uuid", pupil, "", ""},
                                                    {"photo", "JPEG Kasa", pupil + ".jpg", "image/jpeg"}};
        QCOMPARE(sendPhoto(kDorvel + "/eleve/" + pupil + "/photo", photo, founder).status, 200);
        const std::string parent = registered("u-cout-parent", "+243817000002");
        Json grant = ownSchoolAssignment("aff-cout-parent", "u-cout-parent", "Parent", school, pupil);
        grant["date_affectation"] = nullptr;
        QCOMPARE(sendAssignment(grant, parent).status, 200);
        grant["date_affectation"] = "2026-09-03";
        QCOMPARE(sendAssignment(grant, founder).status, 200);
        QCOMPARE(bulk("type-evaluation", Json::array({Json{{"uuid", "te-cout"}, {"id", 1}, {"ecole_uuid", school}}}), founder).status, 200);
        QCOMPARE(bulk("evaluation", Json::array({Json{{"uuid", "ev-cout"}, {"id", 1}, {"type_evaluation_uuid", "te-cout"}}}), founder)
                     .status,
                 200);
        // Marks of a whole class under names alike but for their ends, as the pupils' uuids are.
        Json marks = membersNamed("eleve-" + std::string(1000, 'x'), 9999);
        marks.get_ref<Json::object_t&>().emplace_back(pupil, 17);
        QCOMPARE(bulk("cote", Json::array({Json{{"uuid", "cote-cout"}, {"id", 1}, {"evaluation_uuid", "ev-cout"}, {"cotes", marks.dump()}}}),
                      founder)
                     .status,
                 200);

        const std::string lister = registered("u-cout-liste", "+243817000003");
        Json requests = Json::array();
        for (int i = 0; i < 5000; ++i) {
            Json row = ownSchoolAssignment("aff-cout-liste-" + std::to_string(i), "u-cout-liste", "Enseignant", school);
            row["date_affectation"] = nullptr;
            requests.push_back(row);
        }
        Json repeated{{"ecole_uuid", school}, {"eleve_uuid", pupil}, {"tables", Json::array()}};
        for (int i = 0; i < 100; ++i)
            repeated["tables"].push_back(Json{{"table", "dorvel_eleve_salle_annee"}, {"sync", i % 2}});
        Json wide = Json::object();
        for (int object = 0; object < 40; ++object)
            wide.get_ref<Json::object_t&>().emplace_back("o" + std::to_string(object), membersNamed("m", 9990));
        const auto pullOf = [&](const std::string& token, const char* table) {
            return post(kDorvel + "/sync/tables",
                        Json{{"ecole_uuid", school}, {"tables", Json::array({Json{{"table", table}, {"sync", 0}}})}}, token);
        };
        struct Case {
            const char* what;
            std::function<bool()> answered;
        };
        const std::vector<Case> cases{
            {"5,000 assignments", [&] {
                 const Reply reply = post(kDorvel + "/affectation", Json{{"affectations", requests}}, lister);
                 return reply.status == 200 && reply.body["data"].size() == 5000;
             }},
            {"photo of a pupil enrolled 10,000 times", [&] {
                 const httplib::Result result = client().Get(kDorvel + "/eleve/" + pupil + "/photo", bearing(parent));
                 return result && result->status == 200 && result->body == "JPEG Kasa";
             }},
            {"a table named 100 times", [&] {
                 const Reply reply = post(kDorvel + "/sync/tables", repeated, parent);
                 return reply.status == 200 && reply.body["data"].size() == 1
                     && reply.body["data"]["dorvel_eleve_salle_annee"].size() == 10000;
             }},
            {"a family's pull of wide marks", [&] {
                 const Reply reply = post(kDorvel + "/sync/tables",
                                          Json{{"ecole_uuid", school}, {"eleve_uuid", pupil},
                                               {"tables", Json::array({Json{{"table", "dorvel_cote"}, {"sync", 0}}})}},
                                          parent);
                 return reply.status == 200 && reply.body["data"]["dorvel_cote"].size() == 1
                     && reply.body["data"]["dorvel_cote"][0]["cotes"] == Json{{pupil, 17}}.dump();
             }},
            {"a row of 40 objects of 9,990 members", [&] {
                 const Reply reply = bulk("message", Json::array({Json{{"uuid", "m-large"}, {"id", 1}, {"niveau_uuid", school},
                                                                       {"objet", "Annexe"}, {"annexe", wide}}}),
                                          founder);
                 return reply.status == 200 && reply.body["data"].size() == 1;
             }},
            {"12 registrations of 1 MiB", [&] {
                 const Json notes = membersNamed("note-" + std::string(80, 'n'), 9000);
                 for (int i = 0; i < 12; ++i)
                     if (post(kDorvel + "/utilisateur", Json{{"uuid", "u-cout-gros-" + std::to_string(i)}, {"id", 1},
                                                             {"telephone", "+24381800000" + std::to_string(i)}, {"notes", notes}})
                             .status
                         != 200)
                         return false;
                 return true;
             }},
        };
        for (const Case& c : cases) {
            std::atomic<bool> done{false};
            bool answered = false;
            std::thread costly([&] {
                answered = c.answered();
                done = true;
            });
            // Every pull made while the request is served is answered, none left waiting until dropped.
            std::vector<int> meanwhile;
            do
                meanwhile.push_back(pullOf(founder, "dorvel_salle").status);
            while (!done);
            costly.join();
            QVERIFY2(answered, c.what);
            QVERIFY2(std::all_of(meanwhile.begin(), meanwhile.end(), [](int status) { return status == 200; }), c.what);
        }
        // Started again with them kept: every row is read back whole (read here as a map, which
        // reads wide objects at the cost of their size).
        restartServer();
        const httplib::Result messages = client().Post(kDorvel + "/message/sync", bearing(founder),
                                                       Json{{"sync", 0}, {"niveau_uuid", Json::array({school})}}.dump(), "application/json");
        QVERIFY(messages);
        QCOMPARE(messages->status, 200);
        const nlohmann::json pulled = nlohmann::json::parse(messages->body)["data"];
        QCOMPARE(pulled.size(), size_t(1));
        QVERIFY(pulled[0]["annexe"] == nlohmann::json::parse(wide.dump()));
        const std::string hisMark = Json{{pupil, 17}}.dump();
        QVERIFY(pullOf(parent, "dorvel_cote").body["data"]["dorvel_cote"][0]["cotes"] == hisMark);
        QCOMPARE(post(kDorvel + "/sync/tables", repeated, parent).body["data"]["dorvel_eleve_salle_annee"].size(), size_t(10000));
    }

    // The largest answers are compressed with gzip when the client takes it, never with the
    // slowest brotli, and sent as they are otherwise.
    void largeAnswersAreCompressedQuickly()
    {
        const std::vector<std::pair<std::string, std::string>> cases{
            {"gzip, deflate, br", "gzip"}, {"br, gzip", "gzip"}, {"br", ""}, {"gzip;q=0, br", ""}, {"identity", ""}};
        Json body{{"ecole_uuid", kEcole}, {"tables", Json::array({Json{{"table", "dorvel_eleve"}, {"sync", 0}}})}};
        for (const auto& [accepted, coding] : cases) {
            httplib::Headers headers = bearing(m_admin);
            headers.emplace("Accept-Encoding", accepted);
            const httplib::Result result = client().Post(kDorvel + "/sync/tables", headers, body.dump(), "application/json");
            QVERIFY(result);
            QCOMPARE(result->status, 200);
            QVERIFY2(result->get_header_value("Content-Encoding") == coding, accepted.c_str());
            QCOMPARE(Json::parse(result->body)["data"]["dorvel_eleve"].size(), size_t(47));
        }
    }

    // A body's length is said once, in digits: otherwise where it ends is guesswork, and the
    // request is refused with nothing stored.
    void aBodyLengthIsSaidOnce()
    {
        const std::string body = Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Deux longueurs"}}.dump();
        const std::string length = std::to_string(body.size());
        const std::vector<std::string> lengths{
            "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n",
            "Content-Length: " + length + "\r\nContent-Length: 2\r\n",
            "Content-Length: 2\r\ncontent-length: " + length + "\r\n",
            "Content-Length: +" + length + "\r\n",
            "Content-Length: " + length + ", " + length + "\r\n",
        };
        for (const std::string& said : lengths) {
            const std::string sent = head(kDorvel + "/ecole", m_admin, "Content-Type: application/json\r\n" + said) + body;
            QVERIFY2(statusOfRaw(sent) == 400, said.c_str());
        }
        QCOMPARE(QString::fromStdString(storedRow("dorvel_ecole", kEcole)["nom"].get<std::string>()), QStringLiteral("Saint-Éloi"));
        QCOMPARE(statusOfRaw(head(kDorvel + "/ecole", m_admin, "Content-Type: application/json\r\nContent-Length: " + length + "\r\n") + body),
                 200);
        QVERIFY(storedRow("dorvel_ecole", kEcole)["nom"] == "Deux longueurs");
        QCOMPARE(post(kDorvel + "/ecole", Json{{"uuid", kEcole}, {"id", 1}, {"nom", "Saint-Éloi"}}, m_admin).status, 200);
    }

    // The README's requests, from a registration to a pull, a bulk and one's own assignments,
    // work as written: its curl examples run against the server, each answered ok, its room sent
    // as the application sends rooms.
    void theReadmesRequestsWorkAsWritten()
    {
        QFile readme(QStringLiteral(DORVEL_DEV_SERVER_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const qsizetype section = text.indexOf(QLatin1String("\n## Trying it with curl\n"));
        QVERIFY(section >= 0);
        const qsizetype start = text.indexOf(QLatin1String("\n```sh\n"), section);
        const qsizetype end = text.indexOf(QLatin1String("\n```\n"), start + 1);
        QVERIFY(start >= 0 && end > start);
        const QString script = text.mid(start + 7, end - start - 7);
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty());

        QProcess server;
        const int port = LocalTestServer::portForAServer();
        auto stop = qScopeGuard([&] { stopProcess(server); });
        startInMemory(server, port);

        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SERVER"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-e"), QStringLiteral("-c"), script});
        QVERIFY(shell.waitForFinished(hungWaitMs()));
        const QByteArray errors = shell.readAllStandardError();
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0, errors.constData());
        std::vector<Json> answers;
        for (const QByteArray& line : shell.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                answers.push_back(Json::parse(line.toStdString(), nullptr, false));
        // Registration, school, assignment, bulk, pull, own assignments (the token is kept aside).
        QCOMPARE(answers.size(), std::size_t(6));
        for (const Json& answer : answers)
            QVERIFY2(answer.value("status", std::string()) == "ok", answer.dump().c_str());
        QCOMPARE(uuidsOf(answers[4]["data"]["dorvel_salle"]), std::set<std::string>{"salle-essai"});
        QCOMPARE(uuidsOf(answers[5]["data"]), std::set<std::string>{"aff-essai"});
        // Its room is sent as the application sends rooms: every column of its table of rooms, a
        // class of the reference lists.
        const Json room = answers[4]["data"]["dorvel_salle"][0];
        for (const QString& column : SchemaDefinition::table(QStringLiteral("dorvel_salle")).columnNames())
            QVERIFY2(room.contains(column.toStdString()), qPrintable(column));
        httplib::Client c("127.0.0.1", port);
        const httplib::Result reference = c.Get(kDorvel + "/get_reference_data");
        QVERIFY(reference);
        QVERIFY(uuidsOf(Json::parse(reference->body)["data"]["dorvel_classe"]).count(room.value("classe_uuid", std::string())));
    }

    // The server starts with its lines: where it listens, the address to give an application, the
    // accepted code, where its rows are kept, and its own process id with the command that stops
    // it (a name finds every user's server on a shared machine). That command stops it cleanly.
    void theStartLinesTellHowToStopIt()
    {
        QProcess server;
        const int port = LocalTestServer::portForAServer();
        auto stop = qScopeGuard([&] { stopProcess(server); });
        startInMemory(server, port);
        QByteArray printed;
        QVERIFY(waitUntil([&] {
            printed += server.readAllStandardOutput();
            return printed.count('\n') >= 5;
        }));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QString pid = QString::number(server.processId());
        QCOMPARE(QString::fromUtf8(printed).split(QLatin1Char('\n')).mid(0, 5),
                 (QStringList{QStringLiteral("Serveur de développement Dorvel sur ") + address,
                              QStringLiteral("Lancer l'application avec DORVEL_SERVER_URL=") + address,
                              QStringLiteral("Code de validation accepté : DORVEL1"), QStringLiteral("Données en mémoire seulement"),
                              QStringLiteral("Processus %1 : l'arrêter avec kill %1").arg(pid)}));
        QProcess shell;
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill ") + pid});
        QVERIFY(shell.waitForFinished(hungWaitMs()));
        QCOMPARE(shell.exitCode(), 0);
        QVERIFY(server.waitForFinished(hungWaitMs()));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    // Every request the server answers has its line on standard output, whatever answered it:
    // the routes, the check of its headers, or the reading of its body.
    void everyAnswerHasItsLine()
    {
        QProcess server;
        const int port = LocalTestServer::portForAServer();
        auto stop = qScopeGuard([&] { stopProcess(server); });
        startInMemory(server, port);
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(hungWaitMs() / 1000, 0);
        QCOMPARE(c.Get(kDorvel + "/get_reference_data?x=1")->status, 200);
        QCOMPARE(c.Post(kApi + "/salle/bulk", "[]", "application/json")->status, 401);
        const httplib::Result inflated = c.Post(kDorvel + "/utilisateur", httplib::Headers{{"Content-Encoding", "gzip"}},
                                                compressedZeros(4 * 1024 * 1024, true), "application/json");
        QVERIFY(inflated);
        QCOMPARE(inflated->status, 413);
        // Refused for its head as it came, or for a chunk line past its bound. Their connections
        // stay open until the server has ended: an answer's line is written before the answer
        // goes, not once the client has closed.
        std::vector<int> kept;
        auto closeKept = qScopeGuard([&] {
            for (const int socket : kept)
                ::close(socket);
        });
        const auto answerOfRaw = [&](const std::string& sent) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::string answer(16, '\0');
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                ::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL);
                answer.resize(std::size_t(std::max<ssize_t>(0, ::recv(socket, answer.data(), answer.size(), 0))));
            }
            kept.push_back(socket);
            return answer;
        };
        const std::string endless = head(kDorvel + "/utilisateur", std::string(), "Transfer-Encoding: chunked\r\n") + "5;e="
            + std::string(8 * 1024, 'e');
        QVERIFY(answerOfRaw(endless).rfind("HTTP/1.1 400", 0) == 0);
        std::string flood = "GET " + kDorvel + "/get_reference_data?flot=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < 200; ++i)
            flood += "X: 1\r\n";
        QVERIFY(answerOfRaw(flood).rfind("HTTP/1.1 431", 0) == 0);
        server.terminate();
        QVERIFY(server.waitForFinished(hungWaitMs()));
        const QString printed = QString::fromUtf8(server.readAllStandardOutput());
        for (const char* line : {" GET /demo/dorvel/get_reference_data?x=1 -> 200\n", " POST /demo/api/salle/bulk -> 401\n",
                                 " POST /demo/dorvel/utilisateur -> 413\n", " GET /demo/dorvel/get_reference_data?flot=1 -> 431\n",
                                 " POST /demo/dorvel/utilisateur -> 400\n"})
            QVERIFY2(printed.contains(QLatin1String(line)), qPrintable(printed));
    }
};

QTEST_GUILESS_MAIN(TestDevServerAccess)
#include "test_dev_server_access.moc"
