#include "dev_server.h"
#include "platform/core/stop_signals.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <malloc.h>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool portAnswers(int port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool answers = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return answers;
}

} // namespace

int main(int argc, char** argv)
{
    // One arena for every thread: requests are answered one at a time under the server's lock,
    // and the memory one frees is then taken again by the next, not new pages in another
    // thread's arena (a bulk of rows spent more time faulting pages in than storing them).
    mallopt(M_ARENA_MAX, 1);
    // What a request frees stays with the process for the next: handed back to the system and
    // faulted in again page by page, a bulk's buffers cost more than its rows.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    // SIGINT, SIGTERM and SIGHUP (its terminal closed) are waited for below, by the main thread
    // alone: blocked here, before any thread starts, every thread inherits the block and none is
    // ever interrupted by them. One ignored at start (SIGHUP under nohup) is left out: blocked,
    // it would be kept for the wait instead of dropped.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : StopSignals::notIgnoredAtStart())
        sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serveur REST de développement Dorvel (données gardées dans un fichier SQLite)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port d'écoute."), QStringLiteral("port"),
                                        QStringLiteral("8765"));
    const QCommandLineOption codeOption(QStringLiteral("code"),
                                        QStringLiteral("Code de validation accepté (7 caractères)."),
                                        QStringLiteral("code"), QStringLiteral("DORVEL1"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Fichier SQLite où le serveur garde ses lignes "
                                                       "(var/dev_server/dev_server.db du dossier de travail)."),
                                        QStringLiteral("fichier"), QStringLiteral("var/dev_server/dev_server.db"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"),
                                          QStringLiteral("Tout garder en mémoire seulement (oublié à l'arrêt)."));
    parser.addOption(portOption);
    parser.addOption(codeOption);
    parser.addOption(dataOption);
    parser.addOption(memoryOption);
    parser.process(application);

    const int port = parser.value(portOption).toInt();
    // The listening socket may be shared with a server still running on the port, which would
    // then answer part of the requests from rows of its own: refuse to start beside it.
    if (portAnswers(port)) {
        std::fprintf(stderr, "Un serveur écoute déjà sur le port %d.\n", port);
        return 1;
    }
    std::unique_ptr<DevStore> store;
    if (!parser.isSet(memoryOption)) {
        try {
            store = std::make_unique<DevStore>(parser.value(dataOption));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Fichier de données %s inutilisable : %s\n", qPrintable(parser.value(dataOption)),
                         error.what());
            return 1;
        }
    }
    DevServer behaviour(parser.value(codeOption), store.get());
    // Loopback only: the application accepts plain HTTP for this machine alone. Declared last,
    // so it stops answering before the behaviour and the store it calls go away.
    // The routes are installed before the first connection is accepted: a client that finds the
    // port open at once (a restart under load) would otherwise meet "Not Found" for every route.
    LocalTestServer server(QStringLiteral("127.0.0.1"), port,
                           [&behaviour](LocalTestServer& listening) { behaviour.install(listening); });
    if (server.port() <= 0) {
        std::fprintf(stderr, "Port %d indisponible.\n", port);
        return 1;
    }

    std::printf("Serveur de développement Dorvel sur %s\n", qPrintable(server.baseUrl()));
    std::printf("Lancer l'application avec DORVEL_SERVER_URL=%s\n", qPrintable(server.baseUrl()));
    std::printf("Code de validation accepté : %s\n", qPrintable(parser.value(codeOption)));
    if (store)
        std::printf("Données gardées dans %s\n", qPrintable(QFileInfo(parser.value(dataOption)).absoluteFilePath()));
    else
        std::printf("Données en mémoire seulement\n");
    // On a shared machine a name finds every user's server: this one is stopped by its own id.
    std::printf("Processus %lld : l'arrêter avec kill %lld\n", static_cast<long long>(::getpid()),
                static_cast<long long>(::getpid()));
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    // Connections the applications keep alive would hold the server's threads, and the server
    // would go on answering them after a new one started. Every row is already committed; the
    // store is closed once no request uses it, which folds its journal back into the file.
    behaviour.holdForExit();
    store.reset();
    std::fflush(stdout);
    std::_Exit(0);
}
