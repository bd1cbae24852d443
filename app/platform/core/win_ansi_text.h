#pragma once

#include <QByteArray>
#include <QString>

// The standard PDF fonts write text in the Windows Western code page (WinAnsiEncoding): every
// French letter has a byte there. Characters without one lose their accent when that gives a
// character that has one, and become "?" otherwise.
class WinAnsiText {
public:
    static QByteArray encode(const QString& text);
};
