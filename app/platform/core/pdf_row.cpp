/*
 * Shares out the row's width among its cells and draws them from left to right. Measuring and
 * drawing both start from widths(), so a cell is drawn in the width its height was computed for.
 * The row is as high as its tallest cell.
 */
#include "platform/core/pdf_row.h"

#include "platform/core/pdf_canvas.h"

PdfRow::PdfRow(QList<Cell> cells, Placement placement, std::optional<Separator> separator)
    : _cells(std::move(cells)), _placement(placement), _separator(std::move(separator))
{
}

PdfNodePtr PdfRow::make(QList<Cell> cells, Placement placement, std::optional<Separator> separator)
{
    return std::make_shared<PdfRow>(std::move(cells), placement, std::move(separator));
}

QList<double> PdfRow::widths(double width) const
{
    double fixedTotal = 0;
    double flexTotal = 0;
    for (const Cell& cell : _cells) {
        if (cell.fixedWidth)
            fixedTotal += *cell.fixedWidth;
        else
            flexTotal += cell.flex;
    }
    // In a width of 250, a fixed cell of 50 and weights 1 and 3 give 50, 50 and 150. Fixed cells
    // wider than the row keep their widths, and the flexible ones get 0.
    const double free = std::max(0.0, width - fixedTotal);
    QList<double> result;
    for (const Cell& cell : _cells) {
        if (cell.fixedWidth)
            result << *cell.fixedWidth;
        else
            result << (flexTotal > 0 ? free * cell.flex / flexTotal : 0);
    }
    return result;
}

double PdfRow::height(double width, const PdfMeasurer& measurer) const
{
    const QList<double> w = widths(width);
    double tallest = 0;
    for (int i = 0; i < _cells.size(); ++i)
        tallest = std::max(tallest, _cells[i].node->height(w[i], measurer));
    return tallest;
}

void PdfRow::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    const QList<double> w = widths(rect.width());
    double left = rect.left();
    for (int i = 0; i < _cells.size(); ++i) {
        // The line stands on the left edge of each cell but the first, so it takes no width from
        // either neighbour.
        if (_separator && i > 0)
            canvas.drawLine(QPointF(left, rect.top()), QPointF(left, rect.bottom()), _separator->thickness,
                            _separator->color);
        const PdfNodePtr& node = _cells[i].node;
        // A node that fills its cell gets the full height even in a centred row.
        if (_placement == Placement::center && !node->fillsCell()) {
            const double h = node->height(w[i], canvas);
            node->draw(canvas, QRectF(left, rect.top() + (rect.height() - h) / 2, w[i], h));
        } else {
            node->draw(canvas, QRectF(left, rect.top(), w[i], rect.height()));
        }
        left += w[i];
    }
}
