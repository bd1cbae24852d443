#pragma once

#include "platform/ui/snack_bar_message.h"

#include <QPointer>
#include <QQueue>
#include <QWidget>

#include <optional>

class QTimer;

// The window's bottom-message area: messages are shown one after another, each for its own
// duration, above whatever page is shown.
class ScaffoldMessenger : public QWidget {
    Q_OBJECT

public:
    explicit ScaffoldMessenger(QWidget* window);

    void showSnackBar(const SnackBarMessage& message);
    void hideCurrentSnackBar();
    void clearSnackBars();

    std::optional<SnackBarMessage> current() const { return m_current; }

    // The application window's messenger; none while that window is not there.
    static ScaffoldMessenger* windowMessenger();
    static void setWindowMessenger(ScaffoldMessenger* messenger);
    int queuedCount() const { return m_queue.size(); }

Q_SIGNALS:
    void snackBarShown(const SnackBarMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showNext();
    void rebuild();
    void place();

    QQueue<SnackBarMessage> m_queue;
    std::optional<SnackBarMessage> m_current;
    QTimer* m_timer;
    QWidget* m_content = nullptr;
    static QPointer<ScaffoldMessenger> s_windowMessenger;
};
