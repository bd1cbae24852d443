// Opens the students tab of the school page offscreen on a real store holding one class of 50
// students, then one of 5,000, then one of 100,000, and prints for each the time from choosing the
// class to the first painted frame of the list, the longest single frame while scrolling to the
// bottom, and the longest time from a key typed in the search ("Nom99", a key at a time, then
// erased) to the painted list, a long list's scan away from the event loop included (each key's
// best of three rounds). The cards are built only as they come into view and the search scans one
// folded text a student, so the figures should barely grow.

#include "common/school_page_bench.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_header.h"
#include "platform/ui/lazy_card_grid.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QString kEcole = SchoolPageBench::ecole;
const QString kAnnee = SchoolPageBench::annee;
const QString kSection = SchoolPageBench::section;
const QString kClasse = SchoolPageBench::classe;

bool waitUntil(const std::function<bool()>& condition)
{
    return SchoolPageBench::waitUntil(condition, 60000);
}

QCoro::Task<void> fillStore(int count)
{
    auto db = co_await AppDatabase::instance().database();
    co_await db->run([count](SqliteDatabase& d) {
        d.transaction([&] {
            SchoolPageBench::insertSchool(d);
            for (int i = 0; i < count; ++i) {
                const QString eleve = QStringLiteral("el-%1").arg(i);
                d.execute(QStringLiteral("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, date_naissance) "
                                         "VALUES (?, ?, 0, ?, 'Postnom', ?, ?, '2012-03-07')"),
                          {eleve, i + 1, QStringLiteral("Nom%1").arg(i), QStringLiteral("Prenom%1").arg(i),
                           i % 2 ? QStringLiteral("F") : QStringLiteral("M")});
                d.execute(QStringLiteral("INSERT INTO dorvel_eleve_salle_annee (uuid, id, sync, eleve_uuid, annee_scolaire_uuid, "
                                         "ecole_uuid, classe_uuid) VALUES (?, ?, 0, ?, ?, ?, ?)"),
                          {QStringLiteral("esa-%1").arg(i), i + 1, eleve, kAnnee, kEcole, kClasse});
            }
        });
    });
}

struct Mesure {
    double premiereImageMs = 0;
    double pireImageMs = 0;
    double p99ImageMs = 0;  // the longest frame leaving out the worst 1 % (machine hiccups)
    int images = 0;
    double rechercheMs = 0;  // the longest key of the search to its painted frame
};

Mesure mesurer(int count)
{
    TestEnvironment env;
    QCoro::waitFor(AppDatabase::instance().initialize());
    QCoro::waitFor(fillStore(count));

    EcoleDetailPage* page = nullptr;
    auto root = SchoolPageBench::show(page);

    Mesure mesure;
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        QCoro::waitFor(AppDatabase::instance().getElevesByFiltres({kAnnee, kClasse, kEcole, kSection, std::nullopt}));
        QElapsedTimer query;
        query.start();
        const SqlRows rows = QCoro::waitFor(AppDatabase::instance().getElevesByFiltres({kAnnee, kClasse, kEcole, kSection, std::nullopt}));
        std::printf("  store query of %lld rows: %.1f ms\n", static_cast<long long>(rows.size()), query.nsecsElapsed() / 1e6);
    }
    QElapsedTimer clock;
    clock.start();
    auto classe = page->_onClasseChanged(kClasse);
    waitUntil([&] { return page->eleves().size() == count && !page->elevesEnChargement(); });
    waitUntil([&] { return page->tabEleves() && page->tabEleves()->grid(); });
    root->grab();  // paints the whole window once
    mesure.premiereImageMs = clock.nsecsElapsed() / 1e6;

    LazyCardGrid* grid = page->tabEleves()->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    const int step = grid->viewport()->height() / 2;
    std::vector<double> frames;
    // A long list is scrolled through its first and last 200 steps, with a jump to its middle.
    std::vector<int> positions;
    const qint64 maximum = bar->maximum();
    for (qint64 value = 0; value <= maximum; value += step) {
        if (value / step == 200 && maximum - value > 200LL * step) {
            positions.push_back(static_cast<int>(maximum / 2));
            value = maximum - 200LL * step;
        }
        positions.push_back(static_cast<int>(value));
    }
    for (const int value : positions) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(value);
        QCoreApplication::processEvents();  // a frame lets the cards gone out of view go
        grid->grab();
        const double ms = frame.nsecsElapsed() / 1e6;
        if (ms > mesure.pireImageMs && qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  frame %d: %.2f ms\n", mesure.images, ms);
        mesure.pireImageMs = std::max(mesure.pireImageMs, ms);
        frames.push_back(ms);
        ++mesure.images;
    }
    QLineEdit* search = page->tabEleves()->header()->searchField();
    const QString typed = QStringLiteral("Nom99");
    QList<QString> texts;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        texts << typed.left(length);
    for (qsizetype length = typed.size() - 1; length >= 0; --length)
        texts << typed.left(length);
    // Each key's best of three rounds, the least disturbed by the machine; then the longest key.
    std::vector<double> keys(static_cast<std::size_t>(texts.size()), 1e300);
    for (int round = 0; round < 3; ++round) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QElapsedTimer key;
            key.start();
            search->setText(texts[i]);
            waitUntil([&] { return !page->tabEleves()->rechercheEnCours(); });
            QCoreApplication::processEvents();  // what the new cards left pending, such as the old ones' deletion
            root->grab();
            auto& best = keys[static_cast<std::size_t>(i)];
            best = std::min(best, key.nsecsElapsed() / 1e6);
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("  key \"%s\": %.2f ms\n", qPrintable(texts[i]), keys[static_cast<std::size_t>(i)]);
        mesure.rechercheMs = std::max(mesure.rechercheMs, keys[static_cast<std::size_t>(i)]);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty())
        mesure.p99ImageMs = frames[static_cast<size_t>(0.99 * static_cast<double>(frames.size() - 1))];
    root.reset();
    QCoreApplication::processEvents();
    return mesure;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MyApp::configureToolkit();
    const Mesure petit = mesurer(50);
    const Mesure moyen = mesurer(5000);
    const Mesure grand = mesurer(100000);
    std::printf("students   first frame (ms)   longest scroll frame (ms)   p99 frame (ms)   frames   longest search key (ms)\n");
    for (const auto& [count, mesure] : {std::pair{50, petit}, std::pair{5000, moyen}, std::pair{100000, grand}})
        std::printf("%-10d %10.1f          %10.2f              %10.2f       %-8d %10.2f\n", count, mesure.premiereImageMs,
                    mesure.pireImageMs, mesure.p99ImageMs, mesure.images, mesure.rechercheMs);
    std::printf("ratio 5000/50: first frame %.2fx, longest frame %.2fx, p99 frame %.2fx (aim: within 2x)\n",
                moyen.premiereImageMs / petit.premiereImageMs, moyen.pireImageMs / petit.pireImageMs,
                moyen.p99ImageMs / petit.p99ImageMs);
    std::printf("ratio 100000/5000: longest search key %.2fx (aim: within 1.25x), p99 frame %.2fx (aim: within 2x)\n",
                grand.rechercheMs / moyen.rechercheMs, grand.p99ImageMs / moyen.p99ImageMs);
    return 0;
}
