#pragma once

#include "widgets/capped_top_center.h"

// One element at most 1100 logical pixels wide, at the top centre of the space it gets.
class CenteredContent : public CappedTopCenter {
    Q_OBJECT

public:
    static constexpr qreal maxWidthCap = 1100;

    explicit CenteredContent(QWidget* child, QWidget* parent = nullptr);
};
