/*
 * Lays a table out as a list of row nodes that share one TableShape, which holds the column
 * weights and the look. Each row measures, cuts and draws itself, borders included, so it needs
 * nothing from its neighbours. The table only adds up the row heights or stacks the rows; in a
 * page's body the rows are taken out and placed one by one, without going through PdfTable::draw.
 */
#include "platform/core/pdf_table.h"

#include "platform/core/pdf_canvas.h"

namespace {

// Held once for the whole table, so that the columns line up from row to row even when the rows
// are on different pages.
struct TableShape {
    QList<double> weights;
    PdfTable::Look look;

    QList<double> widths(double width) const
    {
        // Weights 1, 2 and 1 in a width of 400 give 100, 200 and 100. When the weights add up to 0
        // the columns get no width, which avoids dividing by zero.
        double total = 0;
        for (double w : weights)
            total += w;
        QList<double> result;
        for (double w : weights)
            result << (total > 0 ? width * w / total : 0);
        return result;
    }
};

// One row of a table, drawn with its borders so that a page may end after it.
class TableRow : public PdfNode {
public:
    TableRow(std::shared_ptr<const TableShape> shape, QList<PdfNodePtr> cells, bool header)
        : _shape(std::move(shape)), _cells(std::move(cells)), _header(header)
    {
    }

    double height(double width, const PdfMeasurer& measurer) const override
    {
        const QList<double> widths = _shape->widths(width);
        const QMarginsF& pad = _shape->look.cellPadding;
        double tallest = 0;
        // Cells beyond the last column are left out here, as they are in cutToHeight and draw.
        for (int i = 0; i < _cells.size() && i < widths.size(); ++i) {
            const PdfNodePtr& cell = _cells[i];
            if (!cell)
                continue;
            // A cell that fills its area is measured without padding. With a padding of 2 on each
            // side, another cell in a column of 100 is measured in 96 and adds 4 to its height.
            const double extraWidth = cell->fillsCell() ? 0 : pad.left() + pad.right();
            const double extraHeight = cell->fillsCell() ? 0 : pad.top() + pad.bottom();
            tallest = std::max(tallest, cell->height(std::max(0.0, widths[i] - extraWidth), measurer) + extraHeight);
        }
        // A row whose cells are null or missing still has the height of its padding.
        return std::max(tallest, pad.top() + pad.bottom());
    }

    // A row taller than a page keeps what fits of each cell that is too tall.
    PdfNodePtr cutToHeight(double width, double maxHeight, const PdfMeasurer& measurer) const override
    {
        const QList<double> widths = _shape->widths(width);
        const QMarginsF& pad = _shape->look.cellPadding;
        // The list is copied because the row is const; cells that fit stay shared with the uncut
        // row.
        QList<PdfNodePtr> cells = _cells;
        for (int i = 0; i < cells.size() && i < widths.size(); ++i) {
            if (!cells[i])
                continue;
            const double extraWidth = cells[i]->fillsCell() ? 0 : pad.left() + pad.right();
            const double extraHeight = cells[i]->fillsCell() ? 0 : pad.top() + pad.bottom();
            const double cellWidth = std::max(0.0, widths[i] - extraWidth);
            // The 0.01 absorbs rounding, so a cell that fits exactly is not cut.
            if (cells[i]->height(cellWidth, measurer) + extraHeight <= maxHeight + 0.01)
                continue;
            // The cell is cut to what the padding leaves: for a row of 700 with 2 above and 2
            // below, to 696.
            cells[i] = cells[i]->cutToHeight(cellWidth, maxHeight - extraHeight, measurer);
            // One cell that cannot be cut makes the whole row impossible to cut.
            if (!cells[i])
                return nullptr;
        }
        return std::make_shared<TableRow>(_shape, std::move(cells), _header);
    }

    void draw(PdfCanvas& canvas, const QRectF& rect) const override
    {
        const PdfTable::Look& look = _shape->look;
        // Painted first, since what is drawn later covers it.
        if (_header)
            canvas.fillRect(rect, look.headerBackground);
        const QList<double> widths = _shape->widths(rect.width());
        double left = rect.left();
        // Goes through the columns rather than the cells, so that a null or missing cell still
        // takes its place and gets its borders.
        for (int i = 0; i < widths.size(); ++i) {
            const QRectF cellRect(left, rect.top(), widths[i], rect.height());
            if (i < _cells.size() && _cells[i])
                drawCell(canvas, *_cells[i], cellRect);
            left += widths[i];
        }
        // Drawn last, so that neither the background nor a cell covers the lines.
        drawBorders(canvas, rect, widths);
    }

private:
    void drawCell(PdfCanvas& canvas, const PdfNode& cell, const QRectF& area) const
    {
        if (cell.fillsCell()) {
            cell.draw(canvas, area);
            return;
        }
        const QRectF inner = area.marginsRemoved(_shape->look.cellPadding);
        // Measured at the same inner width as in height(). A cell of 20 in an inner height of 40
        // starts 10 down.
        const double h = cell.height(inner.width(), canvas);
        cell.draw(canvas, QRectF(inner.left(), inner.top() + (inner.height() - h) / 2, inner.width(), h));
    }

    void drawBorders(PdfCanvas& canvas, const QRectF& rect, const QList<double>& widths) const
    {
        const PdfTable::Look& look = _shape->look;
        // Two rows that touch both stroke their common border in the same place; this way the line
        // is there whichever row ends or begins a page.
        canvas.drawLine(rect.topLeft(), rect.topRight(), look.borderWidth, look.borderColor);
        canvas.drawLine(rect.bottomLeft(), rect.bottomRight(), look.borderWidth, look.borderColor);
        double x = rect.left();
        canvas.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()), look.borderWidth, look.borderColor);
        for (double w : widths) {
            x += w;
            canvas.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()), look.borderWidth, look.borderColor);
        }
    }

    std::shared_ptr<const TableShape> _shape;
    QList<PdfNodePtr> _cells;
    bool _header;
};

} // namespace

PdfTable::PdfTable(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows, Look look)
{
    auto shape = std::make_shared<const TableShape>(TableShape{std::move(columnWeights), std::move(look)});
    // The first row alone is marked as the header, which gives it the background.
    for (int i = 0; i < rows.size(); ++i)
        _rows << std::make_shared<TableRow>(shape, std::move(rows[i]), i == 0);
}

PdfNodePtr PdfTable::make(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows, Look look)
{
    return std::make_shared<PdfTable>(std::move(columnWeights), std::move(rows), std::move(look));
}

PdfNodePtr PdfTable::make(QList<double> columnWeights, QList<QList<PdfNodePtr>> rows)
{
    return make(std::move(columnWeights), std::move(rows), Look());
}

double PdfTable::height(double width, const PdfMeasurer& measurer) const
{
    double total = 0;
    for (const PdfNodePtr& row : _rows)
        total += row->height(width, measurer);
    return total;
}

void PdfTable::draw(PdfCanvas& canvas, const QRectF& rect) const
{
    double top = rect.top();
    for (const PdfNodePtr& row : _rows) {
        // Rows keep their own heights; a rect higher than the table leaves the rest empty at the
        // bottom.
        const double h = row->height(rect.width(), canvas);
        row->draw(canvas, QRectF(rect.left(), top, rect.width(), h));
        top += h;
    }
}
