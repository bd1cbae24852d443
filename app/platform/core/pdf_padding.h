/*
 * Wraps one node and adds margins to its height; a padded node stays whole at a page break, since
 * it reports no pieces of its own.
 */
#pragma once

#include "platform/core/pdf_node.h"

#include <QMarginsF>

// Room around a node.
class PdfPadding : public PdfNode {
public:
    PdfPadding(PdfNodePtr child, QMarginsF margins) : _child(std::move(child)), _margins(margins) {}
    static PdfNodePtr make(PdfNodePtr child, QMarginsF margins)
    {
        return std::make_shared<PdfPadding>(std::move(child), margins);
    }
    static PdfNodePtr vertical(PdfNodePtr child, double above, double below)
    {
        // QMarginsF takes left, top, right, bottom, so the child keeps the full width.
        return make(std::move(child), QMarginsF(0, above, 0, below));
    }

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;

private:
    PdfNodePtr _child;
    QMarginsF _margins;
};
