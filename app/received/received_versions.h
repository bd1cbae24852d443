#pragma once

#include <QString>
#include <QVariant>

#include <vector>

class SqliteDatabase;

// What a row held when it was last received, kept from its first change here until the server
// has its push. A pull that meets the row while its change is still unsent compares each column
// with it: a column that still holds its received value was not changed here and takes the
// pulled value, so that edits of different columns made on two installations both survive.
class ReceivedVersions {
public:
    // Before a change here: a row that holds a server stamp (sync > 0) keeps what it holds now.
    // A row already changed keeps the version kept at its first change, and gains the columns
    // that version lacks (added since) with what they hold now, never written here: a column
    // without a kept value is one no write here has changed.
    static void keepBeforeChangeNow(SqliteDatabase& db, const QString& table, const QString& uuid);

    // True when no write here changed a value kept as kept into local (two SQL expressions, each
    // read several times): the same value (12 and 12.0 are), the same text but for blanks around
    // it, an empty text for none, or a date without the time it was received with, as the forms
    // write them. A column is judged so, and so is each pupil's mark of an evaluation.
    static QString unchangedHere(const QString& kept, const QString& local);

    // One value a row last received.
    struct Copy {
        QString uuid;
        QString column;
        QVariant value;
    };
    // After a pull merged into rows: the pulled values are what they last received. A value
    // already kept as it is is not written again.
    static void replaceNow(SqliteDatabase& db, const QString& table, const std::vector<Copy>& copies);

    // Drops the kept version of a row that no longer waits for a push (its stamp written back,
    // or the row gone); binds the table's name and the uuid twice.
    static QString dropWhenSentStatement(const QString& table);

    // Whether a value of the column is kept at all.
    static bool isKept(const QString& column, const QVariant& value);
};
