/*
 * Gives the synchronisation tests a real store, a scripted local HTTP server and short calls to
 * fill, run and inspect them. A test calls setUp(), inserts rows, scripts answers, runs a cycle,
 * then reads the store through rows() or value() and the sent requests through bodiesTo() or
 * countTo(). SyncService and AppDatabase are reached through shared instances, so setUp() has to
 * come before the other calls and tearDown() after them.
 */
#pragma once

#include "services/json.h"
#include "services/sync_service.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "support/server_test_environment.h"
#include "support/stdout_capture.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// An answer of the test server with its status, body and content type.
inline LocalTestServer::Answer answerOf(int status, const QByteArray& body,
                                       const QByteArray& contentType = QByteArrayLiteral("application/json"))
{
    LocalTestServer::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.contentType = contentType;
    return answer;
}

// A fresh store, the local test server as the REST server and a local user; the synchronisation
// tests script the answers and run real cycles.
class SyncFixture {
public:
    std::unique_ptr<ServerTestEnvironment> env;
    std::shared_ptr<SqlConnection> db;

    // addLocalUser() stores it as the uuid and addAssignment() as utilisateur_uuid, which makes
    // the assignments belong to that user.
    static constexpr const char* kLocalUser = "u-local";

    void setUp()
    {
        env = std::make_unique<ServerTestEnvironment>();
        SyncService::instance().resetForTests();
        SyncService::instance().setDurations(2s, 1200s);
        db = await(AppDatabase::instance().database());
    }

    void tearDown()
    {
        // Reverse order of setUp(): the service is reset while store and server still exist, and
        // the connection is let go before the environment.
        SyncService::instance().resetForTests();
        db.reset();
        env.reset();
    }

    void exec(const QString& sql, const QVariantList& args = {}) { await(db->execute(sql, args)); }
    SqlRows rows(const QString& sql, const QVariantList& args = {}) { return await(db->query(sql, args)); }
    // Takes the first entry of the first row, so the SELECT should name a single column. Without a
    // row the QVariant is invalid and its toLongLong() is 0, the same as a stored 0.
    QVariant value(const QString& sql, const QVariantList& args = {})
    {
        const SqlRows found = rows(sql, args);
        return found.isEmpty() || found.first().isEmpty() ? QVariant() : found.first().begin()->second;
    }

    // Tests give credentials in the clear; protectCredentials() treats the row before it reaches
    // the table, which a direct db->insert() would skip.
    void insert(const QString& table, const SqlRow& row)
    {
        await(db->insert(table, AppDatabase::protectCredentials(table, row)));
    }

    // The positive sync means that nothing waits to be sent; a test that wants this user pushed
    // sets sync to 0 or below afterwards.
    void addLocalUser(const QString& code = QStringLiteral("123456"))
    {
        insert(QStringLiteral("dorvel_utilisateur"),
               {{"uuid", QString::fromLatin1(kLocalUser)}, {"id", 1}, {"sync", 3}, {"nom", QStringLiteral("Moi")},
                {"telephone", QStringLiteral("+243000")}, {"code_validation", code},
                {"mot_de_passe", QStringLiteral("secret")}, {"type_utilisateur", 1}});
    }

    void addRole(const QString& uuid, const QString& nom)
    {
        insert(QStringLiteral("dorvel_droit"), {{"uuid", uuid}, {"id", 1}, {"sync", 1}, {"nom", nom}});
    }

    // An unapproved assignment is one whose date_affectation is null.
    void addAssignment(const QString& uuid, const QString& ecole, const QString& droit, bool approved = true,
                       const QVariant& code = {})
    {
        insert(QStringLiteral("dorvel_affectation"),
               {{"uuid", uuid}, {"id", 1}, {"sync", 2}, {"utilisateur_uuid", QString::fromLatin1(kLocalUser)},
                {"ecole_uuid", ecole}, {"droit_uuid", droit},
                {"date_affectation", approved ? QVariant(QStringLiteral("2024-01-01")) : QVariant()}, {"code", code}});
    }

    void addSchool(const QString& uuid, const QStringList& rooms = {})
    {
        insert(QStringLiteral("dorvel_ecole"), {{"uuid", uuid}, {"id", 1}, {"sync", 1}, {"nom", uuid}});
        for (const QString& room : rooms)
            insert(QStringLiteral("dorvel_salle"), {{"uuid", room}, {"id", 1}, {"sync", 1}, {"ecole_uuid", uuid}});
    }

    void answerOk(const QString& method, const QString& path, const Json& data)
    {
        env->server().answerJson(method, path, 200, QByteArray::fromStdString(Json{{"status", "ok"}, {"data", data}}.dump()));
    }

    void answerVerifyOk()
    {
        answerOk(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/utilisateur/verify"),
                 Json{{"verified", true}, {"token", "jeton"}});
    }

    bool runCycle() { return await(SyncService::instance().triggerAffectationSyncNow()); }

    // A cycle that must run; answers its log lines (empty when it did not run).
    QString runCycleLogged()
    {
        bool ran = false;
        QString log;
        {
            // The inner block ends the capture before the result is chosen; the text has to be
            // read while the capture still exists.
            StdoutCapture capture;
            ran = runCycle();
            log = capture.text();
        }
        return ran ? log : QString();
    }

    // A cycle's outcome and the log lines it wrote.
    struct LoggedCycle {
        CycleOutcome outcome;
        QString log;
    };
    LoggedCycle runCycleWithOutcome()
    {
        StdoutCapture capture;
        const CycleOutcome outcome = await(SyncService::instance().triggerAffectationSyncWithOutcome());
        return {outcome, capture.text()};
    }

    // parse() throws on a body that is not JSON, such as a multipart photo upload; read those
    // through requestsTo() or count them with countTo().
    static Json body(const LocalTestServer::Request& request) { return Json::parse(request.body.toStdString()); }

    QList<Json> bodiesTo(const QString& path) const
    {
        QList<Json> bodies;
        for (const auto& request : env->server().requestsTo(path))
            bodies.append(body(request));
        return bodies;
    }

    int countTo(const QString& path) const { return static_cast<int>(env->server().requestsTo(path).size()); }
};
