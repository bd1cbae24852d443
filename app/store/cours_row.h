#pragma once

#include <QString>

#include <optional>

class SqlRow;
struct CoursItem;

// A course row of the store read into the course's record: the record knows no row.
class CoursRow {
public:
    // The teacher and the hours of the row into the record, fractions of hours dropped.
    static void prendreReglages(CoursItem& item, const SqlRow& cours);
    // A number column of a course row as a whole number, any fraction dropped; none when null.
    static std::optional<qint64> entier(const SqlRow& row, const QString& column);
};
