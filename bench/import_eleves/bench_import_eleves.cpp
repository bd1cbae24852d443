// Times importEleves on 10,000 rows against a bare loop that inserts the same students and
// enrolments through the SQLite C API, one transaction a row, and prints the ratio.

#include "database/app_database.h"
#include "database/schema_definition.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 3;

QList<AppDatabase::LigneImport> fileRows()
{
    QList<AppDatabase::LigneImport> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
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
    std::string uuid, nom, postnom, prenom, sexe, dateNaissance, lieu, telephone, enrolmentUuid;
};

std::vector<BareStudent> bareRows()
{
    std::vector<BareStudent> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const QString date = QStringLiteral("2010-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10,
                                                                                                      QLatin1Char('0'));
        rows.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                        QStringLiteral("Nom%1").arg(i).toStdString(),
                        QStringLiteral("Postnom%1").arg(i % 97).toStdString(),
                        QStringLiteral("Prenom%1").arg(i % 89).toStdString(), i % 2 ? "F" : "M", date.toStdString(),
                        "Kinshasa", QStringLiteral("09900%1").arg(i, 5, 10, QLatin1Char('0')).toStdString(),
                        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()});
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

void bindText(sqlite3_stmt* statement, int index, const std::string& text)
{
    sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    return statement;
}

double bareLoop(const QString& path, const std::vector<BareStudent>& rows)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // The same journal settings as the store's file, so that only the code around SQLite differs.
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA synchronous = NORMAL");
    for (const char* table : {"dorvel_eleve", "dorvel_eleve_salle_annee"}) {
        exec(db, SchemaDefinition::createStatement(QString::fromLatin1(table)).toUtf8().constData());
        exec(db, (std::string("DELETE FROM ") + table).c_str());
    }
    const std::string stamp = "2024-05-06T07:08:09.123";
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* student = prepare(db, "INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, "
                                        "date_naissance, lieux_naissance, telephone_1, date_enregistrement) "
                                        "VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* enrolment = prepare(db, "INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, "
                                          "annee_scolaire_uuid, ecole_uuid, classe_uuid, salle_uuid) "
                                          "VALUES (?, ?, 0, ?, 'y-1', 'e-1', 'c-1', 'r-1')");
    sqlite3_int64 id = 1;
    for (const BareStudent& row : rows) {
        exec(db, "BEGIN IMMEDIATE");
        bindText(student, 1, row.uuid);
        sqlite3_bind_int64(student, 2, id);
        bindText(student, 3, row.nom);
        bindText(student, 4, row.postnom);
        bindText(student, 5, row.prenom);
        bindText(student, 6, row.sexe);
        bindText(student, 7, row.dateNaissance);
        bindText(student, 8, row.lieu);
        bindText(student, 9, row.telephone);
        bindText(student, 10, stamp);
        check(sqlite3_step(student), db);
        sqlite3_reset(student);
        bindText(enrolment, 1, row.enrolmentUuid);
        sqlite3_bind_int64(enrolment, 2, id);
        bindText(enrolment, 3, row.uuid);
        check(sqlite3_step(enrolment), db);
        sqlite3_reset(enrolment);
        exec(db, "COMMIT");
        ++id;
    }
    sqlite3_finalize(student);
    sqlite3_finalize(enrolment);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

double storeImport(const QList<AppDatabase::LigneImport>& rows)
{
    AppDatabase& store = AppDatabase::instance();
    auto db = await(store.database());
    await(db->execute(QStringLiteral("DELETE FROM dorvel_eleve")));
    await(db->execute(QStringLiteral("DELETE FROM dorvel_eleve_salle_annee")));
    QElapsedTimer timer;
    timer.start();
    const ImportElevesResult result = await(store.importEleves({.anneeScolaireUuid = QStringLiteral("y-1"),
                                                                .classeUuid = QStringLiteral("c-1"),
                                                                .ecoleUuid = QStringLiteral("e-1"),
                                                                .lignes = rows,
                                                                .salleUuid = QStringLiteral("r-1")}));
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (result.inseres != kRows)
        throw std::runtime_error("rows imported: " + std::to_string(result.inseres));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment env;
    const QList<AppDatabase::LigneImport> rows = fileRows();
    const std::vector<BareStudent> bare = bareRows();
    double store = 1e300;
    double loop = 1e300;
    try {
        for (int round = 0; round < kRounds; ++round) {
            store = std::min(store, storeImport(rows));
            loop = std::min(loop, bareLoop(env.path(QStringLiteral("bare.db")), bare));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    std::printf("rows: %d (best of %d rounds)\n", kRows, kRounds);
    std::printf("importEleves:                        %.1f ms\n", store);
    std::printf("bare SQLite loop, a transaction a row: %.1f ms\n", loop);
    std::printf("ratio: %.2f (aim: within 1.5)\n", store / loop);
    return 0;
}
