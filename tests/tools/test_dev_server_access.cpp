#include "support/child_error_log.h"
#include "support/local_test_server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

const std::string kDorvel = "/demo/dorvel";
const std::string kApi = "/demo/api";
const std::string kEcole = "ecole-se";
const std::string kAnne = "eleve-anne";
const std::string kPaul = "eleve-paul";
const char* const kUnknownToken = "Session inconnue : identifiez-vous de nouveau (jeton absent ou expiré).";

struct Reply {
    int status = 0;
    Json body;
};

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

    QString dataFile() const { return m_folder.filePath(QStringLiteral("dev_server.db")); }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", m_port);
        c.set_read_timeout(20, 0);
        c.set_write_timeout(20, 0);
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

    Json pull(const std::string& token, const std::vector<std::string>& tables, const Json& extra = Json::object()) const
    {
        Json body{{"ecole_uuid", kEcole}, {"tables", Json::array()}};
        for (const std::string& table : tables)
            body["tables"].push_back(Json{{"table", table}, {"sync", 0}});
        body.update(extra);
        const Reply reply = post(kDorvel + "/sync/tables", body, token);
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
        QCOMPARE(bulk("paiement", Json::array({Json{{"uuid", "pay-anne"}, {"id", 1}, {"eleve_uuid", kAnne}, {"montant", 40.0}}}),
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
        m_process.setProgram(QStringLiteral(DORVEL_DEV_SERVER));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), dataFile()});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        QVERIFY(m_process.waitForStarted(5000));
        // Ready once it answers; a server that never comes ends the wait with the process.
        while (get(kDorvel + "/get_reference_data").status != 200 && m_process.state() == QProcess::Running)
            QTest::qWait(20);
        QCOMPARE(m_process.state(), QProcess::Running);
        seed();
    }

    // A report of the server fails the test function during which it came.
    void cleanup() { checkNoNewReport(); }

    void cleanupTestCase()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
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

    // A token only for the telephone registered with the uuid; a parent pulls its own assignments.
    void verifyChecksTheTelephone()
    {
        const Reply forged = post(kDorvel + "/utilisateur/verify",
                                  Json{{"uuid", "u-admin"}, {"telephone", "0999999999"}, {"code_validation", "DORVEL1"}});
        QCOMPARE(forged.status, 200);
        QVERIFY(forged.body["data"]["verified"] == false);
        QVERIFY(!forged.body["data"].contains("token"));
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
};

QTEST_GUILESS_MAIN(TestDevServerAccess)
#include "test_dev_server_access.moc"
