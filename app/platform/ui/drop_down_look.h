#pragma once

#include <QColor>

class QComboBox;

// The application's drop-down as its forms show it: an outlined field on a light background,
// the arrow at its right end, a quieter frame and text while it is disabled.
class DropDownLook {
public:
    // verticalPadding sets the field's height around its text.
    static void apply(QComboBox* box, const QColor& background, int verticalPadding = 10);
};
