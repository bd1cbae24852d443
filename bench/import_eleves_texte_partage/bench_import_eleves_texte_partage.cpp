// Picks, on the import screen, workbooks whose one shared text of 16 MiB many cells name: the
// small file that 300 cells of it would expand to gigabytes (refused), and one of three such
// rows, within the ceiling, read and previewed with its long cells cut. For each: the file's
// size, the outcome, the peak resident memory above the idle process and the longest pause of
// the event loop (a 1 ms timer notes every turn), each beside its aim.

#include "common/event_loop_pauses.h"
#include "common/process_memory.h"
#include "pages/student/import_eleves_page.h"
#include "platform/ui/file_picker.h"
#include "store/app_database.h"
#include "support/test_environment.h"
#include "support/workbook_fixture.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr qsizetype kSharedTextBytes = 16LL * 1024 * 1024;
constexpr double kMemoryAimMiB = 512;
constexpr qint64 kPauseAimMs = 250;

// A header of three names, then rows whose three cells all name the one shared text.
QByteArray workbookOfSharedText(int rows)
{
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"
                       "<c r=\"C1\" t=\"s\"><v>3</v></c></row>";
    for (int r = 2; r <= rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\">";
        for (const char* column : {"A", "B", "C"})
            sheet += QByteArray("<c r=\"") + column + n + "\" t=\"s\"><v>0</v></c>";
        sheet += "</row>";
    }
    const QByteArray shared = "<si><t>" + QByteArray(kSharedTextBytes, 'x') + "</t></si><si><t>nom</t></si>"
                              "<si><t>postnom</t></si><si><t>prenom</t></si>";
    return WorkbookFixture::handMadeWorkbook(sheet, shared);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Measure {
    qint64 fileBytes = 0;
    double peakMiB = 0;
    qint64 longestPauseMs = 0;
    qint64 totalMs = 0;
    QString outcome;
};

Measure pickOnTheScreen(const QString& path, qint64 fileBytes)
{
    FilePicker::setChooser([path](QWidget*, QStringList) -> QCoro::Task<std::optional<QString>> { co_return path; });
    ImportElevesPage page(QStringLiteral("e-1"), QStringLiteral("y-1"), QStringLiteral("c-1"), QStringLiteral("r-1"),
                          QStringLiteral("2025-2026"), QStringLiteral("Secondaire"), QStringLiteral("1re"),
                          QStringLiteral("A"), true, [] {}, [](bool) -> QCoro::Task<> { co_return; });
    page.resize(1000, 900);
    page.show();
    QCoreApplication::processEvents();

    const qint64 idle = ProcessMemory::idleResident();
    EventLoopPauses pauses;
    pauses.start();
    await(page._choisirFichier());
    page.repaint();  // the preview's first paint, long cells and all
    QCoreApplication::processEvents();
    pauses.stop();
    Measure measure;
    measure.totalMs = pauses.elapsedMs();
    measure.fileBytes = fileBytes;
    measure.peakMiB = double(ProcessMemory::statusField("VmHWM") - idle) / (1024 * 1024);
    measure.longestPauseMs = pauses.longestMs();
    measure.outcome = page.errorText() ? *page.errorText()
                                       : QStringLiteral("%1 ligne(s) lue(s), aperçu de %2 caractère(s) pour la première cellule")
                                             .arg(page.rows().size())
                                             .arg(page.preview().value(0).value(page.columns().value(0)).size());
    return measure;
}

bool report(const char* title, const Measure& measure)
{
    std::printf("%s\n", title);
    std::printf("  file: %.1f KiB; %s (%lld ms)\n", double(measure.fileBytes) / 1024, qPrintable(measure.outcome),
                static_cast<long long>(measure.totalMs));
    std::printf("  peak memory above the idle process: %.1f MiB (aim: at most %.0f MiB)\n", measure.peakMiB, kMemoryAimMiB);
    std::printf("  longest event-loop pause: %lld ms (aim: under %lld ms)\n",
                static_cast<long long>(measure.longestPauseMs), static_cast<long long>(kPauseAimMs));
    return measure.peakMiB <= kMemoryAimMiB && measure.longestPauseMs < kPauseAimMs;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    bool met = true;
    for (const auto& [rows, title] : {std::pair{100, "300 cells naming one 16 MiB shared text (refused)"},
                                      std::pair{1, "3 cells naming one 16 MiB shared text (read, previewed cut)"}}) {
        const QByteArray book = workbookOfSharedText(rows);
        const QString path = env.path(QStringLiteral("eleves-%1.xlsx").arg(rows));
        if (!writeFile(path, book)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        met = report(title, pickOnTheScreen(path, book.size())) && met;
    }
    std::printf("%s\n", met ? "every aim met" : "an aim is missed");
    return 0;
}
