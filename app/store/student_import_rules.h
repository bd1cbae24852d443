#pragma once

#include "sqlite/sql_row.h"

#include <QDate>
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

    struct Values {
        SqlRow columns;  // the seventeen values, null where absent
        // The birth date's text when it is not empty and no date: the student comes in without it.
        std::optional<QString> unreadableBirthDate;
    };
    // None when nom, postnom or prenom is blank. today: what a two-digit year is read against.
    static std::optional<Values> read(const Row& row, QDate today);

    // The row's text for the key without its control characters (tab and line breaks stay):
    // bytes that are no text never reach a name, nor make a blank name look filled.
    static QString field(const Row& row, const QString& key);
    // The trimmed field; none when empty or absent.
    static std::optional<QString> text(const Row& row, const QString& key);
    // A decimal integer, sign allowed; none for anything else ("12.0" included).
    static std::optional<qint64> integer(const QString& text);
    // yyyy-MM-dd of a date as spreadsheets and people write it, day first: d/m/yyyy, d/m/yy,
    // d.m.yyyy, d.m.yy, d-m-yyyy, or year first: yyyy/m/d, yyyy.m.d, yyyy-m-d (leading zeros
    // optional), or ISO with an optional time part. A two-digit year is the latest such year
    // that is not after today's. None for any other text and for a day that does not exist.
    static std::optional<QString> date(const QString& text, QDate today);
};
