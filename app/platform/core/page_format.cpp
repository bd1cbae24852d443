/*
 * Turns millimetre sizes into points and derives turned or re-margined formats and the inner area
 * from them, leaving the original format as it was.
 */
#include "platform/core/page_format.h"

PageFormat PageFormat::fromMillimetres(double width, double height, double margin)
{
    const double m = margin * pointsPerMillimetre;
    return {width * pointsPerMillimetre, height * pointsPerMillimetre, m, m, m, m};
}

PageFormat PageFormat::a4()
{
    return fromMillimetres(210, 297, 20);
}

PageFormat PageFormat::a3()
{
    return fromMillimetres(297, 420, 20);
}

PageFormat PageFormat::landscape() const
{
    if (width >= height)
        return *this;
    // The margins turn with the sheet, a quarter turn anticlockwise: the old top margin becomes
    // the left one, the old right margin the top one.
    return {height, width, marginTop, marginRight, marginBottom, marginLeft};
}

PageFormat PageFormat::withMargins(double margin) const
{
    return {width, height, margin, margin, margin, margin};
}

QRectF PageFormat::contentRect() const
{
    return QRectF(marginLeft, marginTop, width - marginLeft - marginRight, height - marginTop - marginBottom);
}
