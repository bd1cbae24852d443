// Imports student lists on the school page as a user would: the file picked on the import
// screen and previewed, "Importer", "Retour à la liste", then "Nom99" typed in the list's search.
// Three files: 60 MB of short rows (about 660,000 students), one of 20,000 columns, and one whose
// name cell holds 1 MB, scrolled down to its card. For each step it prints the longest pause of
// the event loop (a 1 ms timer notes every turn; for the scrolling, the longest scroll to its
// painted frame) and the peak resident memory above what the idle process held before the pick,
// each beside its aim; the same steps with a file of a few hundred bytes show what the screens
// cost whatever the file. DORVEL_BENCH_FICHIER=court, large or long runs one file only (long:
// with that small one), to profile it.

#include "common/bare_sqlite.h"
#include "common/process_memory.h"
#include "common/school_page_bench.h"
#include "pages/school/lazy_card_grid.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_header.h"
#include "pages/student/import_eleves_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/file_picker.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr double kPauseAimMs = 100;
constexpr double kMemoryAimRatio = 3;
// Short rows, as a class list exported from a spreadsheet: about 90 bytes a student.
qint64 writeShortRows(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("nom;postnom;prenom;sexe;date_naissance;lieux_naissance;telephone_1;matricule_epst\n");
    QByteArray chunk;
    for (int i = 0; file.size() + chunk.size() < bytes; ++i) {
        // The name's number unpadded, so that "Nom99" finds Nom99, Nom990, Nom9900…
        chunk += QStringLiteral("Nom%1;Postnom%2;Prénom%3;%4;%5/%6/2012;Lubumbashi;0812%7;EPST-%7\n")
                     .arg(i)
                     .arg(i % 97)
                     .arg(i % 89)
                     .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M"))
                     .arg(1 + i % 28)
                     .arg(1 + i % 12)
                     .arg(i, 7, 10, QLatin1Char('0'))
                     .toUtf8();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return file.size();
}

// 20,000 columns: the seventeen the import reads among many it ignores, most cells empty.
qint64 writeWideRows(const QString& path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    constexpr int kColumns = 20000;
    QByteArray header = "nom;postnom;prenom;sexe";
    for (int c = 4; c < kColumns; ++c)
        header += ";colonne_" + QByteArray::number(c);
    file.write(header + '\n');
    const QByteArray empties(kColumns - 5, ';');
    for (int i = 0; i < rows; ++i)
        file.write(QStringLiteral("Large%1;Po;Jean;M;x").arg(i, 5, 10, QLatin1Char('0')).toUtf8() + empties + "\n");
    return file.size();
}

// A few students, the last in name order with a name of nameBytes: 1 MB, or a short one to
// show what the screens cost whatever the file.
qint64 writeLongCell(const QString& path, int nameBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("nom;postnom;prenom;sexe\n");
    for (int i = 0; i < 40; ++i)
        file.write(QStringLiteral("Court%1;Po;Jean;M\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
    file.write("Z" + QByteArray(nameBytes, 'z') + ";Po;Jean;F\n");
    return file.size();
}

QCoro::Task<void> fillSchool()
{
    auto db = co_await AppDatabase::instance().database();
    co_await db->run([](SqliteDatabase& d) { d.transaction([&] { SchoolPageBench::insertSchool(d); }); });
}

// Turns the event loop as the application's does, which also deletes the widgets let go of (the
// import screen and its rows once closed): processEvents alone, outside any running loop, keeps
// them to the end.
void turnEventLoop()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitUntil(const std::function<bool()>& condition)
{
    return SchoolPageBench::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return condition();
    });
}

// The longest gap between two turns of the event loop while a step runs.
class PauseWatch {
public:
    PauseWatch()
    {
        m_turns.setTimerType(Qt::PreciseTimer);
        m_turns.setInterval(1);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { note(); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_turns.start();
    }
    qint64 stop()
    {
        note();
        m_turns.stop();
        return m_longest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    void note()
    {
        m_longest = std::max(m_longest, m_clock.elapsed() - m_last);
        m_last = m_clock.elapsed();
    }
    QTimer m_turns;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Run {
    qint64 fileBytes = 0;
    qint64 idle = 0;
    bool control = false;  // a file of a few hundred bytes: its memory is the fixed cost, held to no aim
    bool withinAims = true;

    void print(const char* step, qint64 pauseMs, qint64 ms)
    {
        const double peakMiB = double(ProcessMemory::statusField("VmHWM") - idle) / (1024 * 1024);
        const double fileMiB = double(fileBytes) / (1024 * 1024);
        if (control) {
            std::printf("  %-34s %7lld ms   longest pause %5lld ms (aim: under %.0f)   peak %7.1f MiB (fixed cost)\n",
                        step, static_cast<long long>(ms), static_cast<long long>(pauseMs), kPauseAimMs, peakMiB);
            std::fflush(stdout);
            withinAims = withinAims && pauseMs < kPauseAimMs;
            return;
        }
        std::printf("  %-34s %7lld ms   longest pause %5lld ms (aim: under %.0f)   peak %7.1f MiB = %5.2fx the file "
                    "(aim: at most %.0fx)\n",
                    step, static_cast<long long>(ms), static_cast<long long>(pauseMs), kPauseAimMs, peakMiB,
                    peakMiB / fileMiB, kMemoryAimRatio);
        std::fflush(stdout);
        withinAims = withinAims && pauseMs < kPauseAimMs && peakMiB <= kMemoryAimRatio * fileMiB;
    }
};

// Picks, previews, imports and returns to the list; then types the search, or scrolls to the end.
bool importOnThePage(const char* title, const QString& path, qint64 fileBytes, bool search, bool control = false)
{
    TestEnvironment env;
    QCoro::waitFor(AppDatabase::instance().initialize());
    QCoro::waitFor(fillSchool());
    EcoleDetailPage* page = nullptr;
    auto root = SchoolPageBench::show(page);
    auto classe = page->_onClasseChanged(SchoolPageBench::classe);
    waitUntil([&] { return !page->elevesEnChargement() && page->tabEleves(); });
    auto opened = page->_ouvrirImportEleves();
    auto* screen = qobject_cast<ImportElevesPage*>(page->contenu(OngletConfig::Onglet::eleves));
    if (!screen)
        return false;
    FilePicker::setChooser([path](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> { co_return path; });
    turnEventLoop();

    if (control)
        std::printf("%s: %lld bytes\n", title, static_cast<long long>(fileBytes));
    else
        std::printf("%s: %.1f MiB\n", title, double(fileBytes) / (1024 * 1024));
    Run run{fileBytes, ProcessMemory::idleResident(), control};
    PauseWatch watch;

    watch.start();
    await(screen->_choisirFichier());
    root->grab();
    run.print("picked, read and previewed", watch.stop(), watch.elapsed());
    if (screen->rows().isEmpty())
        return false;
    const qsizetype rows = screen->rows().size();

    watch.start();
    QTest::mouseClick(screen->importButton(), Qt::LeftButton);
    waitUntil([&] { return screen->finishButton()->isVisible(); });
    root->grab();
    run.print("imported", watch.stop(), watch.elapsed());

    watch.start();
    QTest::mouseClick(screen->finishButton(), Qt::LeftButton);
    // The application's event loop deletes the closed screen at its next turn; the processEvents
    // this bench turns with, outside any event loop, left it alive through the whole reload.
    waitUntil([&] { return !page->importElevesOuvert(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitUntil([&] { return !page->importElevesOuvert() && !page->elevesEnChargement() && page->tabEleves()
                           && page->tabEleves()->grid(); });
    root->grab();
    run.print("\"Retour à la liste\"", watch.stop(), watch.elapsed());
    std::printf("  %lld rows read, %lld students listed\n", static_cast<long long>(rows),
                static_cast<long long>(page->eleves().size()));

    // A key, or a scroll of half a screen, to its painted frame; the event loop turns in between.
    qint64 longestStep = 0;
    const auto step = [&](const std::function<void()>& action) {
        QElapsedTimer clock;
        clock.start();
        action();
        root->grab();
        longestStep = std::max(longestStep, clock.elapsed());
        turnEventLoop();  // the cards gone, as the event loop would
    };
    if (search) {
        QLineEdit* field = page->tabEleves()->header()->searchField();
        watch.start();
        TabEleves* tab = page->tabEleves();
        for (const QChar c : QStringLiteral("Nom99"))
            step([&] {
                QTest::keyClicks(field, QString(c));
                waitUntil([&] { return !tab->rechercheEnCours(); });
            });
        // A long list is scanned away from the event loop: the pause is the loop's, not the key's.
        const qint64 pause = watch.stop();
        run.print("\"Nom99\" typed in the search", pause, watch.elapsed());
        std::printf("  %lld students shown; the longest key to its painted cards %lld ms\n",
                    static_cast<long long>(page->tabEleves()->shown().size()), static_cast<long long>(longestStep));
    } else {
        LazyCardGrid* grid = page->tabEleves()->grid();
        watch.start();
        for (QScrollBar* bar = grid->verticalScrollBar(); bar->value() < bar->maximum();)
            step([&] { bar->setValue(std::min(bar->maximum(), bar->value() + grid->viewport()->height() / 2)); });
        watch.stop();
        run.print("scrolled down to the last card", longestStep, watch.elapsed());
    }
    root.reset();
    turnEventLoop();
    FilePicker::setChooser({});
    return run.withinAims;
}

// What SQLite itself holds to write one such row (its copy of the record, the pages it caches),
// written straight through its C API into a file of the store's journal settings.
void printBareInsert(const QString& path, int nameBytes, qint64 fileBytes)
{
    const qint64 idle = ProcessMemory::idleResident();
    {
        BareSqlite db(path);
        db.useStoreJournal();
        db.createEmptyTable(QStringLiteral("dorvel_eleve"));
        BareStatement insert = db.prepare("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe) "
                                          "VALUES ('u', 1, 0, ?, 'Po', 'Jean', 'F')");
        insert.bindText(1, "Z" + std::string(static_cast<std::size_t>(nameBytes), 'z'));
        db.exec("BEGIN");
        insert.stepAndReset();
        db.exec("COMMIT");
        insert.finalize();
    }
    const double peakMiB = double(ProcessMemory::statusField("VmHWM") - idle) / (1024 * 1024);
    std::printf("  %-34s %7s      %25s         peak %7.1f MiB = %5.2fx the file (SQLite's own cost)\n",
                "that name by a bare SQLite insert", "", "", peakMiB, peakMiB / (double(fileBytes) / (1024 * 1024)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MyApp::configureToolkit();
    TestEnvironment files;
    const QString shortRows = files.path(QStringLiteral("eleves.csv"));
    const QString wide = files.path(QStringLiteral("colonnes.csv"));
    const QString longCell = files.path(QStringLiteral("cellule.csv"));
    const QByteArray only = qgetenv("DORVEL_BENCH_FICHIER");
    const auto runs = [&](const char* name) { return only.isEmpty() || only == name; };
    const qint64 shortBytes = runs("court") ? writeShortRows(shortRows, 60LL * 1000 * 1000) : 1;
    const qint64 wideBytes = runs("large") ? writeWideRows(wide, 1150) : 1;
    const qint64 longBytes = runs("long") ? writeLongCell(longCell, 1 << 20) : 1;
    const QString shortCell = files.path(QStringLiteral("cellule_courte.csv"));
    const qint64 shortCellBytes = runs("long") ? writeLongCell(shortCell, 20) : 1;
    if (shortBytes <= 0 || wideBytes <= 0 || longBytes <= 0 || shortCellBytes <= 0) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    bool within = true;
    if (runs("court"))
        within = importOnThePage("60 MB of short rows", shortRows, shortBytes, true) && within;
    QFile::remove(shortRows);
    if (runs("large"))
        within = importOnThePage("20,000 columns", wide, wideBytes, false) && within;
    if (runs("long"))
        within = importOnThePage("one name of 1 MB", longCell, longBytes, false) && within;
    if (runs("long"))
        printBareInsert(files.path(QStringLiteral("nu.db")), 1 << 20, longBytes);
    if (runs("long"))
        within = importOnThePage("the same with a name of 20 bytes", shortCell, shortCellBytes, false, true) && within;
    std::printf("%s\n", within ? "every step within its aims" : "some step beyond its aims");
    return 0;
}
