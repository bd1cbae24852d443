/*
 * Times the client's pull of update and delete action rows against a bare SQLite transaction that
 * makes the same change, and exits with 1 when either ratio passes the aim. Each pass first
 * refills its own table at the version the actions expect, version 0 for updates and version 1 for
 * deletions, so a round does not depend on what the last one left. After each pull the store is
 * counted, and a wrong count throws before the time is used. The number of rows must be settled
 * before the first row is built, since stamps, action strings and the final counts all derive from
 * it.
 */
#include "common/bare_sqlite.h"
#include "common/bench_environment.h"
#include "common/best_of_rounds.h"
#include "common/served_pull.h"
#include "common/stopwatch.h"
#include "config/app_mode.h"
#include "services/json.h"
#include "sqlite/sql_connection.h"
#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_statement.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Not a constant, because main may replace it from the first argument. The stamps of version 1
// start at kRows + 1, so changing it once rows are built would break the match between actions and
// held rows.
int kRows = 50000;
constexpr int kRounds = 3;
constexpr double kAim = 2.0;

// The insert, update, delete and count statements spell this name out themselves, so a change here
// has to be made there too.
const QString kTable = QStringLiteral("dorvel_eleve");

// The columns of a student row as the server sends it, the key first.
const std::vector<std::string> kColumns = {"uuid",        "id",           "sync",           "nom",
                                           "postnom",     "prenom",       "sexe",           "date_naissance",
                                           "lieux_naissance", "adresse",  "telephone_1",    "matricule_epst",
                                           "province_origine_id", "date_enregistrement"};

// Student i as first received (version 0, stamp i) or as changed on the server since (version
// 1, stamp kRows + i).
Json studentRow(int i, int version)
{
    const std::string n = std::to_string(i);
    // Besides the stamp, only nom, prenom and adresse differ between the versions; the other
    // columns are sent again with the same value.
    const std::string changed = version == 0 ? "" : " bis";
    // With 50,000 rows, student 7 has sync 7 at version 0 and 50007 at version 1, so the stamps of
    // the two versions never overlap. Its province is 1 + 7 % 26 = 8.
    return Json{{"uuid", "eleve-" + n},
                {"id", i},
                {"sync", i + version * kRows},
                {"nom", "Nom" + n + changed},
                {"postnom", "Postnom" + n},
                {"prenom", "Prenom" + n + changed},
                {"sexe", i % 2 ? "M" : "F"},
                {"date_naissance", "2012-04-05"},
                {"lieux_naissance", "Kinshasa"},
                {"adresse", "Avenue " + n + changed},
                {"telephone_1", "+24381" + n},
                {"matricule_epst", "M" + n},
                {"province_origine_id", 1 + i % 26},
                {"date_enregistrement", "2024-09-01T08:00:00.000"}};
}

Json answerOf(const Json& rows)
{
    // nlohmann reads a list of pairs that each begin with a string as an object, so the inner
    // braces give one key, the table name, holding the rows.
    return Json{{"status", "ok"}, {"data", {{kTable.toStdString(), rows}}}};
}

// Each held row updated to its next version, found by the stamp it holds.
Json updates()
{
    Json rows = Json::array();
    for (int i = 1; i <= kRows; ++i) {
        Json row = studentRow(i, 1);
        // The action names the old stamp while the row already carries the new one: with 50,000
        // rows, row 7 has the action U|7 and sync 50007.
        row["action"] = "U|" + std::to_string(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Each held row deleted, found by its number and its stamp.
Json deletions(int heldVersion)
{
    // With heldVersion 1 and 50,000 rows, student 7 gives D|7|50007, the same id and sync as
    // studentRow(7, 1).
    Json rows = Json::array();
    for (int i = 1; i <= kRows; ++i)
        rows.push_back(Json{{"action", "D|" + std::to_string(i) + "|" + std::to_string(i + heldVersion * kRows)}});
    return rows;
}

std::string insertSql()
{
    std::string columns;
    std::string marks;
    // Names and marks follow the order of kColumns, so parameter c + 1 belongs to kColumns[c].
    // Both loops that fill a table bind by this rule.
    for (const std::string& column : kColumns) {
        columns += (columns.empty() ? "" : ", ") + column;
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO dorvel_eleve (" + columns + ") VALUES (" + marks + ")";
}

// Every column of the pulled row set again, the row found by its key.
std::string updateByKeySql()
{
    // The fourteen columns take parameters 1 to 14 and the key in the WHERE clause takes 15. The
    // uuid is among the assignments too, set to the value it already has.
    std::string assignments;
    for (const std::string& column : kColumns)
        assignments += (assignments.empty() ? "" : ", ") + column + " = ?";
    return "UPDATE dorvel_eleve SET " + assignments + " WHERE uuid = ?";
}

// The store holds every row at the given version, received and not changed here (not timed).
void holdInStore(SqlConnection& connection, int version)
{
    await(connection.run([version](SqliteDatabase& db) {
        // Clearing and filling share one transaction; otherwise SQLite would commit each insert by
        // itself and the refill would take far longer.
        db.transaction([&] {
            db.execute(QStringLiteral("DELETE FROM dorvel_eleve"));
            SqliteStatement insert(db, QString::fromStdString(insertSql()));
            for (int i = 1; i <= kRows; ++i) {
                const Json row = studentRow(i, version);
                for (std::size_t c = 0; c < kColumns.size(); ++c) {
                    const Json& value = row.at(kColumns[c]);
                    const int index = static_cast<int>(c + 1);
                    // The id, sync and province_origine_id are JSON integers. Everything else is
                    // read as a string, so a null or a decimal added to studentRow would throw
                    // here.
                    if (value.is_number_integer())
                        insert.bindInteger(index, value.get<qint64>());
                    else
                        insert.bindText(index, QString::fromStdString(value.get<std::string>()));
                }
                insert.run();
            }
        });
    }));
}

qint64 storeCount(SqlConnection& connection, const QString& where)
{
    // The condition is appended as it is, so a non-empty one has to begin with a space.
    const SqlRows rows = await(connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM dorvel_eleve") + where));
    // No row or no integer gives -1, which no real count can be.
    return rows.isEmpty() ? -1 : rows.first().integer(QStringLiteral("n")).value_or(-1);
}

// The answer fetched by the real client, decoded, applied through the action-row step and
// committed, over rows held at heldVersion.
double pulledMs(BenchEnvironment& env, const Json& answer, int heldVersion, const char* what)
{
    ServedPull served(answer);
    const auto connection = env.store();
    // Must come before the pull, with the version the answer was built for, or the stamps in the
    // actions match no held row.
    holdInStore(*connection, heldVersion);
    served.warmUp();
    const ServedPull::Times times = served.pull(connection, kTable);
    // The three times count from one start, so each stage is a difference: 40, 100 and 130 ms
    // print as 40, 60 and 30, and 130 is returned.
    std::fprintf(stderr, "  %s: fetched, decoded and gathered %.1f ms, statements moved %.1f ms, committed %.1f ms\n", what,
                 times.fetched, times.gathered - times.fetched, times.committed - times.gathered);
    return times.committed;
}

// The bare file holds every row at the given version (not timed).
void holdInBareFile(BareSqlite& db, int version)
{
    db.createEmptyTable(kTable);
    db.exec("BEGIN");
    BareStatement insert = db.prepare(insertSql());
    for (int i = 1; i <= kRows; ++i) {
        const Json row = studentRow(i, version);
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            insert.bindJson(static_cast<int>(c + 1), row.at(kColumns[c]));
        insert.stepAndReset();
    }
    insert.finalize();
    db.exec("COMMIT");
}

// The same rows, already in memory, updated by their key with one prepared statement in one
// transaction.
double bareUpdateMs(const QString& path, const Json& pulled)
{
    BareSqlite db(path);
    db.useStoreJournal();
    holdInBareFile(db, 0);
    // Started once the file is filled; preparing the statement and committing are part of the
    // measured time.
    const Stopwatch timer;
    db.exec("BEGIN IMMEDIATE");
    BareStatement statement = db.prepare(updateByKeySql());
    // The uuid is bound twice, as the first assigned column and again as the key after the last
    // one.
    const int key = static_cast<int>(kColumns.size() + 1);
    for (const Json& row : pulled) {
        for (std::size_t c = 0; c < kColumns.size(); ++c)
            statement.bindJson(static_cast<int>(c + 1), row.at(kColumns[c]));
        statement.bindJson(key, row.at("uuid"));
        statement.stepAndReset();
    }
    statement.finalize();
    db.exec("COMMIT");
    return timer.elapsedMs();
}

// The same rows deleted by their key with one prepared statement in one transaction.
double bareDeleteMs(const QString& path)
{
    BareSqlite db(path);
    db.useStoreJournal();
    holdInBareFile(db, 1);
    const Stopwatch timer;
    db.exec("BEGIN IMMEDIATE");
    BareStatement statement = db.prepare("DELETE FROM dorvel_eleve WHERE uuid = ?");
    for (int i = 1; i <= kRows; ++i) {
        // Has to be spelled as studentRow spells it, since a DELETE that matches no row is not an
        // error in SQLite.
        const std::string uuid = "eleve-" + std::to_string(i);
        statement.bindText(1, uuid);
        statement.stepAndReset();
    }
    statement.finalize();
    db.exec("COMMIT");
    return timer.elapsedMs();
}

// Throws before the caller returns its time, so a pull that left the store wrong gives no figure.
void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    if (argc > 1)
        kRows = std::atoi(argv[1]);
    AppMode::instance().resetForTests();

    // Kept apart from the answer because the bare side binds straight from these rows, without
    // fetching or decoding.
    const Json pulledUpdates = updates();
    const Json updateAnswer = answerOf(pulledUpdates);
    const Json deleteAnswer = answerOf(deletions(1));
    const QString bare = env.bareDatabasePath();

    BestOfRounds updateRounds(kRows, kRounds);
    const bool updated = updateRounds.run(
        [&] {
            const double ms = pulledMs(env, updateAnswer, 0, "U");
            const auto connection = env.store();
            // With 50,000 rows, only version 1 stamps, 50001 and up, pass the first test, and the
            // second shows that the text changed too. arg() replaces %1 alone; the percent sign of
            // the LIKE pattern stays.
            require(storeCount(*connection, QStringLiteral(" WHERE sync > %1 AND nom LIKE '% bis'").arg(kRows)) == kRows,
                    "a row was not updated by the pull");
            return ms;
        },
        [&] { return bareUpdateMs(bare, pulledUpdates); });
    if (!updated)
        return 1;
    updateRounds.print("pull of the \"U\" actions (client, decoding, action rows, commit): ",
                       "bare one-transaction update by primary key:                    ", kAim);

    BestOfRounds deleteRounds(kRows, kRounds);
    const bool deleted = deleteRounds.run(
        [&] {
            // The held version must be the one given to deletions() above, 1.
            const double ms = pulledMs(env, deleteAnswer, 1, "D");
            require(storeCount(*env.store(), QString()) == 0, "a row was not deleted by the pull");
            return ms;
        },
        [&] { return bareDeleteMs(bare); });
    if (!deleted)
        return 1;
    deleteRounds.print("pull of the \"D\" actions (client, decoding, action rows, commit): ",
                       "bare one-transaction delete by primary key:                    ", kAim);

    // Both have to hold: ratios of 1.8 and 2.1 miss the aim and exit with 1.
    const bool withinAims = updateRounds.ratio() <= kAim && deleteRounds.ratio() <= kAim;
    if (!withinAims)
        std::printf("an aim is missed\n");
    return withinAims ? 0 : 1;
}
