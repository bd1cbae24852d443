#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;

// Ends the event loop on SIGTERM, SIGINT or SIGHUP (the desktop logging out, a terminal's Ctrl+C,
// a terminal closed), so that the program goes out the way a closed window does and its store is
// closed; one ignored when the program started (SIGHUP under nohup, SIGINT for a job a script
// starts in the background, as scripts/run starts it) stays ignored. The handler only writes one
// byte into a pipe; the event loop reads it and quits. Once the loop has ended, a signal changes
// nothing: a second one (Ctrl+C pressed twice, a logout while a script stops the program) would
// otherwise end the wait for the store's closing too, leaving its journal beside it.
class QuitOnSignal : public QObject {
public:
    QuitOnSignal();
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void onSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<int> m_signals;
    bool m_loopEnded = false;
};
