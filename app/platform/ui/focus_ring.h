#pragma once

#include <QWidget>

class QPainter;

// A ring drawn over a widget while it holds the keyboard, for widgets whose own look shows no
// focus: cards that open on Enter, buttons and drop-downs dressed by style sheets. It lets every
// click through to what lies beneath. A thin light line inside the ring keeps it seen on a
// filled button of the ring's own colour.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 2;
    static constexpr int innerThickness = 1;
    // The ring takes the corners that the widget's own style sheet gives it.
    static constexpr int followsStyle = -1;

    // The ring of target, made on the first call; later calls keep the first radius.
    static FocusRing* attach(QWidget* target, int radius);
    static FocusRing* of(const QWidget* target);
    // The application's filter by which every drop-down and every push or tool button wears one,
    // whatever style sheet dresses it, but those that show the keyboard in their own look.
    static QObject* controlsFilter(QObject* parent);
    static void showsFocusItself(QWidget* control);

    // The radius drawn now: never more than half the widget's shorter side.
    int radius() const;
    // The ring's look along the edge of area, for a widget that draws its own over a part of it.
    static void draw(QPainter& painter, const QRect& area, int radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* target, int radius);
    void follow();

    QWidget* m_target;
    int m_radius;
};
