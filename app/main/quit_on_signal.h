#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Ends the event loop on SIGTERM or SIGINT (the desktop logging out, a terminal's Ctrl+C), so
// that the program goes out the way a closed window does and its store is closed. The handler
// only writes one byte into a pipe; the event loop reads it and quits.
class QuitOnSignal : public QObject {
public:
    QuitOnSignal();
    ~QuitOnSignal() override;
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void onSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
