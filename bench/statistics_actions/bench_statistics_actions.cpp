// Times applyStatistiquesEcoleActions on 10,000 server rows against one bare transaction that
// inserts the same rows through the SQLite C API, and prints the ratio.

#include "common/bare_sqlite.h"
#include "common/bench_environment.h"
#include "common/best_of_rounds.h"
#include "common/stopwatch.h"
#include "store/app_database.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 5;
// Written into each row and also passed to applyStatistiquesEcoleActions, so rows and call name
// the same sheet.
const char* const kSheet = "sheet-1";

nlohmann::json serverRows()
{
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kRows; ++i) {
        // The counts agree in each row: row 57 has 300 + 7 = 307 pupils, 150 boys and 157 girls.
        // The action is for the store alone; the bare side does not bind it.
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

double bareInsert(const QString& path, const nlohmann::json& rows)
{
    BareSqlite db(path);
    db.useStoreJournal();
    // Emptied before each round and before the timer starts, so each row is a new insert.
    db.createEmptyTable(QStringLiteral("statistiques_ecole"));
    // Same order as the column list in the statement below, since columns[c] is bound to parameter
    // c + 1. A column added to one has to be added to the other, to the marks and to the 14 of the
    // loop.
    const char* columns[] = {"uuid",       "id",         "sync",           "info_ecole_uuid", "annee_scoalire",
                             "trimestre",  "niveau_option", "nbre_eleve",  "nbre_eleve_garcon", "nbre_eleve_fille",
                             "nbre_eleve_par_classe", "nbre_salle", "etape_saisie", "terminee"};
    const char* sql = "INSERT OR REPLACE INTO statistiques_ecole (uuid, id, sync, info_ecole_uuid, annee_scoalire, "
                      "trimestre, niveau_option, nbre_eleve, nbre_eleve_garcon, nbre_eleve_fille, "
                      "nbre_eleve_par_classe, nbre_salle, etape_saisie, terminee) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const Stopwatch timer;
    BareStatement statement = db.prepare(sql);
    // Takes the write lock at once and puts all rows under a single commit, which falls inside the
    // measured time.
    db.exec("BEGIN IMMEDIATE");
    for (const nlohmann::json& row : rows) {
        for (int c = 0; c < 14; ++c)
            statement.bindJson(c + 1, row.at(columns[c]));
        statement.stepAndReset();
    }
    db.exec("COMMIT");
    statement.finalize();
    return timer.elapsedMs();
}

double storeApply(BenchEnvironment& env, const nlohmann::json& rows)
{
    // Clears the rows of the round before, outside the timing, so the store also starts from an
    // empty table.
    env.clearStoreTables({QStringLiteral("statistiques_ecole")});
    nlohmann::json handedOver = rows;  // a caller hands its decoded answer over; the copy is not timed
    const Stopwatch timer;
    const int applied = await(
        AppDatabase::instance().applyStatistiquesEcoleActions(QString::fromLatin1(kSheet), std::move(handedOver)));
    const double ms = timer.elapsedMs();
    // Checked after the time is read. Fewer rows would make the time look better than it is, so
    // the run stops instead of returning it.
    if (applied != kRows)
        throw std::runtime_error("rows applied: " + std::to_string(applied));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    const nlohmann::json rows = serverRows();
    BestOfRounds rounds(kRows, kRounds);
    if (!rounds.run([&] { return storeApply(env, rows); }, [&] { return bareInsert(env.bareDatabasePath(), rows); }))
        return 1;
    // The last argument is the aim for the ratio; the exit status does not depend on it and is 0
    // once the rounds have run.
    rounds.print("applyStatistiquesEcoleActions: ", "bare SQLite transaction:        ", 1.3);
    return 0;
}
