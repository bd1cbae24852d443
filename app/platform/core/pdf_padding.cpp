/*
 * Measures the child in the width the margins leave, never below 0, and draws it inside the same
 * margins.
 */
#include "platform/core/pdf_padding.h"

double PdfPadding::height(double width, const PdfMeasurer& measurer) const
{
    const double inner = std::max(0.0, width - _margins.left() - _margins.right());
    return _margins.top() + _child->height(inner, measurer) + _margins.bottom();
}

void PdfPadding::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    _child->draw(canvas, rect.marginsRemoved(_margins));
}
