#include "common/bare_sqlite.h"
#include "common/bench_environment.h"
#include "common/process_memory.h"
#include "common/stopwatch.h"
#include "config/app_mode.h"
#include "dev_server/local_test_server.h"
#include "received/received_versions.h"
#include "received/sync_cursors.h"
#include "received/unsent_change.h"
#include "services/api_client.h"
#include "services/json.h"
#include "services/pulled_lists_reader.h"
#include "services/sync_batch.h"
#include "services/sync_service.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "store/app_database.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

int kRows = 50000;
constexpr double kMiB = 1024.0 * 1024.0;
qint64 peakAboveIdle = 0;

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

// Points the client at the server and has the server give the answer to the pull request.
void serve(LocalTestServer& server, const Json& answer)
{
    qputenv("DORVEL_SERVER_URL", server.baseUrl().toUtf8());
    // Sent piece by piece from the one copy made here, before the idle mark, without a copy per
    // piece: the server's copies would count in the client's time and peak memory. Like a body with a charset, the
    // test server leaves it uncompressed: a remote server's compression is not the client's cost.
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    server.answer(QStringLiteral("POST"), QStringLiteral("/demo/dorvel/sync/tables"),
                  {.status = 200,
                   .contentType = QByteArrayLiteral("application/json; charset=utf-8"),
                   .streamedLength = body.size(),
                   .piece = [body](qint64 at) {
                       return QByteArray::fromRawData(body.constData() + at, std::min<qint64>(256 * 1024, body.size() - at));
                   }});
}

// The same rows, already in memory, written with one prepared statement in one transaction.
double bareInsertMs(const QString& path, const Json& rows)
{
    BareSqlite db(path);
    // The store's journal, as the other benches have it: only the code around SQLite differs.
    db.useStoreJournal();
    db.createTable(kTable);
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

    const Stopwatch timer;
    db.exec("BEGIN IMMEDIATE");
    BareStatement statement = db.prepare(sql);
    for (const Json& row : rows) {
        // The rows hold integers and strings only.
        for (size_t i = 0; i < names.size(); ++i)
            statement.bindJson(static_cast<int>(i + 1), row[names[i]]);
        statement.stepAndReset();
    }
    statement.finalize();
    db.exec("COMMIT");
    return timer.elapsedMs();
}

// The answer fetched by the real client, decoded, and applied through the action-row step.
double pulledMs(BenchEnvironment& env, const Json& answer)
{
    LocalTestServer server;
    serve(server, answer);
    const auto connection = env.store();

    // The client's first request sets up Qt's network stack once per process: in the
    // application the pull is never the first request.
    server.answerJson(QStringLiteral("GET"), QStringLiteral("/demo/dorvel/ping"), 200, QByteArrayLiteral("{}"));
    await(ApiClient::instance().get(QStringLiteral("/ping")));

    const qint64 idle = ProcessMemory::idleResident();
    const Stopwatch timer;
    // As the pull does: the rows become statements while the answer is decoded.
    PulledListsReader lists({kTable});
    const JsonResponse response = await(
        ApiClient::instance().postReadingLists(QStringLiteral("/sync/tables"), Json{{"ecole_uuid", "bench"}}, lists.reader()));
    if (!response.data || !lists.took(kTable))
        throw std::runtime_error("no answer: " + response.error.value_or(QString()).toStdString() + " status " + std::to_string(response.statusCode));
    const double fetched = timer.elapsedMs();
    SyncBatch batch;
    lists.moveTo(batch, kTable);
    // As the pull does: the scope's stamp lands with the rows, and unsent local rows are kept.
    batch.execute(SyncCursors::advanceStatement(),
                  {SyncCursors::tablesScope(QStringLiteral("bench"), QStringLiteral("enseignant"), std::nullopt, kTable),
                   lists.highestStamp(kTable)});
    const double gathered = timer.elapsedMs();
    await(batch.commit(connection, SyncBatch::LocalChanges::keepUnsent));
    const double elapsed = timer.elapsedMs();
    peakAboveIdle = ProcessMemory::statusField("VmHWM") - idle;
    std::fprintf(stderr, "  fetched, decoded and gathered: %.1f ms, statements moved: %.1f ms, committed: %.1f ms\n", fetched,
                 gathered - fetched, elapsed - gathered);

    const SqlRows count = await(connection->query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve")));
    if (count.first().integer(QStringLiteral("n")).value_or(0) != kRows)
        throw std::runtime_error("rows missing after the pull");
    return elapsed;
}

constexpr int kCycleRounds = 9;

// One row in a hundred changed here as the student record does, not yet sent.
constexpr int kEditedEvery = 100;

QString editedTelephone(int i)
{
    return QStringLiteral("+24399") + QString::number(i);
}

// With keepReceived the rows keep what they last received, as every write here does, and the
// pull merges into them; without, they are marked as a store of an earlier version left them and
// stay whole: the same cycle, the same rows sent, nothing merged.
void editSomeRowsHere(SqlConnection& connection, bool keepReceived)
{
    await(connection.run([keepReceived](SqliteDatabase& db) {
        db.transaction([&] {
            for (int i = kEditedEvery; i <= kRows; i += kEditedEvery) {
                const QString uuid = QStringLiteral("eleve-") + QString::number(i);
                if (keepReceived)
                    ReceivedVersions::keepBeforeChangeNow(db, kTable, uuid);
                db.execute(QStringLiteral("UPDATE dorvel_eleve SET telephone_1 = ? WHERE uuid = ?"), {editedTelephone(i), uuid});
                UnsentChange::markNow(db, kTable, uuid);
            }
        });
    }));
}

// The edited rows as the pull first brought them, nothing kept for them: each cycle starts alike.
void undoEdits(SqlConnection& connection)
{
    await(connection.run([](SqliteDatabase& db) {
        db.transaction([&] {
            for (int i = kEditedEvery; i <= kRows; i += kEditedEvery)
                db.execute(QStringLiteral("UPDATE dorvel_eleve SET telephone_1 = ?, sync = ? WHERE uuid = ?"),
                           {QStringLiteral("+24381") + QString::number(i), i, QStringLiteral("eleve-") + QString::number(i)});
            db.execute(QStringLiteral("DELETE FROM version_recue"));
        });
    }));
}

void addTeacher(SqlConnection& connection)
{
    await(connection.execute(QStringLiteral(
        "INSERT INTO dorvel_utilisateur (uuid, id, sync, nom, type_utilisateur) VALUES ('u', 1, 1, 'Moi', 1)")));
    await(connection.execute(QStringLiteral("INSERT INTO dorvel_droit (uuid, id, sync, nom) VALUES ('d', 1, 1, 'Enseignant')")));
    await(connection.execute(QStringLiteral(
        "INSERT INTO dorvel_affectation (uuid, id, sync, utilisateur_uuid, ecole_uuid, droit_uuid, date_affectation) "
        "VALUES ('a', 1, 1, 'u', 'bench', 'd', '2024-01-01')")));
}

// A whole cycle of a teacher over the same answer, now replacing the rows already held: the
// columns the answer does not carry are kept, the rows changed here are kept for the push (merged
// with the pulled ones when they kept what they received), sent, and every request and answer is
// logged. The push's answer takes nothing: each cycle sends the same rows.
double cycleMs(SqlConnection& connection, bool keepReceived)
{
    undoEdits(connection);
    editSomeRowsHere(connection, keepReceived);
    // The edits were made long before the cycle: their pages are in the file, not in the journal
    // the cycle's writes would have to fold back.
    await(connection.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const Stopwatch timer;
    if (!await(SyncService::instance().triggerAffectationSyncNow()))
        throw std::runtime_error("the cycle did not run");
    const double elapsed = timer.elapsedMs();
    const SqlRows kept = await(connection.query(
        QStringLiteral("SELECT telephone_1 FROM dorvel_eleve WHERE uuid = ? AND sync < 0"), {QStringLiteral("eleve-") + QString::number(kEditedEvery)}));
    if (kept.isEmpty() || kept.first().textOr(QStringLiteral("telephone_1")) != editedTelephone(kEditedEvery))
        throw std::runtime_error("an edit made here was lost by the pull");
    const qint64 merged =
        await(connection.query(QStringLiteral("SELECT COUNT(DISTINCT uuid) AS n FROM version_recue"))).first().integer(QStringLiteral("n")).value_or(0);
    if (merged != (keepReceived ? kRows / kEditedEvery : 0))
        throw std::runtime_error("the rows kept for the push are not the ones edited");
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    if (argc > 1)
        kRows = std::atoi(argv[1]);
    AppMode::instance().resetForTests();

    Json rows = Json::array();
    for (int i = 1; i <= kRows; ++i)
        rows.push_back(studentRow(i));
    const Json answer{{"status", "ok"}, {"data", {{kTable.toStdString(), rows}}}};
    const double bodyBytes = static_cast<double>(answer.dump().size());

    try {
        const double pulled = pulledMs(env, answer);
        const double bare = bareInsertMs(env.bareDatabasePath(), rows);
        std::fprintf(stderr, "pull answer of %d rows (client, JSON decoding, _applyActions, commit): %.1f ms\n", kRows,
                     pulled);
        std::fprintf(stderr, "bare one-transaction insert of the same rows: %.1f ms\n", bare);
        std::fprintf(stderr, "ratio: %.2fx (aim: at most 2x)\n", pulled / bare);
        std::fprintf(stderr, "peak memory during the pull: %.1f MiB above idle, %.2fx the body of %.1f MiB (aim: at most 3x)\n",
                     static_cast<double>(peakAboveIdle) / kMiB, static_cast<double>(peakAboveIdle) / bodyBytes,
                     bodyBytes / kMiB);
        LocalTestServer server;
        serve(server, answer);
        server.answerJson(QStringLiteral("POST"), QStringLiteral("/demo/api/eleve/bulk"), 200, QByteArrayLiteral("[]"));
        const auto connection = env.store();
        addTeacher(*connection);
        double merging = 1e300;
        double plain = 1e300;
        const auto measure = [&](bool keepReceived) {
            double& best = keepReceived ? merging : plain;
            best = std::min(best, cycleMs(*connection, keepReceived));
        };
        // The first cycle of each kind prepares what the later ones reuse: it is not measured.
        cycleMs(*connection, true);
        cycleMs(*connection, false);
        // Paired, each pair in the other order than the last, the best of each kept: the
        // machine's load, the file's state and the order weigh on both alike.
        for (int round = 0; round < kCycleRounds; ++round) {
            measure(round % 2 == 0);
            measure(round % 2 != 0);
        }
        std::fprintf(stderr,
                     "whole cycle replacing the same rows, %d of them merged into edits not yet sent (logging included): "
                     "%.1f ms (%.2fx, aim: at most 4x)\n",
                     kRows / kEditedEvery, merging, merging / bare);
        std::fprintf(stderr,
                     "the same cycle with the same %d rows kept for the push but none merged: %.1f ms; merging costs "
                     "%.2fx (aim: at most 1.1x)\n",
                     kRows / kEditedEvery, plain, merging / plain);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
