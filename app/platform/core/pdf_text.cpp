#include "platform/core/pdf_text.h"

#include "platform/core/pdf_canvas.h"

#include <QRegularExpression>

namespace {

// Cuts a word wider than the line into pieces that fit, at least one character each.
QStringList splitLongWord(const QString& word, const PdfTextStyle& style, double width, const PdfMeasurer& measurer)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : word) {
        if (!piece.isEmpty() && measurer.textWidth(piece + c, style) > width) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

// Widths add up (the standard fonts are written without kerning), so each word is measured once.
void wrapParagraph(const QString& paragraph, const PdfTextStyle& style, double width, const PdfMeasurer& measurer,
                   QStringList& lines)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const QStringList words = paragraph.split(blanks, Qt::SkipEmptyParts);
    const double blank = words.size() > 1 ? measurer.textWidth(QStringLiteral(" "), style) : 0;
    QString line;
    double lineWidth = 0;
    for (const QString& word : words) {
        const double wordWidth = measurer.textWidth(word, style);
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
        line = pieces.takeLast();
        lineWidth = measurer.textWidth(line, style);
        lines << pieces;
    }
    lines << line;
}

} // namespace

PdfText::PdfText(QString text, PdfTextStyle style, PdfAlign align)
    : _text(std::move(text)), _style(std::move(style)), _align(align)
{
}

PdfNodePtr PdfText::make(QString text, PdfTextStyle style, PdfAlign align)
{
    return std::make_shared<PdfText>(std::move(text), std::move(style), align);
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
    double widest = 0;
    for (const QString& line : _text.split(QLatin1Char('\n')))
        widest = std::max(widest, measurer.textWidth(line, _style));
    return widest;
}

double PdfText::height(double width, const PdfMeasurer& measurer) const
{
    return wrap(_text, _style, width, measurer).size() * _style.lineHeight();
}

void PdfText::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    const QStringList lines = wrap(_text, _style, rect.width(), canvas);
    double top = rect.top();
    for (const QString& line : lines) {
        double x = rect.left();
        if (_align != PdfAlign::left) {
            const double free = rect.width() - canvas.textWidth(line, _style);
            x += _align == PdfAlign::center ? free / 2 : free;
        }
        if (!line.isEmpty())
            canvas.drawText(line, _style, x, top + _style.baselineOffset());
        top += _style.lineHeight();
    }
}
