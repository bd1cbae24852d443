/*
 * Places items by one of two routines with the same contract: arrange wraps them at their hinted
 * sizes, and arrangeInColumns takes over when the column threshold is above zero. Both return the
 * height used and move items only when apply is true, so heightForWidth measures with the very
 * code that setGeometry places with. Items that report themselves empty, such as hidden widgets,
 * take no space in either. The layout owns what is in m_items until takeAt hands it out.
 */
#include "platform/ui/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : FlowLayout(parent, spacing, spacing) {}

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, int twoColumnsFrom)
    : QLayout(parent), m_hGap(horizontalSpacing), m_vGap(verticalSpacing), m_twoColumnsFrom(twoColumnsFrom)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // In columns the width stays 0, because cells are cut to whatever width is given; otherwise
    // the widest item sets it, as a line may hold just one.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(inColumns() ? QSize(0, item->minimumSize().height()) : item->minimumSize());
    return size;
}

QSize FlowLayout::sizeHint() const
{
    if (inColumns())
        return minimumSize();
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? m_hGap : 0);
        height = qMax(height, item->sizeHint().height());
    }
    return QSize(width, height);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    if (inColumns())
        return arrangeInColumns(rect, apply);
    // Lines first, so that a right-aligned line can be shifted as a whole.
    QList<QList<QLayoutItem*>> lines(1);
    int lineWidth = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int itemWidth = item->sizeHint().width();
        // With width 200, gap 8 and items of 90, 90 and 50, the second fits (188) and the third
        // wraps (246). The first item of a line is placed even when it is too wide.
        if (lineWidth > 0 && lineWidth + m_hGap + itemWidth > rect.width()) {
            lines.append(QList<QLayoutItem*>());
            lineWidth = 0;
        }
        lineWidth += (lineWidth > 0 ? m_hGap : 0) + itemWidth;
        lines.last().append(item);
    }
    int y = rect.y();
    for (const auto& line : lines) {
        if (line.isEmpty())
            continue;
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : line) {
            width += item->sizeHint().width() + (width > 0 ? m_hGap : 0);
            height = qMax(height, item->sizeHint().height());
        }
        // QRect::right() is x + width - 1, hence the 1 added back.
        int x = m_alignRight ? rect.right() + 1 - width : rect.x();
        if (apply) {
            for (QLayoutItem* item : line) {
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
                x += hint.width() + m_hGap;
            }
        }
        y += height + m_vGap;
    }
    // Takes off the gap added below the last line; without lines that would give a negative
    // height, hence the floor at 0.
    return qMax(0, y - rect.y() - m_vGap);
}

int FlowLayout::arrangeInColumns(const QRect& rect, bool apply) const
{
    const bool twoColumns = rect.width() >= m_twoColumnsFrom;
    const int cellWidth = twoColumns ? (rect.width() - m_hGap) / 2 : rect.width();
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int itemHeight = item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
        // For width 401 and gap 8 a cell is 196: the second ends at 400 and stays, the third would
        // start at 408 and wraps. In one column every item after the first wraps.
        if (x > rect.x() && x + cellWidth > rect.x() + rect.width()) {
            x = rect.x();
            y += rowHeight + m_vGap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(x, y, cellWidth, itemHeight));
        x += cellWidth + m_hGap;
        rowHeight = qMax(rowHeight, itemHeight);
    }
    return y + rowHeight - rect.y();
}
