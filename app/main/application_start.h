#pragma once

#include <qcoro/qcorotask.h>

class InstanceLock;
class QWidget;

// What the root shows first: the start-up gate once the mode and the store are ready, a page
// that says why when the store cannot be opened, or when another instance holds the folder
// (the store is then left untouched).
class ApplicationStart {
public:
    static QCoro::Task<QWidget*> homePage(InstanceLock& lock);

    // Takes the lock, then reads the mode and opens the store: nothing when the gate can follow,
    // otherwise the page that says why it cannot.
    static QCoro::Task<QWidget*> prepare(InstanceLock& lock);
};
