#pragma once

#include "platform/ui/focus_ring.h"
#include "platform/ui/theme.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

namespace FocusRingCheck {

inline bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
           && std::abs(a.blue() - b.blue()) <= 24;
}

// Whether the widget's focus ring is shown and drawn on its top edge, as the screen shows it:
// the primary colour outside and the light line inside, whatever the widget's own fill.
inline bool drawn(QWidget* widget)
{
    FocusRing* ring = FocusRing::of(widget);
    if (!widget || !ring || !ring->isVisible())
        return false;
    const QImage picture = widget->grab().toImage();
    const int x = widget->width() / 2;
    return near(picture.pixelColor(x, 1), Theme::colors().primary)
           && near(picture.pixelColor(x, FocusRing::thickness), Theme::colors().onPrimary);
}

} // namespace FocusRingCheck
