#pragma once

#include "database/sql_row.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// How one row read from a student list file becomes the values of a student.
class StudentImportRules {
public:
    using Row = QMap<QString, QString>;

    // The seventeen columns that an import writes and compares, in a fixed order.
    static const QStringList& columns();

    // The seventeen values of the row, null where absent; none when nom, postnom or prenom is
    // blank.
    static std::optional<SqlRow> read(const Row& row);

    // The row's text for the key without its control characters (tab and line breaks stay):
    // bytes that are no text never reach a name, nor make a blank name look filled.
    static QString field(const Row& row, const QString& key);
    // The trimmed field; none when empty or absent.
    static std::optional<QString> text(const Row& row, const QString& key);
    // A decimal integer, sign allowed; none for anything else ("12.0" included).
    static std::optional<qint64> integer(const QString& text);
    // yyyy-MM-dd from an ISO date (optionally with a time part) or from d/m/yyyy or d-m-yyyy.
    static std::optional<QString> date(const QString& text);
};
