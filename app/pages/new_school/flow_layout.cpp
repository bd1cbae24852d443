/*
 * Places layout items from left to right and wraps them, in equal columns or at their natural
 * widths. One routine does the arithmetic for both the height query and the real placement, so the
 * height promised for a width is the height then used. The layout owns its items until takeAt
 * hands them out.
 */
#include "pages/new_school/flow_layout.h"

#include <QWidget>

#include <algorithm>

NouvelleEcoleFlowLayout::NouvelleEcoleFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing,
                                                 int twoColumnsFrom)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
    , m_twoColumnsFrom(twoColumnsFrom)
{
    setContentsMargins(0, 0, 0, 0);
}

NouvelleEcoleFlowLayout::~NouvelleEcoleFlowLayout()
{
    // takeAt returns null on the empty list, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void NouvelleEcoleFlowLayout::addItem(QLayoutItem* item)
{
    m_items << item;
}

QLayoutItem* NouvelleEcoleFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void NouvelleEcoleFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize NouvelleEcoleFlowLayout::minimumSize() const
{
    QSize size;
    // With a column threshold no minimum width is asked for, since the cells follow the width
    // available.
    for (QLayoutItem* item : m_items)
        size = size.expandedTo(m_twoColumnsFrom > 0 ? QSize(0, item->minimumSize().height()) : item->minimumSize());
    return size;
}

int NouvelleEcoleFlowLayout::columnsFor(int width) const
{
    return width >= m_twoColumnsFrom ? 2 : 1;
}

int NouvelleEcoleFlowLayout::arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    const int columns = m_twoColumnsFrom > 0 ? columnsFor(rect.width()) : 0;
    const int cellWidth = columns == 2 ? (rect.width() - m_hSpacing) / 2 : rect.width();
    for (QLayoutItem* item : m_items) {
        // Items with nothing to show, such as hidden widgets, take neither a cell nor spacing.
        if (item->isEmpty())
            continue;
        const int itemWidth = columns > 0 ? cellWidth : std::min(item->sizeHint().width(), rect.width());
        const int itemHeight = item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : item->sizeHint().height();
        // With W = 700 and a spacing of 14, cells are 343 wide: the second ends exactly at 700 and
        // stays, the third would start at 714 and wraps.
        if (x > rect.x() && x + itemWidth > rect.x() + rect.width()) {
            x = rect.x();
            y += rowHeight + m_vSpacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(x, y, itemWidth, itemHeight));
        x += itemWidth + m_hSpacing;
        rowHeight = std::max(rowHeight, itemHeight);
    }
    return y + rowHeight - rect.y();
}
