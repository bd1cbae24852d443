#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Text in the Western code page of Windows (1252), in which French spreadsheets save CSV files and
// the standard PDF fonts write theirs (WinAnsiEncoding): Latin-1 everywhere but the bytes 0x80 to
// 0x9F, which carry œ, ’, €, … and their kin. The five bytes that code page leaves unassigned keep
// their Latin-1 meaning, as Windows reads them.
class WindowsWesternText {
public:
    static QString decode(QByteArrayView bytes);
    // The byte of one character; none for a character the code page lacks.
    static std::optional<char> byteOf(char16_t character);
};
