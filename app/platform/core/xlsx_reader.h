#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// Reads the first sheet of an xlsx workbook (in the workbook's own order) into the texts of
// its cells. Formulas are not evaluated: a formula cell gives the value the workbook saved.
class XlsxReader {
public:
    // Why the content is no readable workbook; the message is French, in lower case, made to
    // follow a lead-in.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    // Uncompressed ceiling of every part read from the archive.
    static constexpr qint64 maxPartSize = 64LL * 1024 * 1024;
    // Ceiling of the text of all cells together, in characters: a shared text that many cells
    // name would otherwise make a small workbook many times the size of its largest part.
    static constexpr qint64 maxSheetText = maxPartSize;

    struct Cell {
        int column = 0;  // 0 for column A
        QString text;
    };
    // Only the cells that hold a value, in the sheet's order.
    struct Row {
        int number = 0;  // 0 for the sheet's first row
        QList<Cell> cells;
    };

    // The rows that hold at least one cell with a value, by row number. Cell texts: a text cell
    // its whole text (every run joined); an integer its digits; another number its shortest
    // decimal form; a date or date and time yyyy-MM-ddTHH:mm:ss.zzzZ (a plain date at
    // midnight), read from the day count in universal time; a time HH:mm:ss; a boolean "true"
    // or "false". Throws Error when the content is no workbook, has no sheet, or when its cells
    // hold more than maxSheetText characters together.
    static QList<Row> firstSheet(const QByteArray& content);

    // How a cell number shows under a number format.
    enum class NumberKind { number, date, dateTime, time };
    static NumberKind kindOfFormat(int numFmtId, const QString& formatCode);
    static QString numberText(double value);
    // The text of a day count (days since the workbook's epoch, fractions for the time).
    static QString serialText(double serial, NumberKind kind, bool date1904);
};
