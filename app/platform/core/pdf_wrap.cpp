/*
 * Places texts from left to right and starts a new line when the next one does not fit. place()
 * computes positions relative to the node's corner, and both height and draw call it afresh.
 */
#include "platform/core/pdf_wrap.h"

#include "platform/core/pdf_canvas.h"
#include "platform/core/pdf_text.h"

PdfWrap::PdfWrap(QList<std::shared_ptr<const PdfText>> items, double spacing, double lineSpacing)
    : _items(std::move(items)), _spacing(spacing), _lineSpacing(lineSpacing)
{
}

PdfNodePtr PdfWrap::make(QList<std::shared_ptr<const PdfText>> items, double spacing, double lineSpacing)
{
    return std::make_shared<PdfWrap>(std::move(items), spacing, lineSpacing);
}

QList<PdfWrap::Placed> PdfWrap::place(double width, const PdfMeasurer& measurer) const
{
    QList<Placed> placed;
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (int i = 0; i < _items.size(); ++i) {
        // A text wider than the whole row is held to that width and wraps inside it.
        const double w = std::min(width, _items[i]->naturalWidth(measurer));
        // With a width of 100 and a spacing of 5, items of 60 and 40 need 105, so the second goes
        // to the next line. The first item of a line is placed without this test.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lineHeight + _lineSpacing;
            lineHeight = 0;
        }
        const double h = _items[i]->height(w, measurer);
        placed << Placed{i, x, y, w, h};
        lineHeight = std::max(lineHeight, h);
        x += w + _spacing;
    }
    return placed;
}

double PdfWrap::height(double width, const PdfMeasurer& measurer) const
{
    double bottom = 0;
    // The lowest edge counts, as the tallest item of a line need not be its last.
    for (const Placed& p : place(width, measurer))
        bottom = std::max(bottom, p.y + p.height);
    return bottom;
}

void PdfWrap::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    // The extra 0.01 keeps rounding in the added word widths from wrapping a text drawn in its own
    // natural width.
    for (const Placed& p : place(rect.width(), canvas))
        _items[p.item]->draw(canvas, QRectF(rect.left() + p.x, rect.top() + p.y, p.width + 0.01, p.height));
}
