#pragma once

#include "platform/ui/column_grid_layout.h"

// The information fields in equal columns: three from 900 logical pixels of width, two from
// 560, else one; 12 apart both ways, in order left to right and top to bottom, each as tall as
// its row.
class InfoFieldsGrid : public ColumnGridLayout {
public:
    static constexpr int gap = 12;

    explicit InfoFieldsGrid(QWidget* parent = nullptr);

    static int columnsFor(int width);

    // Never narrower than its widest field can be.
    QSize minimumSize() const override;
    QSize sizeHint() const override;
};
