#pragma once

#include "platform/core/pdf_measurer.h"
#include "platform/core/pdf_text_style.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

// Where the document's pieces draw themselves; coordinates in points from the page's top-left
// corner.
class PdfCanvas : public PdfMeasurer {
public:
    // y is the text's baseline.
    virtual void drawText(const QString& text, const PdfTextStyle& style, double x, double y) = 0;
    virtual void drawLine(QPointF from, QPointF to, double width, const QColor& color) = 0;
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
};
