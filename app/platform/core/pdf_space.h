/*
 * A leaf node that takes up height and draws nothing, for instance to part two children of a
 * column.
 */
#pragma once

#include "platform/core/pdf_node.h"

// Empty room of a fixed height.
class PdfSpace : public PdfNode {
public:
    explicit PdfSpace(double height) : _height(height) {}
    static PdfNodePtr make(double height) { return std::make_shared<PdfSpace>(height); }

    double height(double, const PdfMeasurer&) const override { return _height; }
    void draw(PdfCanvas&, const QRectF&) const override {}

private:
    double _height;
};
