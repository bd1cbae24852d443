#pragma once

#include "services/json.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// How local rows travel in the push requests.
class PushPayload {
public:
    struct ColumnKinds {
        QSet<QString> blobColumns;
        QSet<QString> dateColumns;
    };

    // The users, schools and assignments, each pushed in buckets to an endpoint of its own.
    struct Bucket {
        QString table;
        QString endpoint;
        QString payloadKey;
    };
    static const QList<Bucket>& buckets();
    // The nineteen school tables pushed in bulk, in the order of the phase.
    static const QStringList& bulkTables();
    // Whether the push sends the table's rows: those of the buckets and of the bulk.
    static bool sendsRows(const QString& table);
    // "dorvel_eleve_salle_annee" -> "/eleve-salle-annee/bulk"
    static QString bulkEndpoint(const QString& table);

    // From the rows of PRAGMA table_info: declared types exactly "BLOB" or "DATE".
    static ColumnKinds columnKinds(const SqlRows& tableInfo);

    // A row as SyncJson writes stored values, but photos do not travel in bulk, and a full
    // date-time goes as its calendar date.
    static Json bulkRow(const SqlRow& row, const ColumnKinds& kinds);
};
