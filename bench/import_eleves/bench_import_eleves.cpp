// Times importEleves on 10,000 rows against a bare loop that inserts the same students and
// enrolments through the SQLite C API, one transaction a row, and prints the ratio.

#include "common/bare_sqlite.h"
#include "common/bench_environment.h"
#include "common/best_of_rounds.h"
#include "common/stopwatch.h"
#include "store/app_database.h"

#include <QUuid>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Both sides of the comparison get their input from one index i, through two builders that must
// stay in step: one gives the raw text of an import file, the other the finished values. main
// builds both lists once, before any clock starts, and hands BestOfRounds one callback for each
// side. Each callback empties its own tables first, then starts its stopwatch, and returns the
// elapsed milliseconds. A false result from the rounds ends the program with code 1, without
// printing a ratio.
constexpr int kRows = 10000;
constexpr int kRounds = 3;

QList<AppDatabase::LigneImport> fileRows()
{
    QList<AppDatabase::LigneImport> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Raw on purpose: the name has a space on each side and the date is an unpadded
        // day/month/year, neither of which bareRows has. For i = 30 the date is "3/7/2010" and the
        // phone "0990000030". Days stop at 28, so the date exists in every month.
        rows.append({{"nom", QStringLiteral(" Nom%1 ").arg(i)},
                     {"postnom", QStringLiteral("Postnom%1").arg(i % 97)},
                     {"prenom", QStringLiteral("Prenom%1").arg(i % 89)},
                     {"sexe", i % 2 ? QStringLiteral("F") : QStringLiteral("M")},
                     {"date_naissance", QStringLiteral("%1/%2/2010").arg(1 + i % 28).arg(1 + i % 12)},
                     {"lieux_naissance", QStringLiteral("Kinshasa")},
                     {"telephone_1", QStringLiteral("09900%1").arg(i, 5, 10, QLatin1Char('0'))}});
    }
    return rows;
}

// What the bare loop writes: the values the import stores, ready to bind.
struct BareStudent {
    // bareRows fills these by position and all are strings, so two fields swapped here would still
    // compile and put values in the wrong columns.
    std::string uuid, nom, postnom, prenom, sexe, dateNaissance, lieu, telephone, enrolmentUuid;
};

std::vector<BareStudent> bareRows()
{
    std::vector<BareStudent> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        // Month first, then day, each padded to two digits: i = 30 gives "2010-07-03", the same
        // day fileRows writes as "3/7/2010".
        const QString date = QStringLiteral("2010-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10,
                                                                                                      QLatin1Char('0'));
        // The uuids and the UTF-8 conversions are made here, so the bare loop's time includes
        // neither.
        rows.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                        QStringLiteral("Nom%1").arg(i).toStdString(),
                        QStringLiteral("Postnom%1").arg(i % 97).toStdString(),
                        QStringLiteral("Prenom%1").arg(i % 89).toStdString(), i % 2 ? "F" : "M", date.toStdString(),
                        "Kinshasa", QStringLiteral("09900%1").arg(i, 5, 10, QLatin1Char('0')).toStdString(),
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()});
    }
    return rows;
}

double bareLoop(const QString& path, const std::vector<BareStudent>& rows)
{
    BareSqlite db(path);
    db.useStoreJournal();
    // Every round binds the same uuids and restarts the ids at 1, so it needs empty tables.
    for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee"})
        db.createEmptyTable(QString::fromLatin1(table));
    const std::string stamp = "2024-05-06T07:08:09.123";
    const Stopwatch timer;
    // Only the question marks are numbered: sync is a literal 0, so nom is parameter 3 although it
    // is the fourth column.
    BareStatement student = db.prepare("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, "
                                       "date_naissance, lieux_naissance, telephone_1, date_enregistrement) "
                                       "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The four fixed uuids are those storeImport passes; change them in both places.
    BareStatement enrolment = db.prepare("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, "
                                         "annee_scolaire_uuid, ecole_uuid, classe_uuid, salle_uuid) "
                                         "VALUES (?, ?, 0, ?, 'y-1', 'e-1', 'c-1', 'r-1')");
    long long id = 1;
    for (const BareStudent& row : rows) {
        db.exec("BEGIN IMMEDIATE");
        student.bindText(1, row.uuid);
        student.bindInt64(2, id);
        student.bindText(3, row.nom);
        student.bindText(4, row.postnom);
        student.bindText(5, row.prenom);
        student.bindText(6, row.sexe);
        student.bindText(7, row.dateNaissance);
        student.bindText(8, row.lieu);
        student.bindText(9, row.telephone);
        student.bindText(10, stamp);
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset is what lets the next row reuse it.
        student.stepAndReset();
        enrolment.bindText(1, row.enrolmentUuid);
        enrolment.bindInt64(2, id);
        // The enrolment points to its student by the uuid just inserted, within the same
        // transaction.
        enrolment.bindText(3, row.uuid);
        enrolment.stepAndReset();
        db.exec("COMMIT");
        ++id;
    }
    // Finalised while the connection is still open and before the clock is read, so this cost
    // counts too.
    student.finalize();
    enrolment.finalize();
    return timer.elapsedMs();
}

double storeImport(BenchEnvironment& env, const QList<AppDatabase::LigneImport>& rows)
{
    env.clearStoreTables({QStringLiteral("dorvel_eleve"), QStringLiteral("dorvel_eleve_salle_annee")});
    const Stopwatch timer;
    const ImportElevesResult result =
        await(AppDatabase::instance().importEleves({.anneeScolaireUuid = QStringLiteral("y-1"),
                                                    .classeUuid = QStringLiteral("c-1"),
                                                    .ecoleUuid = QStringLiteral("e-1"),
                                                    .lignes = rows,
                                                    .salleUuid = QStringLiteral("r-1")}));
    const double ms = timer.elapsedMs();
    // Checked after the clock is read, so it adds nothing to the time; an import that inserted
    // fewer rows throws instead of passing for a fast one.
    if (result.inseres != kRows)
        throw std::runtime_error("rows imported: " + std::to_string(result.inseres));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    const QList<AppDatabase::LigneImport> rows = fileRows();
    const std::vector<BareStudent> bare = bareRows();
    BestOfRounds rounds(kRows, kRounds);
    if (!rounds.run([&] { return storeImport(env, rows); },
                    [&] { return bareLoop(env.bareDatabasePath(), bare); }))
        return 1;
    rounds.print("importEleves:                        ", "bare SQLite loop, a transaction a row: ", 1.3);
    return 0;
}
