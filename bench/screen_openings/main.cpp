// Opens a pupil's record and a course file through the school page offscreen and leaves each by
// its back button, 300 times over, inside the application's event loop as a user's clicks are,
// and prints the heap in use (glibc's count of allocated bytes, every arena) and the resident
// size along the way. Whatever an opening builds goes with the screen, so past the first openings
// (caches filled, pools grown) the heap should stay level: aim under 2 kB an opening.

#include "common/process_memory.h"
#include "common/school_page_bench.h"
#include "pages/course/cours_detail_page.h"
#include "pages/course/tab_lecons.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/tab_frais_eleve.h"
#include "pages/student/tab_message.h"
#include "platform/ui/lazy_card_grid.h"
#include "platform/ui/unawaited_task.h"
#include "support/test_environment.h"

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <functional>

#include <malloc.h>

using namespace std::chrono_literals;

namespace {

constexpr int kRounds = 300;
// Openings before the first figure counted: caches, pools and glyphs settle in these.
constexpr int kWarmRounds = 30;
// The room and the pupil are stored under these keys by fillStore, and run selects the room by the
// same one.
const QString kSalle = QStringLiteral("r-bench");
const QString kEleve = QStringLiteral("el-bench");

// Stores one room, one pupil placed in it, one message, one fee with its cost, one course with its
// class row, one period and one lesson. They are tied together by the uuids written in the
// statements, so a key changed in one has to be changed in the others.
QCoro::Task<void> fillStore()
{
    auto db = co_await AppDatabase::instance().database();
    co_await db->run([](SqliteDatabase& d) {
        d.transaction([&] {
            // Comes first, as the rows below carry the school, class and year keys of
            // SchoolPageBench.
            SchoolPageBench::insertSchool(d);
            d.execute(QStringLiteral("INSERT INTO dorvel_salle (uuid, id, sync, ecole_uuid, classe_uuid, num_salle) "
                                     "VALUES (?, 1, 0, ?, ?, '12 A')"),
                      {kSalle, SchoolPageBench::ecole, SchoolPageBench::classe});
            d.execute(QStringLiteral("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, date_naissance) "
                                     "VALUES (?, 1, 0, 'Amisi', 'Po', 'Grâce', 'F', '2012-03-07')"),
                      {kEleve});
            // Ties the pupil to the class, the room and the year together; the room is the one run
            // chooses on the page.
            d.execute(QStringLiteral("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, "
                                     "ecole_uuid, classe_uuid, salle_uuid) VALUES ('esa-bench', 1, 0, ?, ?, ?, ?, ?)"),
                      {kEleve, SchoolPageBench::annee, SchoolPageBench::ecole, SchoolPageBench::classe, kSalle});
            // The pupil's key goes into niveau_uuid here, which is what ties the message to the
            // pupil.
            d.execute(QStringLiteral("INSERT INTO dorvel_message (uuid, id, sync, niveau_uuid, annee_scolaire_uuid, objet, "
                                     "message, date_message, point_retrancher) "
                                     "VALUES ('m-bench', 1, 0, ?, ?, 'Absence', 'Absente le matin', '2025-03-05', 2)"),
                      {kEleve, SchoolPageBench::annee});
            d.execute(QStringLiteral("INSERT INTO dorvel_frais (uuid, id, sync, ecole_uuid, nom) VALUES ('f-bench', 1, 0, ?, 'Minerval')"),
                      {SchoolPageBench::ecole});
            d.execute(QStringLiteral("INSERT INTO dorvel_cout_frais (uuid, id, sync, annee_scolaire_uuid, frais_uuid, classe_uuid, "
                                     "cout, sigle_monnaie) VALUES ('cf-bench', 1, 0, ?, 'f-bench', ?, 120, 'USD')"),
                      {SchoolPageBench::annee, SchoolPageBench::classe});
            d.execute(QStringLiteral("INSERT INTO dorvel_cours (uuid, id, sync, nom) VALUES ('co-bench', 1, 0, 'Mathématiques')"));
            d.execute(QStringLiteral("INSERT INTO dorvel_cours_classe (uuid, id, sync, cours_uuid, classe_uuid, annee_scolaire_uuid, "
                                     "coefficient, nombre_heure_semaine) VALUES ('cc-bench', 1, 0, 'co-bench', ?, ?, 2, 4)"),
                      {SchoolPageBench::classe, SchoolPageBench::annee});
            d.execute(QStringLiteral("INSERT INTO dorvel_periode (uuid, id, sync, nom) VALUES ('p-bench', 1, 1, 'Première période')"));
            // Names the course, class, room, year and period at once, so the rows it points to
            // have to use the same keys.
            d.execute(QStringLiteral("INSERT INTO dorvel_lecon (uuid, id, sync, cours_uuid, ecole_uuid, classe_uuid, salle_uuid, "
                                     "annee_scolaire_uuid, periode_uuid, titre, date_lecon) "
                                     "VALUES ('l-bench', 1, 0, 'co-bench', ?, ?, ?, ?, 'p-bench', 'Les fractions', '2025-03-05')"),
                      {SchoolPageBench::ecole, SchoolPageBench::classe, kSalle, SchoolPageBench::annee});
        });
    });
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts the bytes in use inside the arenas and hblkhd those in blocks mapped on
    // their own. Without the second, a large allocation would be left out.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

// Polls the condition from the event loop, as the page's own work runs in it.
QCoro::Task<bool> until(std::function<bool()> condition)
{
    // Up to 30,000 sleeps of 2 ms, so it gives up after a minute or a little more. The condition
    // may refer to locals of the calling coroutine, which stay alive while it is suspended on this
    // one.
    for (int wait = 0; wait < 60000 / 2; ++wait) {
        if (condition())
            co_return true;
        co_await QCoro::sleepFor(2ms);
    }
    // One last look, for a condition that came true during the final sleep.
    co_return condition();
}

void chooseOption(EcoleDetailPage* page, OngletConfig::Onglet onglet)
{
    // The value of the enum is used as the index, so the panel's entries have to stand in the
    // order of Onglet.
    QTest::mouseClick(page->panel()->tabEntries().at(int(onglet)), Qt::LeftButton);
}

// Expects the pupils' tab to be showing and leaves it showing again with a card built, so that the
// next call can start from there. Returns false when a wait runs out.
QCoro::Task<bool> openAndLeaveRecord(EcoleDetailPage* page)
{
    // Each link is tested before the next is used, because the tab or its grid may not be there
    // yet at a given poll.
    if (!co_await until([&] { return page->tabEleves() && page->tabEleves()->grid() && page->tabEleves()->grid()->builtCount() > 0; }))
        co_return false;
    QTest::mouseClick(page->tabEleves()->grid()->cardAt(0), Qt::LeftButton);
    EleveDetailPage* dossier = nullptr;
    if (!co_await until([&] {
            // The cast gives null while the tab still holds something other than the record. The
            // last poll leaves the record found in dossier, which the click below uses.
            dossier = qobject_cast<EleveDetailPage*>(page->contenu(OngletConfig::Onglet::eleves));
            // Waiting for the fees and the messages makes each opening do its full loading before
            // it is left.
            return dossier && dossier->isVisible() && !dossier->tabFrais()->isLoading() && !dossier->tabMessage()->isLoading();
        }))
        co_return false;
    QTest::mouseClick(dossier->backButton(), Qt::LeftButton);
    // The record is gone once no pupil is selected and the list has a card again, the state the
    // next opening clicks on.
    co_return co_await until([&] { return !page->eleveSelectionne() && page->tabEleves() && page->tabEleves()->grid()
                                          && page->tabEleves()->grid()->builtCount() > 0; });
}

// Goes to the courses, opens the first one, leaves it and returns to the pupils' tab. Returns
// false as soon as one wait runs out, without going back.
QCoro::Task<bool> openAndLeaveCourseFile(EcoleDetailPage* page)
{
    chooseOption(page, OngletConfig::Onglet::cours);
    // Also waits for the loading to end, so that the click does not land on a card while the list
    // is still being read.
    if (!co_await until([&] { return page->tabCours() && page->tabCours()->grid() && page->tabCours()->grid()->builtCount() > 0
                                     && !page->coursEnChargement(); }))
        co_return false;
    QTest::mouseClick(page->tabCours()->grid()->cardAt(0), Qt::LeftButton);
    CoursDetailPage* dossier = nullptr;
    if (!co_await until([&] {
            dossier = qobject_cast<CoursDetailPage*>(page->contenu(OngletConfig::Onglet::cours));
            // The periods have to be in and the lessons read before the file counts as open, so
            // each round measures a complete screen.
            return dossier && dossier->isVisible() && dossier->isPeriodesChargees() && dossier->tabLecons()
                && !dossier->tabLecons()->isChargement();
        }))
        co_return false;
    QTest::mouseClick(dossier->backButton(), Qt::LeftButton);
    if (!co_await until([&] { return !page->coursSelectionne() && !page->coursEnChargement() && page->tabCours()
                                     && page->tabCours()->grid() && page->tabCours()->grid()->builtCount() > 0; }))
        co_return false;
    // openAndLeaveRecord does not choose a tab itself, so the next round relies on this.
    chooseOption(page, OngletConfig::Onglet::eleves);
    co_return true;
}

// Both are taken as bytes: run divides them by 1024 for its kB columns.
struct Figures {
    qint64 heap = 0;
    qint64 resident = 0;
};

Figures measure()
{
    // What was left for later (the screens just closed) goes first, as the loop would by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Hands free pages back to the system, so that the resident size reflects less of what was
    // already freed. The heap in use does not change by it.
    malloc_trim(0);
    return {heapInUse(), ProcessMemory::statusField("VmRSS")};
}

QCoro::Task<int> run(EcoleDetailPage* page)
{
    page->_onClasseChanged(SchoolPageBench::classe);
    co_await until([&] { return !page->elevesEnChargement() && page->salles().size() == 1; });
    // The room is chosen after the class, once the class's single room is listed.
    page->_onSalleChanged(kSalle);
    co_await until([&] { return !page->elevesEnChargement() && !page->coursEnChargement(); });
    std::printf("round  openings   heap in use (kB)   resident (kB)\n");
    Figures warm;
    for (int round = 1; round <= kRounds; ++round) {
        // A failed record ends the round before the course file is tried. Each full round is two
        // openings, hence 2 * round in the table.
        if (!co_await openAndLeaveRecord(page) || !co_await openAndLeaveCourseFile(page)) {
            std::printf("round %d: a screen did not open or close\n", round);
            co_return 1;
        }
        // Figures are taken at rounds 30, 50, 100 and so on up to 300, that is after 60, 100, 200
        // and up to 600 openings.
        if (round == kWarmRounds || round % 50 == 0) {
            // Gives the event loop a moment to finish what the last screens left running before
            // the heap is read.
            co_await QCoro::sleepFor(20ms);
            const Figures now = measure();
            if (round == kWarmRounds)
                warm = now;
            std::printf("%5d  %8d   %16.1f   %13.1f\n", round, 2 * round, now.heap / 1024.0, now.resident / 1024.0);
        }
    }
    const Figures end = measure();
    // 2 * (300 - 30) = 540 openings, so a heap grown by 552,960 bytes since round 30 prints as
    // 1024 bytes an opening.
    const int openings = 2 * (kRounds - kWarmRounds);
    std::printf("growth past the first %d openings: heap %.0f bytes an opening (aim: under 2048), resident %.0f bytes an opening\n",
                2 * kWarmRounds, double(end.heap - warm.heap) / openings, double(end.resident - warm.resident) / openings);
    // The growth is printed next to its aim and does not change the exit status.
    co_return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform then. A value already in
    // the environment is kept, so the bench can also run on a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MyApp::configureToolkit();
    TestEnvironment env;
    // The store has to be open before it is filled, and filled before the page is shown and starts
    // reading it.
    QCoro::waitFor(AppDatabase::instance().initialize());
    QCoro::waitFor(fillStore());
    EcoleDetailPage* page = nullptr;
    auto root = SchoolPageBench::show(page);
    // Stays at 1 unless run reaches its end and returns something else.
    int status = 1;
    // Driven from inside the event loop, so that a screen closed by its button goes as it does
    // in the application.
    QTimer::singleShot(0, [&] {
        // The page and the result are parameters, not captures: a coroutine keeps its parameters
        // in its own frame, while captures would go with the temporary lambda at the first
        // suspension. The result refers to status in main, which outlives exec().
        UnawaitedTask::start([](EcoleDetailPage* shown, int& result) -> QCoro::Task<void> {
            result = co_await run(shown);
            QCoreApplication::quit();
        }(page, status));
    });
    application.exec();
    // The widgets have to go before the QApplication does, and the events they leave are handled
    // while it still exists.
    root.reset();
    QCoreApplication::processEvents();
    return status;
}
