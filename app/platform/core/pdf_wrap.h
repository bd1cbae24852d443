#pragma once

#include "platform/core/pdf_node.h"

#include <QList>

#include <memory>

class PdfText;

// Texts on a line, spaced apart, going on to the next line when the width runs out.
class PdfWrap : public PdfNode {
public:
    PdfWrap(QList<std::shared_ptr<const PdfText>> items, double spacing, double lineSpacing = 2);
    static PdfNodePtr make(QList<std::shared_ptr<const PdfText>> items, double spacing, double lineSpacing = 2);

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;

private:
    struct Placed {
        int item;
        double x;
        double y;
        double width;
        double height;
    };
    QList<Placed> place(double width, const PdfMeasurer& measurer) const;

    QList<std::shared_ptr<const PdfText>> _items;
    double _spacing;
    double _lineSpacing;
};
