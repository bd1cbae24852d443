// Edits one pupil in the store of the working folder, as the student record saves it. With
// --stop-before-mark the process announces "PRET" on its standard output and waits, just before
// the statement that marks the edit for the push, so that a test can kill it there; otherwise it
// prints "FINI" once the edit is stored.

#include "store/app_database.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int traceStatement(unsigned type, void*, void*, void* text)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    const char* sql = static_cast<const char*>(text);
    if (std::strstr(sql, "\"dorvel_eleve\" SET sync = CASE") == nullptr)
        return 0;
    std::fputs("PRET\n", stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

QCoro::Task<void> edit(QString eleveUuid, QString telephone)
{
    AppDatabase& store = AppDatabase::instance();
    co_await store.initialize();
    AppDatabase::ModificationEleve eleve;
    eleve.uuid = eleveUuid;
    eleve.nom = QStringLiteral("Ngoyi");
    eleve.postnom = QStringLiteral("Kabamba");
    eleve.prenom = QStringLiteral("Élodie");
    eleve.sexe = QStringLiteral("F");
    eleve.telephone1 = telephone;
    eleve.photo = QByteArray("\xff\xd8\xff\xe0photo", 9);
    co_await store.updateEleve(eleve);
    co_await store.fermer();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 3) {
        std::fputs("usage: store_edit_probe <eleve uuid> <telephone> [--stop-before-mark]\n", stderr);
        return 2;
    }
    if (args.contains(QStringLiteral("--stop-before-mark")))
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
    int code = 1;
    QTimer::singleShot(0, &application, [&] {
        [](QString uuid, QString telephone, int& result) -> QCoro::Task<void> {
            try {
                co_await edit(uuid, telephone);
                std::fputs("FINI\n", stdout);
                result = 0;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
            }
            QCoreApplication::quit();
        }(args.at(1), args.at(2), code);
    });
    application.exec();
    std::fflush(stdout);
    return code;
}
