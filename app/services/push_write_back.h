#pragma once

#include "sqlite/sql_row.h"

#include <QHash>
#include <QString>

class SyncBatch;

// Writes a push answer back only onto rows that are still as they were sent. A row edited
// while its request was out keeps its pending mark (an edit leaves 0 or a negative stamp as
// it is), so the next cycle sends the edit instead of the answer hiding it. A row written back
// no longer needs the version it last received.
class PushWriteBack {
public:
    PushWriteBack(const QString& table, const SqlRows& sentRows);

    // The stamp is one the answer's reader found storable (ReceivedNumber::storableAsKey).
    void setSync(SyncBatch& batch, const QString& uuid, qint64 stamp) const;
    void remove(SyncBatch& batch, const QString& uuid) const;

private:
    // "uuid = ?" and, for a row that was sent, every other column equal to its sent value.
    QString unchangedRow(const QString& uuid, QVariantList& args) const;
    // Only a row that is no longer waiting for a push loses it.
    void dropReceivedVersion(SyncBatch& batch, const QString& uuid) const;

    QString m_table;
    QString m_quoted;
    QHash<QString, SqlRow> m_sent;
};
