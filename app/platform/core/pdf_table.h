#pragma once

#include "platform/core/pdf_node.h"

#include <QColor>
#include <QList>
#include <QMarginsF>

#include <memory>

// A table with relative (flex) column widths and every cell border drawn. Its first row is the
// header row, on its own background. Cells are centred vertically in their row. In a page's
// body the table breaks between rows; the header row is not repeated.
class PdfTable : public PdfNode {
public:
    struct Look {
        double borderWidth = 0.5;
        QColor borderColor = Qt::black;
        QColor headerBackground = QColor(0xE0, 0xE0, 0xE0);
        QMarginsF cellPadding = QMarginsF(2, 2, 2, 2);
    };

    PdfTable(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows, Look look);
    PdfTable(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows) : PdfTable(std::move(columnWeights), std::move(rows), Look()) {}
    static PdfNodePtr make(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows, Look look);
    static PdfNodePtr make(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows);

    double height(double width, const PdfMeasurer& measurer) const override;
    void draw(PdfCanvas& canvas, const QRectF& rect) const override;
    QList<PdfNodePtr> pageBreakPieces() const override { return _rows; }

private:
    QList<PdfNodePtr> _rows;
};
