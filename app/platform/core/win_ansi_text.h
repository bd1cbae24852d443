#pragma once

#include <QByteArray>
#include <QString>

// The standard PDF fonts write text in the Windows Western code page (WinAnsiEncoding): every
// French letter has a byte there. The text is composed first (a letter and its combining accent
// become one letter); a letter without a byte loses its accent when that gives one that has a
// byte, else takes its nearest letter (ɛ e, ɔ o, ŋ n), and only a character without either is
// "?".
class WinAnsiText {
public:
    static QByteArray encode(const QString& text);
};
