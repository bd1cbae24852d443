#pragma once

#include "platform/core/pdf_node.h"

#include <QList>

// Nodes one under the other, each across the whole width, from the top.
class PdfColumn : public PdfNode {
public:
    explicit PdfColumn(QList<PdfNodePtr> children) : _children(std::move(children)) {}
    static PdfNodePtr make(QList<PdfNodePtr> children) { return std::make_shared<PdfColumn>(std::move(children)); }

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;
    // In a page's body a page break may fall between the children.
    QList<PdfNodePtr> pageBreakPieces() const override { return _children; }

private:
    QList<PdfNodePtr> _children;
};
