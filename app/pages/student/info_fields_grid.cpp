#include "pages/student/info_fields_grid.h"

#include <QWidget>

InfoFieldsGrid::InfoFieldsGrid(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

InfoFieldsGrid::~InfoFieldsGrid()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int InfoFieldsGrid::columnsFor(int width)
{
    if (width >= 900)
        return 3;
    if (width >= 560)
        return 2;
    return 1;
}

void InfoFieldsGrid::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* InfoFieldsGrid::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize InfoFieldsGrid::minimumSize() const
{
    int width = 0;
    for (QLayoutItem* item : m_items)
        width = std::max(width, item->minimumSize().width());
    return {width, heightForWidth(width)};
}

QSize InfoFieldsGrid::sizeHint() const
{
    return {560, heightForWidth(560)};
}

void InfoFieldsGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int InfoFieldsGrid::arrange(const QRect& rect, bool apply) const
{
    const int columns = columnsFor(rect.width());
    const int cell = std::max(0, (rect.width() - (columns - 1) * gap) / columns);
    int y = rect.y();
    for (int first = 0; first < m_items.size(); first += columns) {
        int rowHeight = 0;
        for (int i = first; i < std::min<int>(first + columns, m_items.size()); ++i) {
            QLayoutItem* item = m_items.at(i);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply)
            for (int i = first; i < std::min<int>(first + columns, m_items.size()); ++i)
                m_items.at(i)->setGeometry(QRect(rect.x() + (i - first) * (cell + gap), y, cell, rowHeight));
        y += rowHeight + gap;
    }
    return m_items.isEmpty() ? 0 : y - gap - rect.y();
}
