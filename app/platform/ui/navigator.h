#pragma once

#include <QStackedWidget>

#include <qcoro/qcorotask.h>

// The window's page stack. The root page stays at the bottom (the start-up gate swaps its own
// pages in place); other pages are pushed over it and popped, the top one alone being shown.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);

    void setRoot(QWidget* page);
    // Shows the page over the others and completes when it has been popped.
    QCoro::Task<void> push(QWidget* page);
    // Removes the top page, unless it is the root; answers whether one was removed.
    bool pop();
    bool canPop() const { return count() > 1; }
    QWidget* top() const;
    // The stacked page that holds the widget, or none.
    QWidget* pageOf(const QWidget* widget) const;
    bool isPushed(const QWidget* widget) const;

    static Navigator* of(const QWidget* widget);

Q_SIGNALS:
    void popped(QWidget* page);
};
