#include "platform/core/win_ansi_text.h"

#include "platform/core/windows_western_text.h"

#include <QHash>

#include <optional>

namespace {

bool isSpace(char16_t c)
{
    return c == u'\t' || c == 0x2007 || c == 0x2009 || c == 0x200A || c == 0x202F || c == 0x2002 || c == 0x2003;
}

std::optional<char> direct(char16_t c)
{
    if (isSpace(c))
        return ' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return std::nullopt;
    return WindowsWesternText::byteOf(c);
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
