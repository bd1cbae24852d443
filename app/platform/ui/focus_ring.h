#pragma once

#include <QWidget>

class QApplication;

// A ring drawn over a widget while it holds the keyboard, for widgets whose own look shows no
// focus: cards that open on Enter, drop-downs dressed by a style sheet of their own. It lets
// every click through to what lies beneath.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 2;

    // The ring of target, made on the first call; later calls keep the first radius.
    static FocusRing* attach(QWidget* target, int radius);
    static FocusRing* of(const QWidget* target);
    // Every drop-down of the application wears one, whatever style sheet dresses it.
    static void installOnDropDowns(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing(QWidget* target, int radius);
    void follow();

    QWidget* m_target;
    int m_radius;
};
