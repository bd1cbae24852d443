/*
 * Stacks the children by asking each for its height at the column's width, when measuring and
 * again when drawing.
 */
#include "platform/core/pdf_column.h"

#include "platform/core/pdf_canvas.h"

double PdfColumn::height(double width, const PdfMeasurer& measurer) const
{
    double total = 0;
    for (const PdfNodePtr& child : _children)
        total += child->height(width, measurer);
    return total;
}

void PdfColumn::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    double top = rect.top();
    for (int i = 0; i < _children.size(); ++i) {
        const PdfNodePtr& child = _children[i];
        double h = child->height(rect.width(), canvas);
        // In a rect 100 high, after a first child of 20, the last one gets 80; it keeps its own
        // height when that is more.
        if (_filling && i == _children.size() - 1)
            h = std::max(h, rect.bottom() - top);
        child->draw(canvas, QRectF(rect.left(), top, rect.width(), h));
        top += h;
    }
}
