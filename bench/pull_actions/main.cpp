#include "config/app_mode.h"
#include "database/app_database.h"
#include "database/schema_definition.h"
#include "database/sql_connection.h"
#include "services/api_client.h"
#include "services/json.h"
#include "services/sync_batch.h"
#include "services/sync_service.h"
#include "support/local_test_server.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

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

int kRows = 50000;
const QString kTable = QStringLiteral("dorvel_eleve");

Json studentRow(int i)
{
    const std::string n = std::to_string(i);
    return Json{{"action", "I"},
                {"uuid", "eleve-" + n},
                {"id", i},
                {"sync", i},
                {"nom", "Nom" + n},
                {"postnom", "Postnom" + n},
                {"prenom", "Prenom" + n},
                {"sexe", i % 2 ? "M" : "F"},
                {"date_naissance", "2012-04-05"},
                {"lieux_naissance", "Kinshasa"},
                {"adresse", "Avenue " + n},
                {"telephone_1", "+24381" + n},
                {"matricule_epst", "M" + n},
                {"province_origine_id", 1 + i % 26},
                {"date_enregistrement", "2024-09-01T08:00:00.000"}};
}

void check(int code, sqlite3* db)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows, already in memory, written with one prepared statement in one transaction.
double bareInsertMs(const QString& path, const Json& rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, SchemaDefinition::createStatement(kTable).toUtf8().constData(), nullptr, nullptr, nullptr), db);
    const Json& first = rows.front();
    std::string columns;
    std::string marks;
    std::vector<std::string> names;
    for (auto it = first.begin(); it != first.end(); ++it) {
        if (it.key() == "action")
            continue;
        names.push_back(it.key());
        columns += (columns.empty() ? "" : ", ") + it.key();
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT OR REPLACE INTO dorvel_eleve (" + columns + ") VALUES (" + marks + ")";

    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), db);
    for (const Json& row : rows) {
        for (size_t i = 0; i < names.size(); ++i) {
            const Json& value = row[names[i]];
            const int index = static_cast<int>(i + 1);
            if (value.is_number_integer())
                sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
            else
                sqlite3_bind_text(statement, index, value.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
        }
        check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return elapsed;
}

// The answer fetched by the real client, decoded, and applied through the action-row step.
double pulledMs(const Json& answer)
{
    LocalTestServer server;
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    // With a charset the test server leaves the body uncompressed: its own compression, which a
    // remote server would do on its side, is not the client's cost.
    server.answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"),
                  answerOf(200, QByteArray::fromStdString(answer.dump()),
                                          QByteArrayLiteral("application/json; charset=utf-8")));
    const auto connection = await(AppDatabase::instance().database());

    QElapsedTimer timer;
    timer.start();
    const JsonResponse response =
        await(ApiClient::instance().post(QStringLiteral("/sync/tables"), Json{{"ecole_uuid", "bench"}}));
    if (!response.data)
        throw std::runtime_error("no answer: " + response.error.value_or(QString()).toStdString() + " status " + std::to_string(response.statusCode));
    const double fetched = timer.nsecsElapsed() / 1e6;
    SyncBatch batch;
    SyncService::_applyActions(batch, (*response.data)["data"][kTable.toStdString()], kTable);
    const double gathered = timer.nsecsElapsed() / 1e6;
    await(batch.commit(connection));
    const double elapsed = timer.nsecsElapsed() / 1e6;
    std::fprintf(stderr, "  fetched and decoded: %.1f ms, statements gathered: %.1f ms, committed: %.1f ms\n", fetched,
                 gathered - fetched, elapsed - gathered);

    const SqlRows count = await(connection->query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve")));
    if (count.first().integer(QStringLiteral("n")).value_or(0) != kRows)
        throw std::runtime_error("rows missing after the pull");
    return elapsed;
}

// A whole cycle of a teacher over the same answer, now replacing the rows already held: the
// columns the answer does not carry are kept, and every request and answer is logged.
double cycleMs(const Json& answer)
{
    LocalTestServer server;
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    server.answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"),
                  answerOf(200, QByteArray::fromStdString(answer.dump()),
                                          QByteArrayLiteral("application/json; charset=utf-8")));
    const auto connection = await(AppDatabase::instance().database());
    await(connection->execute(QStringLiteral(
        "INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) VALUES ('u', 1, 1, 'Moi', 1)")));
    await(connection->execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, sync, nom) VALUES ('d', 1, 1, 'Enseignant')")));
    await(connection->execute(QStringLiteral(
        "INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, date_affectation) "
        "VALUES ('a', 1, 1, 'u', 'bench', 'd', '2024-01-01')")));
    // The push that follows has every pulled row stamped already: nothing to send.
    QElapsedTimer timer;
    timer.start();
    if (!await(SyncService::instance().triggerAffectationSyncNow()))
        throw std::runtime_error("the cycle did not run");
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        kRows = std::atoi(argv[1]);
    TestEnvironment env;
    AppMode::instance().resetForTests();

    Json rows = Json::array();
    for (int i = 1; i <= kRows; ++i)
        rows.push_back(studentRow(i));
    const Json answer{{"status", "ok"}, {"data", {{kTable.toStdString(), rows}}}};

    try {
        const double pulled = pulledMs(answer);
        const double bare = bareInsertMs(env.path(QStringLiteral("bare.db")), rows);
        std::fprintf(stderr, "pull answer of %d rows (client, JSON decoding, _applyActions, commit): %.1f ms\n", kRows,
                     pulled);
        std::fprintf(stderr, "bare one-transaction insert of the same rows: %.1f ms\n", bare);
        std::fprintf(stderr, "ratio: %.2fx\n", pulled / bare);
        const double cycle = cycleMs(answer);
        std::fprintf(stderr, "whole cycle replacing the same rows (logging included): %.1f ms (%.2fx)\n", cycle,
                     cycle / bare);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
