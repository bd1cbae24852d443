/*
 * Arranges fields in one to three equal columns, the base class receiving columnsFor to turn a
 * width into a count.
 */
#include "pages/student/info_fields_grid.h"

#include <algorithm>

InfoFieldsGrid::InfoFieldsGrid(QWidget* parent) : ColumnGridLayout(&InfoFieldsGrid::columnsFor, gap, parent)
{
    setFillRow(true);
}

int InfoFieldsGrid::columnsFor(int width)
{
    if (width >= 900)
        return 3;
    if (width >= 560)
        return 2;
    return 1;
}

QSize InfoFieldsGrid::minimumSize() const
{
    int width = 0;
    // The widest field decides: minimum widths of 180 and 240 give 240, hence one column.
    for (int i = 0; i < count(); ++i)
        width = std::max(width, itemAt(i)->minimumSize().width());
    return {width, heightForWidth(width)};
}

QSize InfoFieldsGrid::sizeHint() const
{
    return {560, heightForWidth(560)};
}
