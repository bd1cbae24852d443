#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Watches every event of the program for the first paint of the widget named in
// DORVEL_PROBE_OBJECT; once that paint is done, prints the monotonic clock and quits.
class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(QByteArray target) : m_target(std::move(target)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint || watched->objectName().toUtf8() != m_target)
            return false;
        m_seen = true;
        // Queued: runs once this paint, and the frame it belongs to, are through.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::fprintf(stderr, "first-frame-ns: %lld\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stderr);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QByteArray m_target;
    bool m_seen = false;
};

void installProbe()
{
    const QByteArray target = qgetenv("DORVEL_PROBE_OBJECT");
    if (target.isEmpty())
        return;
    qApp->installEventFilter(new FirstFrameProbe(target));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
