/*
 * A leaf node whose height is its thickness, whatever the width.
 */
#pragma once

#include "platform/core/pdf_node.h"

#include <QColor>

// A horizontal line across the whole width.
class PdfRule : public PdfNode {
public:
    PdfRule(double thickness, QColor color) : _thickness(thickness), _color(std::move(color)) {}
    // Shared as a const node, so one rule can stand in several places of a document.
    static PdfNodePtr make(double thickness, QColor color) { return std::make_shared<PdfRule>(thickness, color); }

    double height(double, const PdfMeasurer&) const override { return _thickness; }
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;

private:
    double _thickness;
    QColor _color;
};
