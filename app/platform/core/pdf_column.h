#pragma once

#include "platform/core/pdf_node.h"

#include <QList>

// Nodes one under the other, each across the whole width, from the top. A filling column takes
// a table cell's whole area and gives its last child the height left over, so that separated
// sub-columns at its bottom reach the cell's lower border.
class PdfColumn : public PdfNode {
public:
    explicit PdfColumn(QList<PdfNodePtr> children, bool filling = false)
        : _children(std::move(children)), _filling(filling)
    {
    }
    static PdfNodePtr make(QList<PdfNodePtr> children) { return std::make_shared<PdfColumn>(std::move(children)); }
    static PdfNodePtr filling(QList<PdfNodePtr> children)
    {
        return std::make_shared<PdfColumn>(std::move(children), true);
    }

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;
    // In a page's body a page break may fall between the children.
    QList<PdfNodePtr> pageBreakPieces() const override { return _filling ? QList<PdfNodePtr>() : _children; }
    bool fillsCell() const override { return _filling; }

private:
    QList<PdfNodePtr> _children;
    bool _filling;
};
