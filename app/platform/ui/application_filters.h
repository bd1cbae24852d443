#pragma once

#include <QObject>

class QApplication;

// The application-wide event filters, installed together and once, before any screen: the focus
// kept where a widget that goes leaves it, the wheel guard of value pickers, the release of
// drop-down pop-ups, the focus ring of controls, the keys of buttons, the tab stops over frames
// and the headers that scroll away. They are installed in this order, so the last one sees an
// event first: a wheel over a header's body moves the header before a value picker there hands
// the wheel on.
class ApplicationFilters : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& application);

private:
    explicit ApplicationFilters(QApplication& application);
};
