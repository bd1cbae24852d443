#include "platform/core/win_ansi_text.h"

#include <QHash>

#include <optional>

namespace {

// The bytes 0x80 to 0x9F, where the code page differs from Latin-1.
const QHash<char16_t, char>& upperTable()
{
    static const QHash<char16_t, char> table = {
        {0x20AC, '\x80'}, {0x201A, '\x82'}, {0x0192, '\x83'}, {0x201E, '\x84'}, {0x2026, '\x85'},
        {0x2020, '\x86'}, {0x2021, '\x87'}, {0x02C6, '\x88'}, {0x2030, '\x89'}, {0x0160, '\x8A'},
        {0x2039, '\x8B'}, {0x0152, '\x8C'}, {0x017D, '\x8E'}, {0x2018, '\x91'}, {0x2019, '\x92'},
        {0x201C, '\x93'}, {0x201D, '\x94'}, {0x2022, '\x95'}, {0x2013, '\x96'}, {0x2014, '\x97'},
        {0x02DC, '\x98'}, {0x2122, '\x99'}, {0x0161, '\x9A'}, {0x203A, '\x9B'}, {0x0153, '\x9C'},
        {0x017E, '\x9E'}, {0x0178, '\x9F'},
    };
    return table;
}

bool isSpace(char16_t c)
{
    return c == u'\t' || c == 0x2007 || c == 0x2009 || c == 0x200A || c == 0x202F || c == 0x2002 || c == 0x2003;
}

std::optional<char> direct(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return char(c);
    if (c >= 0xA0 && c <= 0xFF)
        return char(c);
    if (isSpace(c))
        return ' ';
    if (auto it = upperTable().constFind(c); it != upperTable().constEnd())
        return *it;
    return std::nullopt;
}

} // namespace

QByteArray WinAnsiText::encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (isSpace(c)) {
            bytes += ' ';
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c < 0xDC00))
            continue;  // control characters, and the first half of a pair (its second half gives "?")
        if (const std::optional<char> b = direct(c)) {
            bytes += *b;
            continue;
        }
        const QString decomposed = QString(qc).normalized(QString::NormalizationForm_D);
        const std::optional<char> base = decomposed.isEmpty() ? std::nullopt : direct(decomposed.at(0).unicode());
        bytes += base && decomposed.size() > 1 ? *base : '?';
    }
    return bytes;
}
