// Builds the statistics report for 50 and for 500 finished sheets (one pupil row and one staff
// row a school), prints the time per page of each and their ratio (aim: within 1.5, the cost
// grows with the pages), and the longest pause of the event loop while the report is written
// (the writing runs on a worker, so the loop keeps turning).

#include "common/stopwatch.h"
#include "pages/statistics/rapport_statistiques_pdf.h"
#include "support/pdf_tools.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kRounds = 5;

QList<ResumeEcole> resumes(int sheets)
{
    const QStringList niveaux{QStringLiteral("Enseignement primaire"), QStringLiteral("Cycle d'Orientation")};
    QList<ResumeEcole> list;
    for (int i = 0; i < sheets; ++i) {
        // The figures agree with each other: 118 + 122 = 240, and the six classes, 40 + 42 + 38 +
        // 40 + 41 + 39, also make 240. Keep the totals in step when changing one.
        const SqlRow eleves{{"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"},
                                 {"niveau_option", niveaux[i % 2]}, {"nbre_eleve", 240}, {"nbre_eleve_garcon", 118},
                                 {"nbre_eleve_fille", 122}, {"nbre_salle", "2|2|1|1|1|1"},
                                 {"nbre_eleve_par_classe", "40;20;20|42;21;21|38;18;20|40;19;21|41;20;21|39;20;19"},
                                 {"terminee", 1}};
        const SqlRow personnel{{"annee_scoalire", "2025-2026"}, {"trimestre", "1 er Trimestre"}, {"terminee", 1},
                                    {"nbre_enseignant", 12}, {"nbre_enseignant_homme", 7}, {"nbre_enseignant_femme", 5},
                                    {"nbre_administratif", 3}, {"nbre_administratif_h", 2}, {"nbre_administratif_f", 1},
                                    {"nbre_ouvrier", 2}, {"nbre_ouvrier_h", 1}, {"nbre_ouvrier_f", 1}};
        // Sheet 7 is named "Complexe scolaire n° 0007" and lies at latitude -4.407, so the sheets
        // differ in text but hardly in length.
        const SqlRow fiche{{"nom_etablissement", QStringLiteral("Complexe scolaire n° %1").arg(i, 4, 10, QLatin1Char('0'))},
                            {"id_dinacope", QStringLiteral("D-%1").arg(i)}, {"arrete", "MINEPST/2020/117"},
                            {"adresse_etablissement", QStringLiteral("Avenue de l'Université %1, Lemba").arg(i)},
                            {"type_ecole", "Catholique (ECCATH)"}, {"nom_chef_etab", "Abbé Mukendi"},
                            {"telephone", "0990000000"}, {"latitude", -4.40 - i * 0.001}, {"longitude", 15.31},
                           {"altitude", 310}, {"precision", 4.5}};
        list << ResumeEcole{fiche, {eleves}, {personnel}, false};
    }
    return list;
}

struct Mesure {
    // Higher than any real time, so the first round always replaces it and fills the other two
    // fields.
    double ms = 1e300;
    int pages = 0;
    double pauseMaxMs = 0;
};

// Keeps the fastest of the rounds whole: the pages and the pause belong to that round, and a
// longer pause in a slower round is not reported.
Mesure mesurer(int sheets)
{
    const QList<ResumeEcole> input = resumes(sheets);
    Mesure best;
    for (int round = 0; round < kRounds; ++round) {
        double pause = 0;
        Stopwatch sincePreviousTick;
        double previous = 0;
        QTimer ticker;
        ticker.setInterval(1);
        // A blocked event loop shows as a late tick. The lambda refers to locals of this round,
        // declared before the timer and so destroyed after it.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double now = sincePreviousTick.elapsedMs();
            // Ticks at 1, 2 and 9 ms leave gaps of 1, 1 and 7, so the pause is 7 ms. The first gap
            // counts from zero.
            pause = std::max(pause, now - previous);
            previous = now;
        });
        ticker.start();
        Stopwatch watch;
        // The ticker can fire only while this wait turns the event loop; work done on this thread
        // in between lengthens the gap.
        const QByteArray pdf = await(RapportStatistiquesPdf::generer(input, {}));
        const double ms = watch.elapsedMs();
        ticker.stop();
        if (ms < best.ms) {
            best.ms = ms;
            best.pauseMaxMs = pause;
            // Counted after the watch was read, so going through the finished PDF adds nothing to
            // the time.
            best.pages = PdfTools::pageCount(pdf);
        }
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // The timer and the wait both need an event loop, so the application object comes first.
    QCoreApplication application(argc, argv);
    try {
        const Mesure small = mesurer(50);
        const Mesure large = mesurer(500);
        const double perPageSmall = small.ms / small.pages;
        const double perPageLarge = large.ms / large.pages;
        std::printf("rapport  50 fiches : %3d pages  %8.1f ms  %6.2f ms/page  pause max de la boucle %5.1f ms\n",
                    small.pages, small.ms, perPageSmall, small.pauseMaxMs);
        std::printf("rapport 500 fiches : %3d pages  %8.1f ms  %6.2f ms/page  pause max de la boucle %5.1f ms\n",
                    large.pages, large.ms, perPageLarge, large.pauseMaxMs);
        // With 2.0 ms a page for the small report and 2.6 for the large one the ratio is 1.30,
        // which passes. Work done once per report weighs more on the small one and pulls the ratio
        // down.
        const double ratio = perPageLarge / perPageSmall;
        std::printf("ratio du temps par page 500 / 50 : %.2f (objectif <= 1.5) %s\n", ratio, ratio <= 1.5 ? "OK" : "TROP");
        return ratio <= 1.5 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Tells a run that failed, 2, from one that finished and missed the aim, 1.
        return 2;
    }
}
