#include "platform/core/folded_text.h"

#include <algorithm>

namespace {

// Qt decomposes a text in place, moving the rest of the text at each accented letter: on a
// long text that is quadratic. Pieces of this length (or a little more) keep it linear.
constexpr qsizetype kPieceLength = 64;

char32_t codePointAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
}

// Marks are reordered only among marks: the decomposition of a text cut before a character
// whose own decomposition begins with a base character is the two pieces' decompositions.
bool decomposesFromBase(char32_t c)
{
    if (QChar::combiningClass(c) != 0)
        return false;
    if (QChar::decompositionTag(c) != QChar::Canonical)
        return true;
    const QString parts = QChar::decomposition(c);
    return parts.isEmpty() || decomposesFromBase(codePointAt(parts, 0));
}

// Canonical decomposition puts each accent apart from its letter.
QString decomposed(QStringView text)
{
    QString whole;
    whole.reserve(text.size() + text.size() / 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        if (i - start >= kPieceLength && decomposesFromBase(c)) {
            whole.append(text.sliced(start, i - start).toString().normalized(QString::NormalizationForm_D));
            start = i;
        }
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    whole.append(text.sliced(start).toString().normalized(QString::NormalizationForm_D));
    return whole;
}

} // namespace

QString FoldedText::of(QStringView text)
{
    // Once decomposed, the accents go.
    const QString letters = decomposed(text);
    QString kept;
    kept.reserve(letters.size());
    for (const QChar c : letters)
        if (c.category() != QChar::Mark_NonSpacing)
            kept.append(c);
    return kept.toCaseFolded();
}

void FoldedText::appendUtf8(std::string& out, std::string_view utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        const QByteArray folded = of(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toUtf8();
        out.append(folded.constData(), static_cast<std::size_t>(folded.size()));
        return;
    }
    for (const char c : utf8)
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}
