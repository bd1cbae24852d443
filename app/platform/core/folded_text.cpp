#include "platform/core/folded_text.h"

#include <algorithm>

QString FoldedText::of(QStringView text)
{
    // Canonical decomposition puts each accent apart from its letter, and the accents go.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed)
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
