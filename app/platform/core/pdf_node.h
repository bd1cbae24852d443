#pragma once

#include <QList>
#include <QRectF>

#include <memory>

class PdfCanvas;
class PdfMeasurer;
class PdfNode;

using PdfNodePtr = std::shared_ptr<const PdfNode>;

// A piece of a document: told its width, it answers its height; then it draws itself in a
// rectangle of that width, at least as high.
class PdfNode {
public:
    virtual ~PdfNode() = default;

    virtual double height(double width, const PdfMeasurer& measurer) const = 0;
    virtual void draw(PdfCanvas& canvas, const QRectF& rect) const = 0;

    // The pieces a page break may fall between when this node stands in a page's body; none
    // when the node stays whole.
    virtual QList<PdfNodePtr> pageBreakPieces() const { return {}; }
    // Whether a table cell gives the node its whole area, borders to borders, rather than a
    // padded area with the node centred in it.
    virtual bool fillsCell() const { return false; }
    // The node cut to fit the height in this width (a text ends its last line with "…"), for
    // a piece taller than a page; none when the node cannot be cut.
    virtual PdfNodePtr cutToHeight(double width, double maxHeight, const PdfMeasurer& measurer) const
    {
        (void)width;
        (void)maxHeight;
        (void)measurer;
        return nullptr;
    }
};
