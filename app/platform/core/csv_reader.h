#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Splits CSV text into records. Fields may be quoted with double quotes, inside which
// separators and line feeds belong to the field and two double quotes stand for one. A record
// ends at a line feed alone: a carriage return before it stays at the end of the last field.
// Faulty quoting is read as text rather than refused, and no field is converted: "007" stays
// "007".
class CsvReader {
public:
    // An empty line gives one empty field, except after the last line feed, where it gives
    // no record.
    static QList<QStringList> records(const QString& text, QChar separator);

    // ';' when the first line holds one, else ','.
    static QChar separatorOf(const QString& text);
};
