#pragma once

#include <QObject>

// Tells the open pages that a synchronisation cycle, in the background or asked for, stored
// rows: they read again what they show, as after "Synchroniser".
class StoredRowsNotice : public QObject {
    Q_OBJECT

public:
    static StoredRowsNotice& instance();

Q_SIGNALS:
    void rowsStored();

private:
    StoredRowsNotice() = default;
};
