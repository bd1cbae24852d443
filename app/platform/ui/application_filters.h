#pragma once

#include <QObject>

class QApplication;

// The application-wide event filters, installed together and once: the wheel guard of value
// pickers, the release of drop-down pop-ups, the focus ring of controls, the keys of buttons and
// the tab stops over frames. They are installed in this order, so the last one sees an event
// first.
class ApplicationFilters : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& application);

private:
    explicit ApplicationFilters(QApplication& application);
};
