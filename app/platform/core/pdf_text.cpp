/*
 * Breaks a text into lines and draws them one line height apart. wrap splits at line feeds,
 * wrapParagraph fills the lines word by word, and splitLongWord cuts a word too wide for a line.
 * shownLines then applies the line limit. Measuring and drawing both go through it and store
 * nothing, so the lines drawn match the height given as long as the width is the same.
 */
#include "platform/core/pdf_text.h"

#include "platform/core/pdf_canvas.h"

#include <QRegularExpression>

namespace {

// A word's parts, each ending after a "/" or a "-": the places where it breaks best.
QStringList partsOf(const QString& word)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // The separator stays with the part before it. One at the very end of the word starts no
        // new part, so "ab-" is a single part and no part is empty.
        if ((word.at(i) == u'/' || word.at(i) == u'-') && i + 1 < word.size()) {
            parts << word.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    parts << word.mid(start);
    return parts;
}

// Cuts a word wider than the line into pieces that fit, at least one character each: after a
// "/" or a "-" where it can, between two characters where a part alone is wider than the line.
QStringList splitLongWord(const QString& word, const PdfTextStyle& style, double width, const PdfMeasurer& measurer)
{
    // With equal letters and room for six, "0123/MINEPST/2019" gives "0123/", "MINEPS" and
    // "T/2019": what is left of a part cut between letters can still take the next part.
    QStringList pieces;
    QString piece;
    for (const QString& part : partsOf(word)) {
        if (measurer.textWidth(piece + part, style) <= width) {
            piece += part;
            continue;
        }
        // The part does not fit after what is already there, so the piece ends here and the part
        // is tried alone.
        if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
        if (measurer.textWidth(part, style) <= width) {
            piece = part;
            continue;
        }
        for (const QChar c : part) {
            // An empty piece takes its character without a test, so each piece has at least one
            // and the loop moves on even in a width of 0.
            if (!piece.isEmpty() && measurer.textWidth(piece + c, style) > width) {
                pieces << piece;
                piece.clear();
            }
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// The line shortened until it fits with "…" after it.
QString withEllipsis(QString line, const PdfTextStyle& style, double width, const PdfMeasurer& measurer)
{
    const QString ellipsis = QStringLiteral("…");
    // With letters of 5, an ellipsis of 8 and a width of 40, eight letters are cut down to six (30
    // + 8). If even the ellipsis is too wide, it is returned alone.
    while (!line.isEmpty() && measurer.textWidth(line + ellipsis, style) > width)
        line.chop(1);
    // Trimmed so that no blank is left before the ellipsis.
    return line.trimmed() + ellipsis;
}

// Widths add up (the standard fonts are written without kerning), so each word is measured once.
void wrapParagraph(const QString& paragraph, const PdfTextStyle& style, double width, const PdfMeasurer& measurer,
                   QStringList& lines)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Runs of blanks count as one, and blanks at either end of the paragraph disappear.
    const QStringList words = paragraph.split(blanks, Qt::SkipEmptyParts);
    const double blank = words.size() > 1 ? measurer.textWidth(QStringLiteral(" "), style) : 0;
    QString line;
    double lineWidth = 0;
    for (const QString& word : words) {
        const double wordWidth = measurer.textWidth(word, style);
        // The blank counts towards the width: words of 20 and 30 with a blank of 2 need 52 and do
        // not share a line of 50.
        if (!line.isEmpty() && lineWidth + blank + wordWidth <= width) {
            line += QLatin1Char(' ') + word;
            lineWidth += blank + wordWidth;
            continue;
        }
        if (line.isEmpty() && wordWidth <= width) {
            line = word;
            lineWidth = wordWidth;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        if (wordWidth <= width) {
            line = word;
            lineWidth = wordWidth;
            continue;
        }
        QStringList pieces = splitLongWord(word, style, width, measurer);
        // The last piece stays open so that the next words can follow it on the same line. The
        // word is never empty here, so there is always a last piece.
        line = pieces.takeLast();
        lineWidth = measurer.textWidth(line, style);
        // Appended after the line that was open before the word, which was added above, so the
        // order of the text is kept.
        lines << pieces;
    }
    // Also reached with no words at all: an empty paragraph gives one empty line, which keeps its
    // height on the page.
    lines << line;
}

} // namespace

PdfText::PdfText(QString text, PdfTextStyle style, PdfAlign align, int maxLines)
    : _text(std::move(text)), _style(std::move(style)), _align(align), _maxLines(std::max(0, maxLines))
{
}

PdfNodePtr PdfText::make(QString text, PdfTextStyle style, PdfAlign align, int maxLines)
{
    return std::make_shared<PdfText>(std::move(text), std::move(style), align, maxLines);
}

QStringList PdfText::wrap(const QString& text, const PdfTextStyle& style, double width, const PdfMeasurer& measurer)
{
    QStringList lines;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n')))
        wrapParagraph(paragraph, style, width, measurer, lines);
    return lines;
}

double PdfText::naturalWidth(const PdfMeasurer& measurer) const
{
    // The width the text would take without wrapping: the widest of the lines its line feeds make.
    // PdfWrap places its items by it.
    double widest = 0;
    for (const QString& line : _text.split(QLatin1Char('\n')))
        widest = std::max(widest, measurer.textWidth(line, _style));
    return widest;
}

QStringList PdfText::shownLines(double width, const PdfMeasurer& measurer) const
{
    QStringList lines = wrap(_text, _style, width, measurer);
    // A limit of 0 means none; a text that fits within its limit gets no ellipsis.
    if (_maxLines > 0 && lines.size() > _maxLines) {
        lines.resize(_maxLines);
        lines.last() = withEllipsis(lines.last(), _style, width, measurer);
    }
    return lines;
}

double PdfText::height(double width, const PdfMeasurer& measurer) const
{
    return shownLines(width, measurer).size() * _style.lineHeight();
}

PdfNodePtr PdfText::cutToHeight(double width, double maxHeight, const PdfMeasurer& measurer) const
{
    (void)measurer;
    (void)width;
    // At size 8 a line is 9.6 high, so a height of 30 takes 3 lines. The 0.01 keeps rounding from
    // losing a line that fits exactly. One line is kept even in less room, so the caller has to
    // measure the result again.
    const int fitting = std::max(1, int((maxHeight + 0.01) / _style.lineHeight()));
    // A cut can lower the text's own limit, never raise it.
    const int lines = _maxLines > 0 ? std::min(_maxLines, fitting) : fitting;
    return std::make_shared<PdfText>(_text, _style, _align, lines);
}

void PdfText::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    const QStringList lines = shownLines(rect.width(), canvas);
    double top = rect.top();
    for (const QString& line : lines) {
        double x = rect.left();
        if (_align != PdfAlign::left) {
            // What the line leaves free goes before it: half when centred, all when aligned right.
            const double free = rect.width() - canvas.textWidth(line, _style);
            x += _align == PdfAlign::center ? free / 2 : free;
        }
        if (!line.isEmpty())
            canvas.drawText(line, _style, x, top + _style.baselineOffset());
        // Empty lines draw nothing but still move the next line down.
        top += _style.lineHeight();
    }
}
