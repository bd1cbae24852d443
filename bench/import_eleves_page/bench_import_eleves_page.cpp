// Picks a 50 MB CSV student list on the import screen, as a user would, and waits for its
// preview. Prints the longest pause of the event loop meanwhile (a 1 ms timer notes every turn)
// and the peak resident memory above what the idle process held before the pick, each beside
// its aim.

#include "common/event_loop_pauses.h"
#include "common/process_memory.h"
#include "database/app_database.h"
#include "pages/student/import_eleves_page.h"
#include "platform/ui/file_picker.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

constexpr qint64 kFileBytes = 50LL * 1000 * 1000;
constexpr double kPauseAimMs = 100;
constexpr double kMemoryAimRatio = 3;

// Seventeen columns, every one the import reads, with accents and the odd quoted field.
qint64 writeStudentList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write("nom;postnom;prenom;sexe;date_naissance;lieux_naissance;nom_pere;nom_mere;nom_tuteur;adresse;"
               "telephone_1;telephone_2;email_tuteur;matricule_epst;province_origine_id;territoire_origine_id;"
               "date_inscription\n");
    for (int i = 0; file.size() < kFileBytes; ++i) {
        const QString line =
            QStringLiteral("Nom%1;Postnom%2;Prénom%3;%4;%5/%6/2012;Lubumbashi;Père %1;Mère %1;Tuteur %7;"
                           "\"Avenue %8; Kampemba\";0812%1;+243 99 %1;tuteur%1@exemple.cd;EPST-%1;%9;%10;01/09/2025\n")
                .arg(i, 7, 10, QLatin1Char('0'))
                .arg(i % 97)
                .arg(i % 89)
                .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M"))
                .arg(1 + i % 28)
                .arg(1 + i % 12)
                .arg(i % 500)
                .arg(i % 300)
                .arg(1 + i % 26)
                .arg(1 + i % 140);
        file.write(line.toUtf8());
    }
    return file.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("eleves.csv"));
    const qint64 size = writeStudentList(path);
    if (size <= 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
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
    QCoreApplication::processEvents();  // the preview's first paint
    pauses.stop();
    const qint64 longestPause = pauses.longestMs();
    const qint64 totalMs = pauses.elapsedMs();
    const qint64 peak = ProcessMemory::statusField("VmHWM");

    if (page.rows().isEmpty() || page.errorText()) {
        std::fprintf(stderr, "the file was not read: %s\n", qPrintable(page.errorText().value_or(QString())));
        return 1;
    }
    const double fileMiB = double(size) / (1024 * 1024);
    const double peakMiB = double(peak - idle) / (1024 * 1024);
    std::printf("file: %.1f MiB, %lld rows, picked, read and previewed in %lld ms\n", fileMiB,
                static_cast<long long>(page.rows().size()), static_cast<long long>(totalMs));
    std::printf("longest event-loop pause: %lld ms (aim: under %.0f ms)\n", static_cast<long long>(longestPause),
                kPauseAimMs);
    std::printf("peak memory above the idle process: %.1f MiB, %.2fx the file (aim: at most %.0fx)\n", peakMiB,
                peakMiB / fileMiB, kMemoryAimRatio);
    return 0;
}
