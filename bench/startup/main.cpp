/*
 * Starts the launcher and a bare window program in turn as child processes and compares the best
 * time each takes from process start to first painted frame. The preloaded probe writes a clock
 * reading to the child's standard error and ends the child; the parent subtracts the reading it
 * took just before the start. The children share a temporary home and working folder, which must
 * exist before the first start. One uncounted start of each comes before the rounds, and the ratio
 * is printed without deciding the exit status.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kDefaultRounds = 15;
constexpr int kTimeoutMs = 60000;
constexpr double kAim = 1.5;

// Has to be the clock the probe reads. On Linux steady_clock counts from the same origin in every
// process, which is what makes the subtraction across two processes valid.
long long monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The offscreen platform, a home and a working folder of the bench's own, no server within reach,
// and the probe that reports the first painted frame of the named widget.
QProcessEnvironment environmentFor(const QTemporaryDir& folder, const QString& probedObject)
{
    // Begins with the bench's own environment, so what the programs need to run at all is kept;
    // the entries below replace those of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DORVEL_SERVER_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FIRST_FRAME_PROBE));
    // The probe compares this with objectName(), so it has to match exactly, or no frame is
    // reported and the child runs until the timeout.
    env.insert(QStringLiteral("DORVEL_PROBE_OBJECT"), probedObject);
    return env;
}

// Milliseconds from the start of the process to the first painted frame it reports.
std::optional<double> startToFirstFrameMs(const QString& program, const QProcessEnvironment& env,
                                          const QString& workingFolder)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    process.setProgram(program);
    // Read before start(), so creating the process and loading its libraries count in the time.
    const long long started = monotonicNs();
    process.start();
    // The child ends by itself once the probe has seen its frame. Starting and finishing each have
    // their own limit of 60 seconds.
    if (!process.waitForStarted(kTimeoutMs) || !process.waitForFinished(kTimeoutMs)) {
        process.kill();
        // Waits for the killed child to end before the QProcess is destroyed.
        process.waitForFinished();
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return std::nullopt;
    }
    const QString output = QString::fromUtf8(process.readAllStandardError());
    static const QRegularExpression mark(QStringLiteral("first-frame-ns: (\\d+)"));
    const QRegularExpressionMatch match = mark.match(output);
    if (!match.hasMatch()) {
        std::fprintf(stderr, "%s painted no frame; its output:\n%s\n", qPrintable(program), qPrintable(output));
        return std::nullopt;
    }
    // A start at 1,000,000,000 ns and a frame at 1,250,000,000 ns give 250.0 ms.
    return static_cast<double>(match.captured(1).toLongLong() - started) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one round, so that the starting values of 1e300 are always replaced.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    for (const char* sub : {"home/.config", "home/.local/share", "home/.cache", "runtime", "run"})
        QDir().mkpath(folder.filePath(QString::fromLatin1(sub)));
    // XDG_RUNTIME_DIR is expected to be open to its owner alone, and Qt warns about other
    // permissions.
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                         | QFileDevice::ExeOwner);
    const QString run = folder.filePath(QStringLiteral("run"));
    const QProcessEnvironment launcherEnv = environmentFor(folder, QStringLiteral("splashPage"));
    const QProcessEnvironment bareEnv = environmentFor(folder, QStringLiteral("bareWindow"));

    // A first start makes the store (and warms the disk cache); the rounds start on it as made.
    if (!startToFirstFrameMs(QStringLiteral(DORVEL_LAUNCHER), launcherEnv, run))
        return 1;
    // The path is relative to the children's working folder. Without a store left here, the rounds
    // would go on timing its creation.
    if (!QFile::exists(QDir(run).filePath(QStringLiteral("var/dorvel/databases/dorvel.db")))) {
        std::fprintf(stderr, "the first start left no store\n");
        return 1;
    }
    if (!startToFirstFrameMs(QStringLiteral(BARE_WINDOW), bareEnv, run))
        return 1;

    double bestLauncher = 1e300;
    double bestBare = 1e300;
    // The two programs alternate, so a slow spell of the machine tends to touch both.
    for (int round = 0; round < rounds; ++round) {
        const auto launcher = startToFirstFrameMs(QStringLiteral(DORVEL_LAUNCHER), launcherEnv, run);
        const auto bare = startToFirstFrameMs(QStringLiteral(BARE_WINDOW), bareEnv, run);
        if (!launcher || !bare)
            return 1;
        std::fprintf(stderr, "  round %d: launcher %.1f ms, bare window %.1f ms\n", round + 1, *launcher, *bare);
        // Other load on the machine only adds time, so the smallest figure is the closest to the
        // program's own cost.
        bestLauncher = std::min(bestLauncher, *launcher);
        bestBare = std::min(bestBare, *bare);
    }
    std::fprintf(stderr, "start to the splash's first painted frame (best of %d): %.1f ms\n", rounds, bestLauncher);
    std::fprintf(stderr, "start to a bare window's first painted frame (best of %d): %.1f ms\n", rounds, bestBare);
    std::fprintf(stderr, "ratio: %.2f (aim: at most %.1f)\n", bestLauncher / bestBare, kAim);
    return 0;
}
