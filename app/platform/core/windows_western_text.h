#pragma once

#include <QByteArrayView>
#include <QString>

// Text in the Western code page of Windows (1252), in which French spreadsheets save CSV files:
// Latin-1 everywhere but the bytes 0x80 to 0x9F, which carry œ, ’, €, … and their kin. The five
// bytes that code page leaves unassigned keep their Latin-1 meaning, as Windows reads them.
class WindowsWesternText {
public:
    static QString decode(QByteArrayView bytes);
};
