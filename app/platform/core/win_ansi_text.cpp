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

// Letters that have no accent to take away and no byte of their own, written as the code
// page's nearest letter: the open vowels and the velar nasal of Lingala and its neighbours
// among them.
const QHash<char32_t, char>& nearestLetters()
{
    static const QHash<char32_t, char> table = {
        {U'ɛ', 'e'}, {U'Ɛ', 'E'}, {U'ɔ', 'o'}, {U'Ɔ', 'O'}, {U'ŋ', 'n'}, {U'Ŋ', 'N'}, {U'ə', 'e'}, {U'Ə', 'E'},
        {U'ɲ', 'n'}, {U'Ɲ', 'N'}, {U'ɓ', 'b'}, {U'Ɓ', 'B'}, {U'ɗ', 'd'}, {U'Ɗ', 'D'}, {U'ƙ', 'k'}, {U'Ƙ', 'K'},
        {U'ƴ', 'y'}, {U'Ƴ', 'Y'}, {U'ʋ', 'v'}, {U'Ʋ', 'V'}, {U'ɨ', 'i'}, {U'Ɨ', 'I'}, {U'ʉ', 'u'}, {U'Ʉ', 'U'},
        {U'ɣ', 'g'}, {U'Ɣ', 'G'}, {U'ı', 'i'}, {U'ł', 'l'}, {U'Ł', 'L'}, {U'đ', 'd'}, {U'Đ', 'D'}, {U'ħ', 'h'},
        {U'Ħ', 'H'}, {U'ŧ', 't'}, {U'Ŧ', 'T'},
    };
    return table;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

} // namespace

QByteArray WinAnsiText::encode(const QString& text)
{
    // Composed first: a letter written with a combining accent is one letter, é not e + ´.
    const QList<uint> codes = text.normalized(QString::NormalizationForm_C).toUcs4();
    QByteArray bytes;
    bytes.reserve(codes.size());
    for (const uint code : codes) {
        const char32_t c = code;
        if (c <= 0xFFFF && isSpace(char16_t(c))) {
            bytes += ' ';
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            continue;  // control characters
        if (c <= 0xFFFF) {
            if (const std::optional<char> b = direct(char16_t(c))) {
                bytes += *b;
                continue;
            }
        }
        if (isMark(c))
            continue;  // an accent the font cannot put on its letter: the letter stays plain
        const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
        const std::optional<char> base =
            decomposed.size() > 1 ? direct(decomposed.at(0).unicode()) : std::optional<char>();
        if (base) {
            bytes += *base;
            continue;
        }
        const auto nearest = nearestLetters().constFind(c);
        bytes += nearest != nearestLetters().cend() ? *nearest : '?';
    }
    return bytes;
}
