#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// The keyboard stays where the user works when the widget holding it goes: hidden (a sheet
// closed, a step's button replaced) or disabled (a save that runs). The toolkit would hand it on
// along the focus chain, which from the last control of a page wraps around to the app bar's
// back arrow, where the next Return leaves the page. The focus waits instead on the nearest
// ancestor still shown and enabled, or, when that is the window itself (what went lay over the
// whole window), goes back to where it was before. The widget that went takes it back when it
// can take it again, unless the user moved it meanwhile. Installed on the application with the
// other filters (ApplicationFilters).
class FocusKeeper : public QObject {
    Q_OBJECT

public:
    explicit FocusKeeper(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteFocus(QWidget* old, QWidget* now);
    void hidden(QWidget* gone);
    void disabled(QWidget* gone);
    void mayTakeBack(QWidget* widget);
    // Gives the focus that `focused` held to what stays of its window once `gone` is out.
    void keepNearby(QWidget* gone, QWidget* focused);
    QWidget* lastFocusOutside(const QWidget* window, const QWidget* gone) const;

    // The widget that last held each window's focus: a window that is not active changes it
    // without a signal.
    QHash<const QWidget*, QPointer<QWidget>> m_windowFocus;
    // The widget the toolkit just took the focus from as it was disabled.
    QPointer<QWidget> m_disabledWithFocus;
    // The last widgets that held the focus, the latest first.
    QList<QPointer<QWidget>> m_recent;
    // The widget that went with the focus, and where the focus waits for it.
    QPointer<QWidget> m_left;
    QPointer<QWidget> m_holder;
};
