// Imports student lists on the school page as a user would: the file picked on the import
// screen and previewed, "Importer", "Retour à la liste", then "Nom99" typed in the list's search.
// Three files: 60 MB of short rows (about 660,000 students), one of 20,000 columns, and one whose
// name cell holds 1 MB, scrolled down to its card; then two of long names, searched and scrolled
// down to their cards: a CSV whose one name holds 50 MB, and a workbook of 10 KB whose one
// shared text of 8 MiB seven name cells name (held to 250 ms and 512 MiB more). For each step it prints the longest pause of
// the event loop (a 1 ms timer notes every turn; for the scrolling, the longest scroll to its
// painted frame) and the peak resident memory above what the idle process held before the pick,
// each beside its aim; the same steps with a file of a few hundred bytes show what the screens
// cost whatever the file. DORVEL_BENCH_FICHIER=court, large, long (with that small one), nom
// (the 50 MB name), classeur (the workbook) or separateurs (a CSV of one line of 50 MB of
// separators, refused) runs one file only, to profile it.

#include "common/bare_sqlite.h"
#include "common/process_memory.h"
#include "common/school_page_bench.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_header.h"
#include "pages/student/import_eleves_page.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/lazy_card_grid.h"
#include "support/test_environment.h"
#include "support/workbook_fixture.h"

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
// A small workbook that expands: its aims are those of a workbook's expansion, not of its size.
constexpr double kWorkbookPauseAimMs = 250;
constexpr double kWorkbookMemoryAimMiB = 512;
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

// A few students, the first in name order with a name of nameBytes (its card among the first
// shown), written a piece at a time.
qint64 writeLongName(const QString& path, qint64 nameBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("nom;postnom;prenom;sexe\n");
    for (int i = 0; i < 40; ++i)
        file.write(QStringLiteral("Court%1;Po;Jean;M\n").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
    file.write("A");
    const QByteArray piece(1 << 20, 'a');
    for (qint64 left = nameBytes - 1; left > 0; left -= piece.size())
        file.write(piece.constData(), std::min<qint64>(left, piece.size()));
    file.write(";Po;Jean;F\n");
    return file.size();
}

// Short students, then seven whose name is the one shared text of 8 MiB (each another postnom,
// so that none is a duplicate), first in name order.
qint64 writeSharedNameWorkbook(const QString& path)
{
    constexpr int kShort = 40;
    constexpr int kLong = 7;
    QByteArray shared = "<si><t>A" + QByteArray(8 * 1024 * 1024 - 1, 'a') + "</t></si>";
    for (const char* name : {"nom", "postnom", "prenom", "sexe", "Po", "Jean", "M", "F"})
        shared += QByteArray("<si><t>") + name + "</t></si>";
    const auto text = [](const char* column, int row, int index) {
        return QByteArray("<c r=\"") + column + QByteArray::number(row) + "\" t=\"s\"><v>" + QByteArray::number(index)
               + "</v></c>";
    };
    const auto inline_ = [](const char* column, int row, const QByteArray& value) {
        return QByteArray("<c r=\"") + column + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" + value
               + "</t></is></c>";
    };
    QByteArray sheet = "<row r=\"1\">" + text("A", 1, 1) + text("B", 1, 2) + text("C", 1, 3) + text("D", 1, 4) + "</row>";
    int row = 2;
    for (int i = 0; i < kShort; ++i, ++row)
        sheet += "<row r=\"" + QByteArray::number(row) + "\">"
                 + inline_("A", row, QStringLiteral("Court%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8())
                 + text("B", row, 5) + text("C", row, 6) + text("D", row, 7) + "</row>";
    for (int i = 0; i < kLong; ++i, ++row)
        sheet += "<row r=\"" + QByteArray::number(row) + "\">" + text("A", row, 0)
                 + inline_("B", row, "Po" + QByteArray::number(i)) + text("C", row, 6) + text("D", row, 8) + "</row>";
    QFile file(path);
    const QByteArray bytes = WorkbookFixture::handMadeWorkbook(sheet, shared);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    return file.size();
}

// A header of millions of empty columns and nothing under it.
qint64 writeSeparators(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray piece(1 << 20, ';');
    for (qint64 left = bytes; left > 0; left -= piece.size())
        file.write(piece.constData(), std::min<qint64>(left, piece.size()));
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

// What a file's steps are held to.
enum class Aims {
    ofTheFile,  // the pause, and memory at most 3x the file
    none,       // a file of a few hundred bytes: its memory is the fixed cost, held to no aim
    workbook,   // a small workbook that expands: its longer pause, and 512 MiB more
};

struct Run {
    qint64 fileBytes = 0;
    qint64 idle = 0;
    Aims aims = Aims::ofTheFile;
    bool withinAims = true;

    void print(const char* step, qint64 pauseMs, qint64 ms)
    {
        const double peakMiB = double(ProcessMemory::statusField("VmHWM") - idle) / (1024 * 1024);
        const double fileMiB = double(fileBytes) / (1024 * 1024);
        const double pauseAim = aims == Aims::workbook ? kWorkbookPauseAimMs : kPauseAimMs;
        std::printf("  %-34s %7lld ms   longest pause %5lld ms (aim: under %.0f)   peak %7.1f MiB", step,
                    static_cast<long long>(ms), static_cast<long long>(pauseMs), pauseAim, peakMiB);
        bool memoryWithin = true;
        if (aims == Aims::none) {
            std::printf(" (fixed cost)\n");
        } else if (aims == Aims::workbook) {
            std::printf(" (aim: at most %.0f)\n", kWorkbookMemoryAimMiB);
            memoryWithin = peakMiB <= kWorkbookMemoryAimMiB;
        } else {
            std::printf(" = %5.2fx the file (aim: at most %.0fx)\n", peakMiB / fileMiB, kMemoryAimRatio);
            memoryWithin = peakMiB <= kMemoryAimRatio * fileMiB;
        }
        std::fflush(stdout);
        withinAims = withinAims && pauseMs < pauseAim && memoryWithin;
    }
};

// What follows the return to the list: "Nom99" typed in the search, a scroll down to the last
// card, or the search and then, the search erased, the scroll.
enum class Then { search, scroll, searchThenScroll };

// Picks, previews, imports and returns to the list; then types the search, scrolls to the end, or both.
bool importOnThePage(const char* title, const QString& path, qint64 fileBytes, Then then, Aims aims = Aims::ofTheFile)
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

    if (aims == Aims::ofTheFile)
        std::printf("%s: %.1f MiB\n", title, double(fileBytes) / (1024 * 1024));
    else
        std::printf("%s: %lld bytes\n", title, static_cast<long long>(fileBytes));
    Run run{fileBytes, ProcessMemory::idleResident(), aims};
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
    QLineEdit* field = page->tabEleves()->header()->searchField();
    if (then != Then::scroll) {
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
    }
    if (then == Then::searchThenScroll) {
        watch.start();
        TabEleves* tab = page->tabEleves();
        step([&] {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            waitUntil([&] { return !tab->rechercheEnCours(); });
        });
        run.print("the search erased", watch.stop(), watch.elapsed());
    }
    if (then != Then::search) {
        longestStep = 0;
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

// A file the screen refuses (no row in it): the pick alone, with the message it gives.
bool pickRefused(const char* title, const QString& path, qint64 fileBytes)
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
    std::printf("%s: %.1f MiB\n", title, double(fileBytes) / (1024 * 1024));
    Run run{fileBytes, ProcessMemory::idleResident(), Aims::ofTheFile};
    PauseWatch watch;
    watch.start();
    await(screen->_choisirFichier());
    root->grab();
    run.print("picked, read and refused", watch.stop(), watch.elapsed());
    const QString message = screen->errorText().value_or(QStringLiteral("(no message)"));
    std::printf("  \"%s\"\n", message.toUtf8().constData());
    root.reset();
    turnEventLoop();
    FilePicker::setChooser({});
    return run.withinAims && message == QStringLiteral("Le fichier est vide ou non reconnu.");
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
    const QString longName = files.path(QStringLiteral("nom_long.csv"));
    const qint64 longNameBytes = runs("nom") ? writeLongName(longName, 50LL * 1000 * 1000) : 1;
    const QString sharedName = files.path(QStringLiteral("nom_partage.xlsx"));
    const qint64 sharedNameBytes = runs("classeur") ? writeSharedNameWorkbook(sharedName) : 1;
    const QString separators = files.path(QStringLiteral("separateurs.csv"));
    const qint64 separatorsBytes = runs("separateurs") ? writeSeparators(separators, 50LL * 1000 * 1000) : 1;
    if (shortBytes <= 0 || wideBytes <= 0 || longBytes <= 0 || shortCellBytes <= 0 || longNameBytes <= 0
        || sharedNameBytes <= 0 || separatorsBytes <= 0) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    bool within = true;
    if (runs("court"))
        within = importOnThePage("60 MB of short rows", shortRows, shortBytes, Then::search) && within;
    QFile::remove(shortRows);
    if (runs("large"))
        within = importOnThePage("20,000 columns", wide, wideBytes, Then::scroll) && within;
    if (runs("long"))
        within = importOnThePage("one name of 1 MB", longCell, longBytes, Then::scroll) && within;
    if (runs("long"))
        printBareInsert(files.path(QStringLiteral("nu.db")), 1 << 20, longBytes);
    if (runs("long"))
        within = importOnThePage("the same with a name of 20 bytes", shortCell, shortCellBytes, Then::scroll, Aims::none)
                 && within;
    if (runs("nom"))
        within = importOnThePage("one name of 50 MB", longName, longNameBytes, Then::searchThenScroll) && within;
    QFile::remove(longName);
    if (runs("classeur"))
        within = importOnThePage("a workbook of seven names of 8 MiB", sharedName, sharedNameBytes,
                                 Then::searchThenScroll, Aims::workbook)
                 && within;
    if (runs("separateurs"))
        within = pickRefused("one line of 50 MB of separators", separators, separatorsBytes) && within;
    std::printf("%s\n", within ? "every step within its aims" : "some step beyond its aims");
    return 0;
}
