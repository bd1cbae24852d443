#pragma once

#include "platform/core/pdf_node.h"

#include <QColor>
#include <QList>

#include <optional>

// Nodes side by side: each takes a fixed width or a share (flex weight) of what the fixed
// ones leave. Optionally a thin line between neighbours, over the whole height.
class PdfRow : public PdfNode {
public:
    struct Cell {
        PdfNodePtr node;
        double flex = 1;
        std::optional<double> fixedWidth;
    };
    struct Separator {
        double thickness = 0.4;
        QColor color = QColor(0x9E, 0x9E, 0x9E);
    };
    enum class Placement { top, center };

    explicit PdfRow(QList<Cell> cells, Placement placement = Placement::top,
                    std::optional<Separator> separator = std::nullopt);
    static PdfNodePtr make(QList<Cell> cells, Placement placement = Placement::top,
                           std::optional<Separator> separator = std::nullopt);
    static Cell fixed(PdfNodePtr node, double width) { return {std::move(node), 0, width}; }
    static Cell flexible(PdfNodePtr node, double flex = 1) { return {std::move(node), flex, std::nullopt}; }

    QList<double> widths(double width) const;

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;
    // Separated sub-columns reach the cell's borders.
    bool fillsCell() const override { return _separator.has_value(); }

private:
    QList<Cell> _cells;
    Placement _placement;
    std::optional<Separator> _separator;
};
