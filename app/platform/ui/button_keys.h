#pragma once

#include <QObject>

class QApplication;

// Return and Enter press the push or tool button that holds the keyboard as Space does: down
// while the key is, and clicked when it is let go. Toolkit buttons take only Space outside a
// dialog. Installed once on the application.
class ButtonKeys : public QObject {
    Q_OBJECT

public:
    static void install(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
