#pragma once

#include <QList>
#include <QString>

// The layout of the local database: every table with its columns and their declared types.
// The declared types are part of the file format and are kept exactly, misspellings included.
class SchemaDefinition {
public:
    struct Column {
        QString name;
        QString declaration;
    };
    struct Table {
        QString name;
        QList<Column> columns;
        // Written after the columns (a key over several of them).
        QString constraint = {};
        QString createStatement() const;
        QStringList columnNames() const;
    };

    // The 38 tables, in the order of creation.
    static const QList<Table>& tables();
    static const Table& table(const QString& name);
    static QString createStatement(const QString& name);
    // Created by the synchronisation only, before it reads or writes lesson media.
    static const Table& mediaLecon();
    // Local only, never exchanged: the highest stamp each scope of a pull has stored.
    static const Table& curseurSync();
    // Local only, never exchanged: what each row changed here and not yet sent held when it was
    // last received, one value a column.
    static const Table& versionRecue();
};
