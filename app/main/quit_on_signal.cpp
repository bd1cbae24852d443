#include "main/quit_on_signal.h"
#include "platform/core/stop_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakeFds[2] = {-1, -1};

void wakeEventLoop(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

void handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

QuitOnSignal::QuitOnSignal()
{
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(wakeFds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitOnSignal::onSignal);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { m_loopEnded = true; });
    m_signals = StopSignals::notIgnoredAtStart();
    for (const int signal : m_signals)
        handle(signal, wakeEventLoop);
}

QuitOnSignal::~QuitOnSignal()
{
    if (!m_notifier)
        return;
    for (const int signal : m_signals)
        handle(signal, SIG_DFL);
    m_notifier.reset();
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void QuitOnSignal::onSignal()
{
    char bytes[16];
    while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
    }
    if (m_loopEnded)
        return;
    // The loop ends without closing the window: a signal is no user who could answer the
    // window's question about unsaved typing, and the store is closed all the same.
    QCoreApplication::exit(0);
}
