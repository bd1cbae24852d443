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
    const PdfMeasurer& measurer = canvas;
    double top = rect.top();
    for (const PdfNodePtr& child : _children) {
        const double h = child->height(rect.width(), measurer);
        child->draw(canvas, QRectF(rect.left(), top, rect.width(), h));
        top += h;
    }
}
