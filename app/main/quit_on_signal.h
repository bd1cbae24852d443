#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Ends the event loop on SIGTERM, SIGINT or SIGHUP (the desktop logging out, a terminal's Ctrl+C,
// a terminal closed), so that the program goes out the way a closed window does and its store is
// closed. The handler only writes one byte into a pipe; the event loop reads it and quits. Once
// the loop has ended, a signal changes nothing: a Ctrl+C under scripts/run brings the terminal's
// SIGINT and the script's SIGTERM, and the later one would otherwise end the wait for the store's
// closing too, leaving its journal beside it.
class QuitOnSignal : public QObject {
public:
    QuitOnSignal();
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void onSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_loopEnded = false;
};
