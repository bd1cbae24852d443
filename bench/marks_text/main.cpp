/*
 * Times four steps on the marks of an evaluation, held as one JSON text: reading a text wider than
 * the bound, judging that text as the pull does, reading one exactly at the bound, and saving a
 * mark into it. Both texts are stored first, and the steps share them. Each step runs through
 * bestMs and leaves its last result in a captured variable, which report() weighs together with
 * the time. The save comes last because it changes the text the third step reads. One miss makes
 * the exit code 1.
 */
#include "common/bench_environment.h"
#include "common/stopwatch.h"
#include "config/app_mode.h"
#include "sqlite/sql_connection.h"
#include "store/app_database.h"
#include "store/evaluation_marks.h"
#include "support/wide_json.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

int kWidePupils = 85000;
// The checks below expect the store and the pull to keep this same bound: a text of 10,000 marks
// is accepted, a wider one is not.
constexpr int kWidestAllowed = 10000;
constexpr int kRounds = 3;
constexpr double kAimMs = 1000.0;

// The best time of a few rounds of one step, in milliseconds.
double bestMs(const std::function<void()>& step)
{
    // Larger than any real time, so the first round always replaces it.
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const Stopwatch timer;
        step();
        best = std::min(best, timer.elapsedMs());
    }
    return best;
}

void holdMarks(SqlConnection& connection, const QString& evaluation, int pupils)
{
    const QString text = QString::fromLatin1("{" + numberedMembers(pupils) + "}");
    await(connection.execute(QStringLiteral("INSERT INTO dorvel_cote (uuid, id, sync, evaluation_uuid, cotes) VALUES (?, ?, 5, ?, ?)"),
                             {evaluation + QStringLiteral("-cotes"), pupils, evaluation, text}));
}

bool report(const char* label, double ms, bool done)
{
    std::printf("%s%.1f ms%s\n", label, ms, done ? "" : " (wrong result)");
    // A wrong result misses the aim however fast it came.
    return done && ms <= kAimMs;
}

} // namespace

int main(int argc, char** argv)
{
    BenchEnvironment env(argc, argv);
    if (argc > 1)
        kWidePupils = std::atoi(argv[1]);
    AppMode::instance().resetForTests();
    const auto connection = env.store();
    holdMarks(*connection, QStringLiteral("ev-wide"), kWidePupils);
    holdMarks(*connection, QStringLiteral("ev-full"), kWidestAllowed);
    AppDatabase& store = AppDatabase::instance();

    std::printf("pupils: %d beside %d (best of %d rounds, aim: within %.0f ms each)\n", kWidePupils, kWidestAllowed, kRounds,
                kAimMs);
    // No read can give -1, so a step that never ran is not mistaken for an empty answer.
    qsizetype wideRead = -1;
    const double wide = bestMs([&] { wideRead = await(store.getCotesByEvaluation(QStringLiteral("ev-wide"))).size(); });
    // Past the bound the store must answer with no marks at all: 85,000 pupils expect 0, while a
    // run given 5,000 expects 5,000.
    const bool wideAnswered = kWidePupils > kWidestAllowed ? wideRead == 0 : wideRead == kWidePupils;
    bool withinAims = report("the store reads the wide text on its worker:          ", wide, wideAnswered);

    const std::string pulled = "{" + numberedMembers(kWidePupils).toStdString() + "}";
    bool pulledWithin = true;
    const double bound = bestMs([&] { pulledWithin = EvaluationMarks::pulledWithinBound(pulled); });
    // report() stands left of the && so that it still prints after an earlier miss.
    withinAims = report("the pull judges the wide text against the bound:      ", bound,
                        pulledWithin == (kWidePupils <= kWidestAllowed))
        && withinAims;

    qsizetype fullRead = -1;
    const double full = bestMs([&] { fullRead = await(store.getCotesByEvaluation(QStringLiteral("ev-full"))).size(); });
    withinAims = report("the store reads the widest text allowed:              ", full, fullRead == kWidestAllowed) && withinAims;

    int round = 0;
    const double saved = bestMs([&] {
        // The value changes each round, 1 then 2 then 3, so no save repeats the mark already held.
        await(store.updateEvaluation({.cotes = {{QStringLiteral("m7"), double(++round)}}, .evaluationUuid = QStringLiteral("ev-full")}));
    });
    const Cotes after = await(store.getCotesByEvaluation(QStringLiteral("ev-full")));
    // The last value must be at position 7 with the count still 10,000: the save replaced one
    // mark, adding and dropping none.
    withinAims = report("the store saves one mark into the widest text allowed: ", saved,
                        after.size() == kWidestAllowed && after.at(7).second == double(round))
        && withinAims;

    if (!withinAims)
        std::printf("an aim is missed\n");
    return withinAims ? 0 : 1;
}
