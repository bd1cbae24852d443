#pragma once

#include <QObject>

class QWidget;

// Tab and Shift+Tab pass over a frame that takes the keyboard only for keys of its own — a
// scroll area for its arrows, a page for its save keys — when it holds something that takes the
// keyboard itself, or when it has nothing of its own to do with it: otherwise the toolkit stops
// on the frame first, and nothing shows where the keyboard went. A scroll area with nothing to
// reach inside but something to scroll keeps its stop. Every scroll area is such a frame; other
// widgets (a grid that scrolls cards of its own) become one when marked. Installed on the
// application with the other filters (ApplicationFilters).
class TabPassesFrames : public QObject {
    Q_OBJECT

public:
    explicit TabPassesFrames(QObject* parent) : QObject(parent) {}
    static void mark(QWidget* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
