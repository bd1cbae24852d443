// Times applyStatistiquesEcoleActions on 10,000 server rows against one bare transaction that
// inserts the same rows through the SQLite C API, and prints the ratio.

#include "database/app_database.h"
#include "database/schema_definition.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 5;
const char* const kSheet = "sheet-1";

nlohmann::json serverRows()
{
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({{"action", "I"},
                        {"uuid", "row-" + std::to_string(i)},
                        {"id", i + 1},
                        {"sync", 1000 + i},
                        {"info_ecole_uuid", kSheet},
                        {"annee_scoalire", "2024-2025"},
                        {"trimestre", "1 er Trimestre"},
                        {"niveau_option", "Enseignement primaire"},
                        {"nbre_eleve", 300 + i % 50},
                        {"nbre_eleve_garcon", 150},
                        {"nbre_eleve_fille", 150 + i % 50},
                        {"nbre_eleve_par_classe", "[40,42,38]"},
                        {"nbre_salle", "[1,1,1]"},
                        {"etape_saisie", 3},
                        {"terminee", 1}});
    }
    return rows;
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
}

void bindJson(sqlite3_stmt* statement, int index, const nlohmann::json& value)
{
    if (value.is_number_integer())
        sqlite3_bind_int64(statement, index, value.get<sqlite3_int64>());
    else if (value.is_number())
        sqlite3_bind_double(statement, index, value.get<double>());
    else if (value.is_string())
        sqlite3_bind_text(statement, index, value.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

double bareInsert(const QString& path, const nlohmann::json& rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // The same journal settings as the store's file, so that only the code around SQLite differs.
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = NORMAL");
    exec(db, SchemaDefinition::createStatement(QStringLiteral("statistiques_ecole")).toUtf8().constData());
    exec(db, "DELETE FROM statistiques_ecole");
    const char* columns[] = {"uuid",       "id",         "sync",           "info_ecole_uuid", "annee_scoalire",
                             "trimestre",  "niveau_option", "nbre_eleve",  "nbre_eleve_garcon", "nbre_eleve_fille",
                             "nbre_eleve_par_classe", "nbre_salle", "etape_saisie", "terminee"};
    const char* sql = "INSERT OR REPLACE INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, "
                      "trimestre, niveau_option, nbre_eleve, nbre_eleve_garcon, nbre_eleve_fille, "
                      "nbre_eleve_par_classe, nbre_salle, etape_saisie, terminee) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    exec(db, "BEGIN IMMEDIATE");
    for (const nlohmann::json& row : rows) {
        for (int c = 0; c < 14; ++c)
            bindJson(statement, c + 1, row.at(columns[c]));
        check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(statement);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

double storeApply(const nlohmann::json& rows)
{
    AppDatabase& store = AppDatabase::instance();
    auto db = await(store.database());
    await(db->execute(QStringLiteral("DELETE FROM statistiques_ecole")));
    nlohmann::json handedOver = rows;  // a caller hands its decoded answer over; the copy is not timed
    QElapsedTimer timer;
    timer.start();
    const int applied =
        await(store.applyStatistiquesEcoleActions(QString::fromLatin1(kSheet), std::move(handedOver)));
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (applied != kRows)
        throw std::runtime_error("rows applied: " + std::to_string(applied));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment env;
    const nlohmann::json rows = serverRows();
    double store = 1e300;
    double bare = 1e300;
    try {
        for (int round = 0; round < kRounds; ++round) {
            store = std::min(store, storeApply(rows));
            bare = std::min(bare, bareInsert(env.path(QStringLiteral("bare.db")), rows));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    std::printf("rows: %d (best of %d rounds)\n", kRows, kRounds);
    std::printf("applyStatistiquesEcoleActions: %.1f ms\n", store);
    std::printf("bare SQLite transaction:        %.1f ms\n", bare);
    std::printf("ratio: %.2f (aim: within 2)\n", store / bare);
    return 0;
}
