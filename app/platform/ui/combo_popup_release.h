#pragma once

#include <QObject>

class QFrame;

// The style sheet style keeps what it computed for a drop-down's pop-up frame under the frame's
// address, and lets an entry go with its widget only for widgets it styles. A pop-up frame
// without a style sheet of its own is not one of them, so every drop-down built and destroyed
// (a record's or a course file's, the side panel's at each redraw) left its entry behind for
// good. Giving each pop-up frame an empty style sheet of its own, which changes no rule, makes
// its entry go with it. Installed on the application with the other filters (ApplicationFilters).
class ComboPopupRelease : public QObject {
    Q_OBJECT

public:
    explicit ComboPopupRelease(QObject* parent) : QObject(parent) {}

    // Whether the style lets the frame's entry go with it.
    static bool released(const QFrame* popup);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void release(QFrame* popup);
};
