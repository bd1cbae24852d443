#pragma once

#include <QObject>

// Return and Enter press the push or tool button that holds the keyboard as Space does: down
// while the key is, and clicked when it is let go. Toolkit buttons take only Space outside a
// dialog. Installed on the application with the other filters (ApplicationFilters).
class ButtonKeys : public QObject {
    Q_OBJECT

public:
    explicit ButtonKeys(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
