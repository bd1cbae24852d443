/*
 * Centres the stroke half a thickness down, so the line stays within its height.
 */
#include "platform/core/pdf_rule.h"

#include "platform/core/pdf_canvas.h"

void PdfRule::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    const double y = rect.top() + _thickness / 2;
    canvas.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y), _thickness, _color);
}
