/*
 * Passes requests and host lookups on to a transport object that lives in a separately loaded
 * library. The first call opens the library and asks its entry function for the transport; both
 * are kept in function statics for later calls.
 */
#include "services/network_exchange.h"

#include "platform/core/shared_library.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Beside the library (or program) that holds this code; otherwise by its name, as a program
// that links the module (a test) has it loaded already.
QString modulePath()
{
    // The function's own address identifies the loaded binary that contains it.
    const QString beside = QDir(SharedLibrary::folderOf(reinterpret_cast<const void*>(&modulePath)))
                               .filePath(QStringLiteral(DORVEL_NETWORK_MODULE));
    return QFileInfo::exists(beside) ? beside : QStringLiteral(DORVEL_NETWORK_MODULE);
}

const NetworkTransport& transport()
{
    // If opening throws, the static stays uninitialised and the next call tries again. module must
    // come before made, which is obtained through it.
    static const SharedLibrary module(modulePath());
    static const NetworkTransport* const made = module.function<NetworkTransportEntry>("dorvel_network_transport")();
    return *made;
}

} // namespace

QCoro::Task<NetworkExchange::Outcome> NetworkExchange::run(Request request, std::chrono::milliseconds timeout,
                                                            Reading reading)
{
    // transport() is called inside the coroutine, so its exception reaches the caller on awaiting
    // the task.
    co_return co_await transport().run(std::move(request), timeout, std::move(reading));
}

QCoro::Task<NetworkExchange::Resolution> NetworkExchange::resolve(QString host, std::chrono::milliseconds timeout)
{
    co_return co_await transport().resolve(std::move(host), timeout);
}

QString NetworkExchange::timeoutText(std::chrono::milliseconds timeout)
{
    // Divided as a double, so that 1500 ms reads 1.5 and not 1.
    const double seconds = static_cast<double>(timeout.count()) / 1000.0;
    return QStringLiteral("Délai d'attente dépassé (%1 s) : aucune réponse du serveur.").arg(seconds);
}
