/*
 * Places items row by row in equal columns, with the column count asked anew for each width.
 * arrange does both the measuring and the placing, so the height announced by heightForWidth
 * matches what setGeometry lays out.
 */
#include "platform/ui/column_grid_layout.h"

#include <QWidget>

ColumnGridLayout::ColumnGridLayout(ColumnsFor columnsFor, int gap, QWidget* parent)
    : QLayout(parent), m_columnsFor(std::move(columnsFor)), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

ColumnGridLayout::~ColumnGridLayout()
{
    // The layout owns its items, and takeAt answers null once none is left, which ends the loop.
    // Widgets belong to their parent and are not deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int ColumnGridLayout::tileWidth(int width) const
{
    const int columns = columnsFor(width);
    // The gaps lie only between columns: 620 wide with 3 columns and a gap of 10 gives 200 each.
    // Integer division leaves any remainder at the right.
    return qMax(0, (width - (columns - 1) * m_gap) / columns);
}

void ColumnGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* ColumnGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize ColumnGridLayout::minimumSize() const
{
    // No minimum, so the tiles never stop the container from narrowing.
    return QSize(0, 0);
}

QSize ColumnGridLayout::sizeHint() const
{
    const int width = 600;
    return QSize(width, heightForWidth(width));
}

void ColumnGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ColumnGridLayout::tileHeight(QLayoutItem* item, int width) const
{
    // A fixed ratio overrides the item's own height: 200 wide at 0.75 gives 150.
    if (m_aspect)
        return qRound(width * *m_aspect);
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int ColumnGridLayout::arrange(const QRect& rect, bool apply) const
{
    const int columns = columnsFor(rect.width());
    const int width = tileWidth(rect.width());
    int y = rect.y();
    int total = 0;
    for (int start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        for (int i = start; i < qMin(start + columns, int(m_items.size())); ++i)
            rowHeight = qMax(rowHeight, tileHeight(m_items.at(i), width));
        for (int i = start; i < qMin(start + columns, int(m_items.size())); ++i) {
            if (apply) {
                const int x = rect.x() + (i - start) * (width + m_gap);
                // Tiles of their own height stand at the top of their row.
                const int height = m_aspect || m_fillRow ? rowHeight : tileHeight(m_items.at(i), width);
                m_items.at(i)->setGeometry(QRect(x, y, width, height));
            }
        }
        y += rowHeight + m_gap;
        // Leaves out the gap after the last row: rows of 100 and 150 with a gap of 10 total 260.
        // With no items the total stays 0.
        total = y - m_gap - rect.y();
    }
    return total;
}
