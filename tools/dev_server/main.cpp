#include "dev_server.h"

#include <QCoreApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serveur REST de développement Dorvel (données en mémoire)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port d'écoute."), QStringLiteral("port"),
                                        QStringLiteral("8765"));
    const QCommandLineOption codeOption(QStringLiteral("code"),
                                        QStringLiteral("Code de validation accepté (7 caractères)."),
                                        QStringLiteral("code"), QStringLiteral("DORVEL1"));
    parser.addOption(portOption);
    parser.addOption(codeOption);
    parser.process(application);

    const int port = parser.value(portOption).toInt();
    // Loopback only: the application accepts plain HTTP for this machine alone.
    LocalTestServer server(QStringLiteral("127.0.0.1"), port);
    if (server.port() <= 0) {
        std::fprintf(stderr, "Port %d indisponible.\n", port);
        return 1;
    }
    DevServer behaviour(parser.value(codeOption));
    behaviour.install(server);

    std::printf("Serveur de développement Dorvel sur %s\n", qPrintable(server.baseUrl()));
    std::printf("Lancer l'application avec DORVEL_SERVER_URL=%s\n", qPrintable(server.baseUrl()));
    std::printf("Code de validation accepté : %s\n", qPrintable(parser.value(codeOption)));
    std::fflush(stdout);

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
