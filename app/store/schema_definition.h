#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The layout of the local database: every table with its columns and their declared types.
// The declared types are part of the file format and are kept exactly, misspellings included.
// Beside the tables, the indexes that find a row by its stamp or its number whatever their sign.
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

    // An index on the expressions a statement compares or takes the highest of, written exactly
    // as the statements write them so that SQLite matches them.
    struct Index {
        QString name;
        QString table;
        QStringList expressions;
        QString createStatement() const;
    };

    // The 38 tables, in the order of creation.
    static const QList<Table>& tables();
    static const Table& table(const QString& name);
    static QString createStatement(const QString& name);
    // The tables whose "sync" column has no default: a row written there without naming its
    // stamp holds NULL.
    static QSet<QString> tablesWithoutStampDefault();
    // Every table holding an id and a stamp is searched by ABS(id) (a deletion, the next number)
    // and by ABS(sync) (an update, the highest stamp), a local change or deletion having negated
    // them: without these indexes each pulled update or deletion reads the whole table.
    static const QList<Index>& indexes();
    // Created by the synchronisation only, before it reads or writes lesson media.
    static const Table& mediaLecon();
    // Local only, never exchanged: the highest stamp each scope of a pull has stored.
    static const Table& curseurSync();
    // Local only, never exchanged: what each row changed here and not yet sent held when it was
    // last received, one value a column.
    static const Table& versionRecue();
};
