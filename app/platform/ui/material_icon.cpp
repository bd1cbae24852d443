/*
 * Draws monochrome icons as vector shapes on a 24 by 24 grid and hands them out as pixmaps or as a
 * QIcon. MaterialIcon::pixmap prepares a transparent pixmap and a painter scaled from the grid to
 * the wanted size, then its switch passes both to one drawing function per kind;
 * MaterialIcon::icon calls it twice, for the normal and the disabled look. The drawing functions
 * count on the state pixmap leaves: no pen, no brush, painting mode. Details inside a solid shape
 * are holes erased from it, so the background shows through them, and the order of painting and
 * erasing matters. Since each pixmap has its own painter, a drawing function may leave pen, brush
 * and mode changed when it returns.
 */
#include "platform/ui/material_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <initializer_list>

namespace {

// A disc with an exclamation mark cut out of it. The bar ends at y 14 and the dot starts at 15.5,
// so 1.5 units of disc stay between them.
void drawError(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    // Clear makes the covered pixels transparent whatever the brush colour is, but a brush must
    // still be set, or the shapes would cover nothing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(11, 6.5, 2, 7.5));
    p.drawRect(QRectF(11, 15.5, 2, 2));
}

void drawWifiOff(QPainter& p, const QColor& color)
{
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // QPainter counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 40 and spanning 100 degrees ends at 140, so the arc sits evenly about the top at
    // 90.
    p.drawArc(QRectF(2, 5, 20, 20), 40 * 16, 100 * 16);
    p.drawArc(QRectF(5.5, 9, 13, 13), 40 * 16, 100 * 16);
    // The pen goes off for the dot, which would otherwise grow from 4 to 6.2 units across, and
    // comes back for the slash.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(10, 17, 4, 4));
    p.setPen(pen);
    p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
}

// The rounded shoulders of a person seen from the front, from left to right above the bottom edge.
QPainterPath shoulders(qreal left, qreal right, qreal top, qreal bottom)
{
    // Both control points lie at top, but the curve gets only three quarters of the way there. For
    // shoulders(4, 20, 14, 20) the peak is at 20 - 0.75 * 6 = 15.5, so top has to be set higher
    // than the wanted peak.
    QPainterPath path;
    path.moveTo(left, bottom);
    path.cubicTo(left, top, right, top, right, bottom);
    path.closeSubpath();
    return path;
}

void drawPerson(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(8, 4, 8, 8));
    // The curve peaks at y 15.5 while the head ends at 12, which leaves a clear neck of 3.5 units.
    p.drawPath(shoulders(4, 20, 14, 20));
}

void drawCamera(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 6, 20, 15), 2, 2);
    p.drawRect(QRectF(8, 4, 8, 3));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(8, 9.5, 8, 8));
    // The mode lasts until it is changed: without this return to painting, the inner disc would
    // erase again instead of filling the middle of the lens. Radius 4 erased and radius 2 painted
    // about the same centre leave a clear ring 2 units wide.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawEllipse(QRectF(10, 11.5, 4, 4));
}

void drawVerifiedUser(QPainter& p, const QColor& color)
{
    QPainterPath shield;
    // The outline runs clockwise from the top point and its two halves mirror each other about x
    // 12; a change to one side needs the same change on the other.
    shield.moveTo(12, 1);
    shield.lineTo(21, 5);
    shield.lineTo(21, 11);
    shield.cubicTo(21, 16.5, 17, 21.5, 12, 23);
    shield.cubicTo(7, 21.5, 3, 16.5, 3, 11);
    shield.lineTo(3, 5);
    shield.closeSubpath();
    p.setBrush(color);
    p.drawPath(shield);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The tick is erased, so black is never seen; only the width, caps and joins of this pen
    // count.
    QPen pen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // drawPath fills with the current brush and treats an open path as closed, so a brush left on
    // would cut a solid wedge instead of a thin tick.
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(7.5, 12);
    tick.lineTo(10.5, 15);
    tick.lineTo(16.5, 9);
    p.drawPath(tick);
}

void drawPhone(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(6, 1, 12, 22), 2.5, 2.5);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(8, 4, 8, 14));
    p.drawEllipse(QRectF(11, 19, 2, 2));
}

// One closed outline makes the paper plane: the points (2, 10), (17, 12) and (2, 14) run a narrow
// notch in from the tail, so nothing needs erasing.
void drawSend(QPainter& p, const QColor& color)
{
    QPainterPath arrow;
    arrow.moveTo(2, 21);
    arrow.lineTo(23, 12);
    arrow.lineTo(2, 3);
    arrow.lineTo(2, 10);
    arrow.lineTo(17, 12);
    arrow.lineTo(2, 14);
    arrow.closeSubpath();
    p.setBrush(color);
    p.drawPath(arrow);
}

void drawPhotoLibrary(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(6, 2, 16, 16), 2, 2);
    // The photo behind shows only as an L along the left and bottom. Its bars end at x 4 and start
    // at y 20, each 2 units away from the front photo, which is what keeps the two apart in a
    // single colour.
    p.drawRect(QRectF(2, 6, 2, 16));
    p.drawRect(QRectF(2, 20, 16, 2));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath hills;
    hills.moveTo(8, 16);
    hills.lineTo(12, 10);
    hills.lineTo(15, 14);
    hills.lineTo(17, 12);
    hills.lineTo(20, 16);
    hills.closeSubpath();
    p.drawPath(hills);
}

void drawMenu(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // The bars are 2 high and 5 apart, leaving gaps of 3.
    for (qreal y : {6.0, 11.0, 16.0})
        p.drawRect(QRectF(3, y, 18, 2));
}

void drawArrowBack(QPainter& p, const QColor& color)
{
    // The square caps carry the shaft 1 unit past both its ends, to x 4 and x 21, and the mitred
    // join keeps the tip sharp.
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 12), QPointF(20, 12));
    QPainterPath head;
    head.moveTo(12, 5);
    head.lineTo(5, 12);
    head.lineTo(12, 19);
    p.drawPath(head);
}

// Gives the round-ended pen most stroked shapes share. The width is in grid units and grows with
// the icon, as the painter is scaled: 2.4 becomes 4.8 at size 48.
QPen strokePen(const QColor& color, qreal width = 2.4)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawCheck(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.6));
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
}

void drawSearch(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color));
    // No brush is set here: the lens is hollow because the painter comes in without one. Its
    // centre is 9.5 with radius 5.5, so the rim crosses the diagonal near 13.4, where the handle
    // begins.
    p.drawEllipse(QRectF(4, 4, 11, 11));
    p.drawLine(QPointF(13.5, 13.5), QPointF(20, 20));
}

void drawSchool(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath roof;
    roof.moveTo(12, 3);
    roof.lineTo(23, 9);
    roof.lineTo(12, 15);
    roof.lineTo(1, 9);
    roof.closeSubpath();
    p.drawPath(roof);
    // The upper edge of this part follows the lower edge of the roof about 1.5 units below it.
    // That gap is what separates the two, as both have the same colour.
    QPainterPath base;
    base.moveTo(5, 12.5);
    base.lineTo(12, 16.5);
    base.lineTo(19, 12.5);
    base.lineTo(19, 17);
    base.lineTo(12, 21);
    base.lineTo(5, 17);
    base.closeSubpath();
    p.drawPath(base);
}

void drawArrowForward(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color));
    p.drawLine(QPointF(4, 12), QPointF(19, 12));
    p.drawPolyline(QPolygonF({QPointF(12, 5), QPointF(19, 12), QPointF(12, 19)}));
}

void drawLocation(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath pin;
    pin.moveTo(12, 22);
    pin.cubicTo(7, 16, 5, 12.5, 5, 9);
    // The arc starts at the left end of its box, (5, 9), exactly where the curve before it
    // stopped, and the negative span takes it clockwise over the top to (19, 9). If the points
    // differed, arcTo would add a straight line between them.
    pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
    pin.cubicTo(19, 12.5, 17, 16, 12, 22);
    p.drawPath(pin);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(9.5, 6.5, 5, 5));
}

// Paints a cross; it is clearMode, further down, that switches the painter to erasing.
void drawClear(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawBadge(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 6, 20, 15), 2, 2);
    // The clip overlaps the card from y 6 to 8 so that the two join into one shape; the portrait
    // and the two lines of text are then cut from it.
    p.drawRect(QRectF(9, 3, 6, 5));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(5, 10, 5, 5));
    p.drawRect(QRectF(12, 11, 7, 1.6));
    p.drawRect(QRectF(12, 14, 5, 1.6));
}

void drawPersonSearch(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(5, 3, 8, 8));
    QPainterPath body;
    body.moveTo(1, 20);
    // The body stops at x 12, and the lens, from 13 with half of its 2-unit pen outside, begins
    // there too, so the glass does not lie over the shoulder.
    body.cubicTo(1, 14, 11, 13, 12, 14.5);
    body.lineTo(12, 20);
    body.closeSubpath();
    p.drawPath(body);
    // Without this the brush of the body would fill the lens.
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(color, 2));
    p.drawEllipse(QRectF(13, 12, 6, 6));
    p.drawLine(QPointF(18, 17), QPointF(22, 21));
}

void drawLabel(QPainter& p, const QColor& color)
{
    QPainterPath tag;
    tag.moveTo(15.5, 5);
    tag.lineTo(5, 5);
    // A corner is rounded by putting the control point on the sharp corner itself: from (5, 5) to
    // (3, 7) about (3, 5).
    tag.quadTo(3, 5, 3, 7);
    tag.lineTo(3, 17);
    tag.quadTo(3, 19, 5, 19);
    tag.lineTo(15.5, 19);
    tag.quadTo(16.5, 19, 17.1, 18.2);
    tag.lineTo(21.5, 12);
    tag.lineTo(17.1, 5.8);
    tag.quadTo(16.5, 5, 15.5, 5);
    p.setBrush(color);
    p.drawPath(tag);
}

void drawFormatQuote(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // Each mark is a round head with a tail curling down to the left.
    for (qreal x : {3.5, 12.5}) {
        p.drawEllipse(QRectF(x, 6, 7, 7));
        QPainterPath tail;
        // The tail leaves from (x + 7, 9.5), the rightmost point of the head, so the outer edge
        // runs on without a step; its inner end lies inside the head and is covered by it.
        tail.moveTo(x + 7, 9.5);
        tail.cubicTo(x + 7, 14, x + 5, 17, x + 1, 18.5);
        tail.lineTo(x + 0.5, 17);
        tail.cubicTo(x + 3, 15.5, x + 4, 13.5, x + 3.5, 11);
        tail.closeSubpath();
        p.drawPath(tail);
    }
}

void drawCalendarToday(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 4, 18, 18), 2, 2);
    p.drawRoundedRect(QRectF(6.5, 1.5, 2.5, 5), 1, 1);
    p.drawRoundedRect(QRectF(15, 1.5, 2.5, 5), 1, 1);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Empties the page below its header, leaving borders 2 units wide at the sides and bottom; the
    // day mark is painted into that space once the mode is back.
    p.drawRect(QRectF(5, 9.5, 14, 10.5));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawRect(QRectF(7, 12, 4.5, 4.5));
}

void drawArrowDropDown(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(17, 10), QPointF(12, 15)}));
}

void drawMap(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    // Top and bottom zigzag in step, 14.5 units apart at every fold, so the two vertical lines
    // drawn next meet a corner at each end.
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 3.5), QPointF(15, 6), QPointF(21, 3.5), QPointF(21, 18),
                             QPointF(15, 20.5), QPointF(9, 18), QPointF(3, 20.5)}));
    p.drawLine(QPointF(9, 3.5), QPointF(9, 18));
    p.drawLine(QPointF(15, 6), QPointF(15, 20.5));
}

// Small square holes laid out in a grid, as the windows of a facade.
void clearWindows(QPainter& p, qreal left, qreal top, int columns, int rows, qreal step)
{
    // The caller must already have set the erasing mode and a brush; in painting mode this would
    // add solid squares. The step is counted from one left edge to the next, so a step of 3 leaves
    // 1 unit between holes, and it must be above 2 to keep them apart.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            p.drawRect(QRectF(left + column * step, top + row * step, 2, 2));
}

void drawLocationCity(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(2, 10, 6.5, 11));
    p.drawRect(QRectF(8.5, 3, 7, 18));
    p.drawRect(QRectF(15.5, 7, 6.5, 14));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The blocks touch at x 8.5 and 15.5 and would merge into one silhouette. A slit 0.8 wide is
    // cut over each seam, starting at the roof of the lower neighbour.
    p.drawRect(QRectF(8.1, 10, 0.8, 11));
    p.drawRect(QRectF(15.1, 7, 0.8, 14));
    clearWindows(p, 4, 12.5, 1, 3, 3);
    // Two columns at x 10 and 13 and five rows from y 5.5 to 17.5, the last window ending at 19.5,
    // above the ground at 21.
    clearWindows(p, 10, 5.5, 2, 5, 3);
    clearWindows(p, 17.5, 9.5, 1, 4, 3);
}

// Four tiles with the tall ones diagonally opposite. Gaps of 2 units run between them in both
// directions, so a change in one height has to be made up by the tile below.
void drawDashboard(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 3, 8, 10), 1, 1);
    p.drawRoundedRect(QRectF(13, 3, 8, 6), 1, 1);
    p.drawRoundedRect(QRectF(13, 11, 8, 10), 1, 1);
    p.drawRoundedRect(QRectF(3, 15, 8, 6), 1, 1);
}

void drawImage(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Turns the filled square into a frame 2 units thick; the sun and the hills are then painted
    // in the emptied middle.
    p.drawRect(QRectF(5, 5, 14, 14));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawEllipse(QRectF(13.5, 6.5, 3.5, 3.5));
    p.drawPolygon(QPolygonF({QPointF(6.5, 17.5), QPointF(10, 11.5), QPointF(13, 15.5), QPointF(15, 13),
                             QPointF(17.5, 17.5)}));
}

void drawAddAPhoto(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(5.5, 9, 17, 12.5), 2, 2);
    p.drawRect(QRectF(11, 7, 6, 3));
    p.drawRect(QRectF(1.5, 4, 7, 2));
    p.drawRect(QRectF(4, 1.5, 2, 7));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The lens ring is made as in drawCamera: radius 4 erased, then radius 2 painted about the
    // same centre, (14, 15).
    p.drawEllipse(QRectF(10, 11, 8, 8));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawEllipse(QRectF(12, 13, 4, 4));
}

void drawAccountTree(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 3, 8, 7), 1, 1);
    p.drawRoundedRect(QRectF(15, 3, 7, 6), 1, 1);
    p.drawRoundedRect(QRectF(15, 15, 7, 6), 1, 1);
    // The pen is switched on only after the three boxes, which therefore keep their exact size;
    // the connectors run from edge to edge between them.
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(10, 6), QPointF(15, 6));
    p.drawPolyline(QPolygonF({QPointF(12, 6), QPointF(12, 18), QPointF(15, 18)}));
}

void drawMeetingRoom(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(6, 21), QPointF(6, 3), QPointF(18, 3), QPointF(18, 21)}));
    p.drawLine(QPointF(3, 21), QPointF(21, 21));
    // The leaf swung inwards: hinged on the left jamb, its free edge seen shorter.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The hinge edge is 18 units tall and the free edge 14, which gives the perspective. The
    // handle is a hole 1 unit in from the free edge.
    p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(13.5, 5.5), QPointF(13.5, 19.5), QPointF(6, 21)}));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(10.5, 11.5, 2, 2));
}

void drawAdd(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(11, 5, 2, 14));
    p.drawRect(QRectF(5, 11, 14, 2));
}

// A filled arrowhead at the end of a circular arc, pointing along the turn.
void drawArcHead(QPainter& p, QPointF centre, qreal radius, qreal degrees, bool counterClockwise)
{
    // Angles count counter-clockwise from three o'clock, as for drawArc, but in whole degrees. The
    // painter's y axis points down, hence the minus before the sine: centre 12, radius 7.5 and 150
    // degrees give the end at about (5.5, 8.25).
    const qreal angle = qDegreesToRadians(degrees);
    const QPointF end(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    const qreal sign = counterClockwise ? 1.0 : -1.0;
    // The unit tangent of the circle at that end, turned round for a clockwise arc. At 150 degrees
    // counter-clockwise it is about (-0.5, 0.87), down and to the left.
    const QPointF along(-std::sin(angle) * sign, -std::cos(angle) * sign);
    const QPointF across(along.y(), -along.x());
    // The tip lies 3.2 beyond the end of the arc and the base is 6.4 wide across it. The caller
    // sets the brush and takes the pen off first, or the head would be outlined as well.
    p.drawPolygon(QPolygonF({end + along * 3.2, end + across * 3.2, end - across * 3.2}));
}

void drawSync(QPainter& p, const QColor& color)
{
    const QPointF centre(12, 12);
    const qreal radius = 7.5;
    const QRectF circle(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    p.setPen(strokePen(color, 2.2));
    p.setBrush(Qt::NoBrush);
    // The arcs run from 20 to 150 and from 200 to 330 degrees, leaving two gaps of 50 for the
    // heads. The 150 and 330 given to drawArcHead are these end angles and must change along with
    // the spans.
    p.drawArc(circle, 20 * 16, 130 * 16);
    p.drawArc(circle, 200 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    drawArcHead(p, centre, radius, 150, true);
    drawArcHead(p, centre, radius, 330, true);
}

void drawMoreVert(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // The dots are centred at y 5.5, 12 and 18.5, evenly about the middle of the grid.
    for (qreal y : {3.5, 10.0, 16.5})
        p.drawEllipse(QRectF(10, y, 4, 4));
}

void drawLink(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    // Two open loops facing each other, joined by a bar.
    QPainterPath left;
    left.moveTo(10, 7.5);
    left.lineTo(6.5, 7.5);
    // Starts at the top of its box, where the line before it ended, and turns counter-clockwise
    // through the left side to the bottom. The right loop mirrors it about x 12, hence its
    // negative span.
    left.arcTo(QRectF(2, 7.5, 9, 9), 90, 180);
    left.lineTo(10, 16.5);
    QPainterPath right;
    right.moveTo(14, 7.5);
    right.lineTo(17.5, 7.5);
    right.arcTo(QRectF(13, 7.5, 9, 9), 90, -180);
    right.lineTo(14, 16.5);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
}

void drawBarChart(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // Top and height add up to 20 in each bar, which keeps them on one baseline; change both
    // together.
    p.drawRect(QRectF(4, 10, 4, 10));
    p.drawRect(QRectF(10, 4, 4, 16));
    p.drawRect(QRectF(16, 13, 4, 7));
}

void drawApartment(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(3, 3, 12, 18));
    p.drawRect(QRectF(15, 9, 6, 12));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Cuts the seam between tower and wing at x 15, as in drawLocationCity, so that they read as
    // two buildings.
    p.drawRect(QRectF(14.6, 9, 0.8, 12));
    clearWindows(p, 5.5, 5.5, 3, 4, 2.75);
    // The door reaches down to the ground at 21 and starts below the last windows, which end at
    // 15.75.
    p.drawRect(QRectF(7.5, 17, 3, 4));
    clearWindows(p, 17, 11.5, 1, 3, 3);
}

void drawVerified(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // A seal: a disc with a crown of small lobes round its edge.
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    // Twelve lobes 30 degrees apart close the circle. Neighbouring centres are about 4.2 units
    // apart, less than the lobe's width of 5.2, so the crown has no gaps; its outer reach is 8.2 +
    // 2.6 = 10.8 from the centre.
    for (int lobe = 0; lobe < 12; ++lobe) {
        const qreal angle = qDegreesToRadians(lobe * 30.0);
        p.drawEllipse(QPointF(12 + 8.2 * std::cos(angle), 12 + 8.2 * std::sin(angle)), 2.6, 2.6);
    }
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(strokePen(Qt::black, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8, 12.3), QPointF(10.8, 15), QPointF(16, 9.5)}));
}

void drawHourglassEmpty(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 3), QPointF(19, 3));
    p.drawLine(QPointF(5, 21), QPointF(19, 21));
    // The two sides of the glass mirror each other about x 12 and meet at the waist, (12, 12).
    p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(7, 7), QPointF(12, 12), QPointF(7, 17), QPointF(7, 21)}));
    p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(17, 7), QPointF(12, 12), QPointF(17, 17), QPointF(17, 21)}));
}

void drawWarning(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // A pen in the fill colour rounds the corners of the triangle and makes it 0.75 larger all
    // round.
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(22, 20.5), QPointF(2, 20.5)}));
    // The pen has to go before erasing: left on, it would widen the 2-unit bar of the mark to 3.5.
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(11, 9, 2, 6));
    p.drawRect(QRectF(11, 16.5, 2, 2));
}

void drawPrint(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(6, 3, 12, 4));
    p.drawRoundedRect(QRectF(2, 8, 20, 9), 2, 2);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Layers from here on: the slot is erased from the body, the sheet painted into it and
    // hollowed out, so a clear margin of 2 units stays at each side of the paper.
    p.drawRect(QRectF(5, 13, 14, 6));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawRect(QRectF(7, 14, 10, 7));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(8.5, 15.5, 7, 4));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawEllipse(QRectF(17, 10, 2, 2));
}

void drawShare(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.drawLine(QPointF(7, 12), QPointF(17, 6));
    p.drawLine(QPointF(7, 12), QPointF(17, 18));
    // Keeps the nodes at radius 3; with the pen of the lines still on they would reach 3.9.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(17, 5.5), 3, 3);
    p.drawEllipse(QPointF(6, 12), 3, 3);
    p.drawEllipse(QPointF(17, 18.5), 3, 3);
}

void drawReceipt(QPainter& p, const QColor& color)
{
    QPainterPath paper;
    paper.moveTo(4, 2);
    // Each turn adds a tooth 4 wide and 2 deep: the first goes to (6, 4) and (8, 2), the fourth to
    // (18, 4) and (20, 2). The second loop runs back along the bottom, from (18, 20) to (4, 22).
    for (int i = 0; i < 4; ++i) {
        paper.lineTo(6 + 4 * i, 4);
        paper.lineTo(8 + 4 * i, 2);
    }
    paper.lineTo(20, 2);
    paper.lineTo(20, 22);
    for (int i = 0; i < 4; ++i) {
        paper.lineTo(18 - 4 * i, 20);
        paper.lineTo(16 - 4 * i, 22);
    }
    paper.lineTo(4, 22);
    paper.closeSubpath();
    p.setBrush(color);
    p.drawPath(paper);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(7, 8, 10, 1.8));
    p.drawRect(QRectF(7, 11.2, 10, 1.8));
    p.drawRect(QRectF(7, 14.4, 7, 1.8));
}

void drawZoomIn(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    // A thinner pen for the plus inside the lens, whose arms reach 3 units from the centre at
    // (9.5, 9.5) and stay clear of the rim at 6.5.
    p.setPen(strokePen(color, 1.8));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
}

void drawAssessment(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The bars are holes standing on a common line at y 17, the reverse of drawBarChart, where
    // they are painted.
    p.drawRect(QRectF(7, 10, 2, 7));
    p.drawRect(QRectF(11, 7, 2, 10));
    p.drawRect(QRectF(15, 13, 2, 4));
}

// What is drawn next erases instead of painting. The colour of pen and brush no longer matters,
// but whether they are set still decides if outline or inside is cut.
void clearMode(QPainter& p)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
}

// Back to the painter's usual mode. It touches the mode only: pen and brush stay as they were, so
// after clearPen they have to be set again before painting.
void paintMode(QPainter& p)
{
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A filled disc with a hole cut by the pen: the ticks and crosses of the round status marks.
void clearPen(QPainter& p, qreal width)
{
    // With the brush off, only the stroke cuts, so a closed shape drawn after this loses its
    // outline and keeps its inside.
    clearMode(p);
    p.setPen(strokePen(Qt::black, width));
    p.setBrush(Qt::NoBrush);
}

// The page of a calendar, its binding rings on top, with an empty area for the day marks.
void drawCalendarFrame(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
    p.drawRect(QRectF(6.5, 2, 2, 4));
    p.drawRect(QRectF(15.5, 2, 2, 4));
    // Hollows the page to x 5 to 19 and y 9 to 19, the room a day mark has. Painting mode is then
    // restored with the brush still set and no pen, which drawEvent and drawDateRange rely on to
    // paint at once.
    clearMode(p);
    p.drawRect(QRectF(5, 9, 14, 10));
    paintMode(p);
}

void drawChevron(QPainter& p, const QColor& color, QPointF from, QPointF tip, QPointF to)
{
    // The caller's three points give the direction, as the middle one is the tip. For the left
    // chevron it is at x 8 with both ends at 15.
    p.setPen(strokePen(color, 2.4));
    p.drawPolyline(QPolygonF({from, tip, to}));
}

void drawSignCircle(QPainter& p, const QColor& color, bool plus)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clearMode(p);
    // The minus is cut for both signs; the plus only adds the upright across it at the same
    // centre.
    p.drawRect(QRectF(7, 11, 10, 2));
    if (plus)
        p.drawRect(QRectF(11, 7, 2, 10));
}

QPainterPath cloud()
{
    QPainterPath path;
    // Runs clockwise from the lower left over three lobes, and closing the path draws the flat
    // base from x 19 back to 6.5. The cloud icons share it, so whatever they cut has to fit within
    // y 5 to 19.
    path.moveTo(6.5, 19);
    path.cubicTo(3, 19, 1.5, 16.5, 1.5, 14.5);
    path.cubicTo(1.5, 12, 3.5, 10.2, 6, 10);
    path.cubicTo(7, 7, 9.5, 5, 12.5, 5);
    path.cubicTo(16.5, 5, 19, 8, 19.3, 11);
    path.cubicTo(21.5, 11.2, 23, 13, 23, 15);
    path.cubicTo(23, 17.2, 21.2, 19, 19, 19);
    path.closeSubpath();
    return path;
}

// The reverse of drawError: here the dot is on top, from y 6.5 to 8.5, and the bar stands below
// it.
void drawInfo(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clearMode(p);
    p.drawRect(QRectF(11, 10.5, 2, 7));
    p.drawRect(QRectF(11, 6.5, 2, 2));
}

void drawEdit(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(3, 17.25), QPointF(14.06, 6.19), QPointF(17.81, 9.94), QPointF(6.75, 21),
                             QPointF(3, 21)}));
    // The end of the pencil is a piece of its own, with facing edges parallel to the shaft and
    // about 1.6 units away.
    p.drawPolygon(QPolygonF({QPointF(15.2, 5.05), QPointF(17.04, 3.2), QPointF(20.8, 6.96), QPointF(18.95, 8.8)}));
}

void drawBook(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(5, 2, 14, 20), 1.5, 1.5);
    clearMode(p);
    p.drawRect(QRectF(8, 5, 8, 5));
    paintMode(p);
    // Filling the erased label again, 1 unit smaller on each side, leaves just a thin clear frame.
    p.drawRect(QRectF(9, 6, 6, 3));
}

void drawAssignment(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
    clearMode(p);
    p.drawRect(QRectF(7, 10, 10, 1.8));
    p.drawRect(QRectF(7, 13.5, 10, 1.8));
    p.drawRect(QRectF(7, 17, 7, 1.8));
    // The clip is painted last, over the top edge of the board, and has to be painted, not erased.
    paintMode(p);
    p.drawRoundedRect(QRectF(9, 2, 6, 4), 1, 1);
}

void drawEvent(QPainter& p, const QColor& color)
{
    drawCalendarFrame(p, color);
    p.drawRect(QRectF(12, 13, 5, 5));
}

void drawDateRange(QPainter& p, const QColor& color)
{
    drawCalendarFrame(p, color);
    // Three days 3 wide and 4 apart fill x 6.5 to 17.5, evenly within the emptied page.
    for (qreal x : {6.5, 10.5, 14.5})
        p.drawRect(QRectF(x, 11, 3, 3));
}

void drawEventBusy(QPainter& p, const QColor& color)
{
    drawCalendarFrame(p, color);
    p.setPen(strokePen(color, 1.8));
    p.drawLine(QPointF(9.5, 11.5), QPointF(14.5, 16.5));
    p.drawLine(QPointF(14.5, 11.5), QPointF(9.5, 16.5));
}

void drawPdf(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(14, 2), QPointF(19, 7), QPointF(19, 22), QPointF(5, 22)}));
    // The text changes mode, font and pen together; saving the state puts all three back at once.
    p.save();
    clearMode(p);
    QFont font = QGuiApplication::font();
    // A size in pixels counts grid units here and scales with the painter, whereas a point size
    // would also depend on the resolution: 6 becomes 12 at icon size 48.
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    // Text is drawn with the pen, and the painter arrives without one, so nothing would be cut;
    // black itself is never seen.
    p.setPen(Qt::black);
    p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, QStringLiteral("PDF"));
    p.restore();
}

void drawFile(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(6, 2), QPointF(14, 2), QPointF(20, 8), QPointF(20, 22), QPointF(6, 22)}));
    clearMode(p);
    // The long side of this hole runs parallel to the cut corner of the page, leaving a strip
    // about 1.4 wide that reads as the folded edge.
    p.drawPolygon(QPolygonF({QPointF(13, 3), QPointF(13, 9), QPointF(19, 9)}));
}

void drawUploadFile(QPainter& p, const QColor& color)
{
    QPainterPath page;
    page.moveTo(6, 2);
    page.lineTo(14, 2);
    page.lineTo(20, 8);
    page.lineTo(20, 22);
    page.lineTo(4, 22);
    page.lineTo(4, 4);
    // The last curve rounds the corner and ends on the starting point, so the path needs no
    // closing call.
    page.quadTo(4, 2, 6, 2);
    p.setBrush(color);
    p.drawPath(page);
    clearPen(p, 1.8);
    p.drawLine(QPointF(12, 19), QPointF(12, 12));
    p.drawPolyline(QPolygonF({QPointF(9, 14.5), QPointF(12, 11.5), QPointF(15, 14.5)}));
}

void drawBrokenImage(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    // The torn edges of the two pieces follow each other 4 to 5 units apart, a distance that has
    // to stay well above the 2-unit pen for the tear to show.
    p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(4, 4), QPointF(20, 4), QPointF(20, 11), QPointF(16, 14),
                             QPointF(12, 10), QPointF(8, 14)}));
    p.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(8, 19), QPointF(12, 15), QPointF(16, 18), QPointF(20, 15),
                             QPointF(20, 20), QPointF(4, 20)}));
}

void drawSettings(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.save();
    // Moves the origin to the middle so that each rotate turns about the centre of the gear. Eight
    // turns of 45 degrees make the full circle.
    p.translate(12, 12);
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.drawRoundedRect(QRectF(-2, -10.5, 4, 5), 1, 1);
        p.rotate(45);
    }
    // The disc and the hub use plain grid coordinates, so the shifted origin must be gone by now.
    // The disc, of radius 7.5, covers the inner ends of the teeth, which start at 5.5, and lets 3
    // units stand out.
    p.restore();
    p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
    clearMode(p);
    p.drawEllipse(QRectF(9, 9, 6, 6));
}

void drawSchedule(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    // Both hands are one line bent at the centre, (12, 12), so they join there without a gap.
    p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14.5)}));
}

void drawTimelapse(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Starts at twelve o'clock, and the negative span goes clockwise: 90 - 120 = -30 degrees,
    // which is four o'clock.
    p.drawPie(QRectF(7, 7, 10, 10), 90 * 16, -120 * 16);
}

void drawAttachFile(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    // A single line winds inwards through half turns of radius 4.5, 3 and 1.5. The negative spans
    // keep it turning clockwise, and each straight part ends at or close to the start of the next
    // arc.
    clip.moveTo(16.5, 6);
    clip.lineTo(16.5, 17);
    clip.arcTo(QRectF(7.5, 12.5, 9, 9), 0, -180);
    clip.lineTo(7.5, 5.5);
    // This arc starts at (7.5, 5), half a unit above the current point; arcTo bridges that with a
    // straight line, which simply lengthens the side.
    clip.arcTo(QRectF(7.5, 2, 6, 6), 180, -180);
    clip.lineTo(13.5, 16);
    clip.arcTo(QRectF(10.5, 14.5, 3, 3), 0, -180);
    clip.lineTo(10.5, 7);
    p.drawPath(clip);
}

void drawDeleteOutline(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(4, 4.5, 16, 2));
    p.drawRect(QRectF(9, 2.5, 6, 2));
    p.drawRoundedRect(QRectF(6, 8, 12, 13.5), 1.5, 1.5);
    clearMode(p);
    // Leaves walls 2 units thick; the ribs are then painted into the hollow, while drawDeleteBin
    // keeps the can solid and cuts its ribs out.
    p.drawRect(QRectF(8, 10, 8, 9.5));
    paintMode(p);
    p.drawRect(QRectF(10.2, 11, 1.4, 7));
    p.drawRect(QRectF(12.4, 11, 1.4, 7));
}

void drawDeleteBin(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(4, 4, 16, 2));
    p.drawRect(QRectF(9, 2.5, 6, 2));
    p.drawRoundedRect(QRectF(5.5, 7.5, 13, 14), 1.5, 1.5);
    clearMode(p);
    p.drawRect(QRectF(8.5, 10, 1.8, 9));
    p.drawRect(QRectF(13.7, 10, 1.8, 9));
}

void drawAddPhotoAlternate(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 6, 15, 15), 1.5, 1.5);
    // Pen and brush take turns here: the frame is stroked, the hills are filled without an
    // outline, and the plus is stroked again with a wider pen.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(5, 19), QPointF(9, 13), QPointF(12, 17), QPointF(14, 15), QPointF(16, 19)}));
    p.setPen(strokePen(color, 2));
    p.drawLine(QPointF(19.5, 2), QPointF(19.5, 8));
    p.drawLine(QPointF(16.5, 5), QPointF(22.5, 5));
}

void drawFamily(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(3.5, 2.5, 5, 5));
    p.drawEllipse(QRectF(15.5, 2.5, 5, 5));
    // The adults end at x 9 and start at 15, leaving 1 unit on each side of the child between
    // them; all three stand on y 21.5.
    p.drawRoundedRect(QRectF(3, 8.5, 6, 13), 2, 2);
    p.drawRoundedRect(QRectF(15, 8.5, 6, 13), 2, 2);
    p.drawEllipse(QRectF(10, 10, 4, 4));
    p.drawRoundedRect(QRectF(10, 14.5, 4, 7), 1.5, 1.5);
}

void drawClasse(QPainter& p, const QColor& color)
{
    // A board on an easel.
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 4, 18, 12));
    p.drawLine(QPointF(8, 16), QPointF(6, 21));
    p.drawLine(QPointF(16, 16), QPointF(18, 21));
    p.drawLine(QPointF(7, 9), QPointF(14, 9));
    p.drawLine(QPointF(7, 12), QPointF(11, 12));
}

void drawPayments(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(1, 16, 18, 2));
    p.drawRect(QRectF(17, 8, 2, 10));
    p.drawRoundedRect(QRectF(4, 4, 19, 11), 1.5, 1.5);
    clearMode(p);
    p.drawEllipse(QRectF(11, 7, 5, 5));
    p.drawRect(QRectF(6, 6, 2, 2));
    p.drawRect(QRectF(19, 11, 2, 2));
}

void drawPsychology(QPainter& p, const QColor& color)
{
    // A head in profile.
    QPainterPath head;
    head.moveTo(8, 22);
    head.lineTo(8, 17);
    head.cubicTo(4.5, 15, 3.5, 11.5, 4, 9);
    head.cubicTo(5, 3.5, 10, 2, 13, 2);
    head.cubicTo(17.5, 2, 20, 5.5, 20, 9);
    // The head faces right: out to the tip of the nose at x 21.5, then back to 19.5 for the chin.
    head.lineTo(21.5, 13);
    head.lineTo(19.5, 13.5);
    head.lineTo(19.5, 17);
    head.lineTo(16, 17);
    head.lineTo(16, 22);
    head.closeSubpath();
    p.setBrush(color);
    p.drawPath(head);
    clearMode(p);
    p.drawEllipse(QPointF(12, 9), 3, 3);
}

void drawGrade(QPainter& p, const QColor& color)
{
    QPolygonF star;
    // Ten corners 36 degrees apart, outer and inner in turn. The first is at -90 degrees, which
    // points up as y grows downwards: (12, 2.8); the second, on the inner radius, falls at about
    // (14.5, 9.4).
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? 10 : 4.2;
        // The centre lies at 12.8, below the middle of the grid, because a star reaches 10 units
        // up but only about 8.1 down; so it spans y 2.8 to 20.9.
        star << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
    }
    p.setBrush(color);
    p.drawPolygon(star);
}

void drawCheckCircle(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clearPen(p, 2.2);
    p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)}));
}

void drawBlock(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // Each end is 6.4 away from the centre on both axes, about 9.05 along the diagonal, which puts
    // it on the ring of radius 9.
    p.drawLine(QPointF(5.6, 18.4), QPointF(18.4, 5.6));
}

// The cross of a filled disc, cut out with clearPen, where drawClear paints a bare one.
void drawCancel(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    clearPen(p, 2.2);
    p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
}

void drawRemove(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.4));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawTune(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    for (qreal y : {6.0, 12.0, 18.0})
        p.drawLine(QPointF(3, y), QPointF(21, y));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Each knob is 5 tall and centred on its line: 3.5 + 2.5 = 6 for the first, then 12 and 18.
    p.drawRect(QRectF(14, 3.5, 3, 5));
    p.drawRect(QRectF(6, 9.5, 3, 5));
    p.drawRect(QRectF(11, 15.5, 3, 5));
}

void drawFilterOff(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(14, 12.5), QPointF(14, 20), QPointF(10, 18),
                             QPointF(10, 12.5)}));
    clearMode(p);
    // A wide band is erased along the slash and a narrower line painted in its middle. With widths
    // of 3.6 and 1.8 that leaves 0.9 clear on each side, without which the line would vanish into
    // the funnel.
    p.setPen(strokePen(Qt::black, 3.6));
    p.drawLine(QPointF(3, 3), QPointF(21, 21));
    paintMode(p);
    p.setPen(strokePen(color, 1.8));
    p.drawLine(QPointF(3, 3), QPointF(21, 21));
}

void drawAddBusiness(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(2, 9, 13, 12));
    p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(8.5, 3), QPointF(15, 9)}));
    clearMode(p);
    // The doorway goes down to the bottom edge, so it is open to the ground instead of being a
    // window.
    p.drawRect(QRectF(6.5, 14, 4, 7));
    paintMode(p);
    p.setPen(strokePen(color, 2.2));
    p.drawLine(QPointF(19.5, 10), QPointF(19.5, 18));
    p.drawLine(QPointF(15.5, 14), QPointF(23, 14));
}

void drawCloudUpload(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPath(cloud());
    clearMode(p);
    // The arrow is a filled hole, so the brush of the cloud has to be still set; clearPen would
    // take it off.
    p.drawPolygon(QPolygonF({QPointF(12, 8.5), QPointF(16, 12.5), QPointF(13.3, 12.5), QPointF(13.3, 16.5),
                             QPointF(10.7, 16.5), QPointF(10.7, 12.5), QPointF(8, 12.5)}));
}

void drawCloudDone(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPath(cloud());
    clearPen(p, 2.2);
    p.drawPolyline(QPolygonF({QPointF(8, 13), QPointF(11, 16), QPointF(16.5, 10.5)}));
}

void drawCloudOff(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPath(cloud());
    clearMode(p);
    // As in drawFilterOff, the erased band is wider than the line: 4 against 2 leaves 1 unit clear
    // on each side of the slash.
    p.setPen(strokePen(Qt::black, 4));
    p.drawLine(QPointF(2, 2.5), QPointF(21.5, 22));
    paintMode(p);
    p.setPen(strokePen(color, 2));
    p.drawLine(QPointF(2, 2.5), QPointF(21.5, 22));
}

void drawDownload(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(9.5, 3), QPointF(14.5, 3), QPointF(14.5, 10), QPointF(18.5, 10), QPointF(12, 16.5),
                             QPointF(5.5, 10), QPointF(9.5, 10)}));
    p.drawRect(QRectF(5, 18.5, 14, 2));
}

void drawPublicBuilding(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(12, 2.5), QPointF(22, 8)}));
    for (qreal x : {4.0, 9.5, 15.0})
        p.drawRect(QRectF(x, 10, 3, 7));
    p.drawRect(QRectF(2, 18.5, 20, 2.5));
}

void drawEditNote(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(3, 5, 12, 2));
    p.drawRect(QRectF(3, 9, 12, 2));
    p.drawRect(QRectF(3, 13, 7, 2));
    // The pencil takes the lower right corner; the third line of text is shorter, ending at x 10,
    // to make room for it.
    p.drawPolygon(QPolygonF({QPointF(12, 19), QPointF(18.5, 12.5), QPointF(21, 15), QPointF(14.5, 21.5),
                             QPointF(12, 21.5)}));
}

void drawAddChart(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(4, 12, 3, 9));
    p.drawRect(QRectF(9, 8, 3, 13));
    p.drawRect(QRectF(14, 14, 3, 7));
    p.setPen(strokePen(color, 2));
    // The plus stands over the last and lowest free corner: its upright ends at y 9.5, and the bar
    // nearest to it starts at 14.
    p.drawLine(QPointF(19.5, 2.5), QPointF(19.5, 9.5));
    p.drawLine(QPointF(16, 6), QPointF(23, 6));
}

void drawNumbers(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.drawLine(QPointF(9, 3), QPointF(7, 21));
    p.drawLine(QPointF(17, 3), QPointF(15, 21));
    p.drawLine(QPointF(4, 8.5), QPointF(20.5, 8.5));
    p.drawLine(QPointF(3.5, 15.5), QPointF(20, 15.5));
}

void drawHome(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // The doorway is part of the outline, which steps in from (14, 21) up to y 15 and back down at
    // x 10, so no erasing is needed.
    p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 12), QPointF(19, 12), QPointF(19, 21), QPointF(14, 21),
                             QPointF(14, 15), QPointF(10, 15), QPointF(10, 21), QPointF(5, 21), QPointF(5, 12),
                             QPointF(2, 12)}));
}

void drawGpsFixed(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 14, 14));
    // The four marks start on the ring, at 5 and 19, and reach outwards by 3.5 units.
    p.drawLine(QPointF(12, 1.5), QPointF(12, 5));
    p.drawLine(QPointF(12, 19), QPointF(12, 22.5));
    p.drawLine(QPointF(1.5, 12), QPointF(5, 12));
    p.drawLine(QPointF(19, 12), QPointF(22.5, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(9, 9, 6, 6));
}

void drawPeople(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 6, 6));
    p.drawEllipse(QRectF(14, 6, 5, 5));
    p.drawPath(shoulders(2.5, 13.5, 13.5, 19));
    QPainterPath right;
    // The second person is only an open line: it has no left side, where the first one stands in
    // front.
    right.moveTo(15.5, 14);
    right.cubicTo(19, 13.5, 21.5, 15.5, 21.5, 19);
    right.lineTo(16, 19);
    p.drawPath(right);
}

void drawQueryStats(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(2, 17), QPointF(7, 11), QPointF(11, 14), QPointF(17, 6), QPointF(22, 10)}));
    p.drawEllipse(QRectF(11, 11, 7, 7));
    // The lens is centred at 14.5 with radius 3.5, so its rim meets the diagonal near 17, the
    // start of the handle.
    p.drawLine(QPointF(17, 17), QPointF(21, 21));
}

void drawEngineering(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // A chord from 0 to 180 degrees is the upper half of its ellipse, closed by a straight line at
    // y 8; the brim drawn next covers that edge.
    p.drawChord(QRectF(6, 3, 12, 10), 0, 180 * 16);
    p.drawRect(QRectF(5, 7.5, 14, 1.8));
    p.drawEllipse(QRectF(8.5, 8, 7, 6.5));
    // The shoulders peak at 21.5 - 0.75 * 6 = 17, which leaves 2.5 units below the face.
    p.drawPath(shoulders(3, 21, 15.5, 21.5));
}

void drawNote(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(21, 14), QPointF(14, 21), QPointF(3, 21)}));
    clearMode(p);
    p.drawRect(QRectF(6, 8, 12, 1.8));
    p.drawRect(QRectF(6, 12, 8, 1.8));
    p.drawPolygon(QPolygonF({QPointF(15.5, 21), QPointF(15.5, 15.5), QPointF(21, 15.5)}));
}

void drawSave(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(17, 3), QPointF(21, 7), QPointF(21, 21), QPointF(3, 21)}));
    clearMode(p);
    p.drawRect(QRectF(6, 5, 10, 4.5));
    // With the pen off and the brush still set from the body, both the shutter and the round label
    // are cut as solid holes.
    p.drawEllipse(QRectF(9, 12.5, 6, 6));
}

void drawMessage(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 2, 20, 15), 2, 2);
    bubble.moveTo(5, 16);
    bubble.lineTo(5, 22);
    bubble.lineTo(11, 16);
    bubble.closeSubpath();
    bubble.setFillRule(Qt::WindingFill);
    p.drawPath(bubble);
    clearMode(p);
    p.drawRect(QRectF(6, 6, 12, 1.8));
    p.drawRect(QRectF(6, 9.5, 12, 1.8));
    p.drawRect(QRectF(6, 13, 8, 1.8));
}

void drawClassBook(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(5, 2, 15, 20), 2, 2);
    clearMode(p);
    p.drawRect(QRectF(11, 3.5, 6, 8));
    paintMode(p);
    p.drawPolygon(QPolygonF({QPointF(11, 3.5), QPointF(17, 3.5), QPointF(17, 11.5), QPointF(14, 9.5),
                             QPointF(11, 11.5)}));
    clearMode(p);
    // A slit over the full height separates the spine from the cover.
    p.drawRect(QRectF(6.5, 2, 1.2, 20));
}

void drawSupervisor(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(4, 5, 7, 7));
    p.drawEllipse(QRectF(14, 6, 6, 6));
    p.drawPath(shoulders(1, 14, 13.5, 20));
    QPainterPath right;
    right.moveTo(15, 20);
    right.lineTo(23, 20);
    right.cubicTo(23, 15, 17, 14, 14.5, 15.5);
    // This side bows along the shoulder of the person in front and ends at x 15, while the front
    // shape ends at 14, so the two stay apart.
    right.cubicTo(15.2, 16.8, 15, 18.5, 15, 20);
    right.closeSubpath();
    p.drawPath(right);
}

void drawMail(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
    clearPen(p, 1.8);
    // Only the fold of the flap is cut, as clearPen leaves no brush; its ends stop short of the
    // envelope's edges, which keeps the outline whole.
    p.drawPolyline(QPolygonF({QPointF(4.5, 7.5), QPointF(12, 13), QPointF(19.5, 7.5)}));
}

// Full-width bars, the last one shorter: lines of text.
void drawTextLines(QPainter& p, const QColor& color, std::initializer_list<qreal> tops, qreal left, qreal width,
                   qreal lastWidth)
{
    p.setBrush(color);
    // Counts the bars as they are drawn. The increment comes before the comparison, so with tops
    // {6, 11, 16} it reaches 3 at the last one, which takes lastWidth; a lone bar does so too, and
    // an empty list draws nothing.
    int line = 0;
    for (qreal top : tops)
        p.drawRect(QRectF(left, top, ++line == int(tops.size()) ? lastWidth : width, 2));
}

void drawSubject(QPainter& p, const QColor& color)
{
    drawTextLines(p, color, {5, 9, 13, 17}, 4, 16, 10);
}

void drawNotes(QPainter& p, const QColor& color)
{
    drawTextLines(p, color, {6, 11, 16}, 3, 18, 12);
}

void drawDiscount(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(11, 2), QPointF(22, 13), QPointF(13, 22), QPointF(2, 11)}));
    clearMode(p);
    p.drawEllipse(QRectF(5, 5, 3, 3));
    p.setPen(strokePen(Qt::black, 1.6));
    p.drawLine(QPointF(10.5, 16.5), QPointF(16.5, 10.5));
    // The slash of the percent sign needs the pen, the two dots must not have it, or their 2.4
    // units would grow by the pen's 1.6.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 2.4, 2.4));
    p.drawEllipse(QRectF(14.6, 14.6, 2.4, 2.4));
}

void drawPending(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clearMode(p);
    // The dots are 4.75 apart and centred at x 7.25, 12 and 16.75, evenly about the middle of the
    // disc.
    for (qreal x : {6.0, 10.75, 15.5})
        p.drawEllipse(QRectF(x, 11, 2.5, 2.5));
}

void drawFolderOpen(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(3, 19), QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(19, 8),
                              QPointF(19, 11)}));
    // The front flap leans to the right and shares the corner (3, 19) with the back, so the two
    // outlines join there.
    p.drawPolygon(QPolygonF({QPointF(3, 19), QPointF(6, 11), QPointF(22, 11), QPointF(19, 19)}));
}

void drawUpload(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 16), QPointF(12, 4));
    p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(12, 4), QPointF(17, 9)}));
    p.drawLine(QPointF(5, 20), QPointF(19, 20));
}

void drawContentCopy(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 7, 12, 14), 1.5, 1.5);
    // Only the top and left edges of the sheet behind are drawn, as the front one would hide the
    // others; a filled or complete rectangle would show through it.
    p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(5, 3), QPointF(5, 17)}));
}

void drawPersonOutline(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 4, 8, 8));
    // The path from shoulders is closed, so the stroke includes the bottom edge. The shape is half
    // a unit narrower at each side than in drawPerson, to allow for the pen.
    p.drawPath(shoulders(4.5, 19.5, 14.5, 20));
}

void drawMenuBook(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath book;
    book.moveTo(12, 6.5);
    book.cubicTo(9.5, 4.8, 5.5, 4.5, 2.5, 5.5);
    book.lineTo(2.5, 19);
    book.cubicTo(5.5, 18, 9.5, 18.3, 12, 20);
    book.cubicTo(14.5, 18.3, 18.5, 18, 21.5, 19);
    book.lineTo(21.5, 5.5);
    book.cubicTo(18.5, 4.5, 14.5, 4.8, 12, 6.5);
    // The outline is back at its start here; this last stroke runs down the middle as the fold
    // between the two pages.
    book.lineTo(12, 20);
    p.drawPath(book);
}

void drawReceiptLong(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    // The lower edge swings between y 21.5 and 20 to look torn, while the top is straight.
    p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(19, 2.5), QPointF(19, 21.5), QPointF(16.5, 20), QPointF(14, 21.5),
                             QPointF(12, 20), QPointF(10, 21.5), QPointF(7.5, 20), QPointF(5, 21.5)}));
    p.drawLine(QPointF(8.5, 7.5), QPointF(15.5, 7.5));
    p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
    p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 15.5));
}

void drawManageAccounts(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 3.5, 7, 7));
    QPainterPath body;
    body.moveTo(2.5, 20);
    body.cubicTo(2.5, 14, 11, 13, 13, 14.5);
    p.drawPath(body);
    p.drawEllipse(QRectF(15, 14, 5, 5));
    // Each turn draws two opposite teeth, so four turns of 45 degrees give eight. Saving and
    // restoring inside the loop makes every angle count from the same start, about the gear's
    // centre at (17.5, 16.5).
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(17.5, 16.5);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(-4, 0), QPointF(-3, 0));
        p.drawLine(QPointF(3, 0), QPointF(4, 0));
        p.restore();
    }
}

void drawPersonAdd(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    // The person sits 1 unit further right than in drawPerson, which frees the left side for the
    // plus.
    p.drawEllipse(QRectF(9, 4, 8, 8));
    p.drawPath(shoulders(5, 21, 14, 20));
    p.setPen(strokePen(color, 2));
    p.drawLine(QPointF(1.5, 10), QPointF(7.5, 10));
    p.drawLine(QPointF(4.5, 7), QPointF(4.5, 13));
}

void drawOpenInNew(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    // The frame is left open at the upper right, from (11, 4) to (20, 13), where the arrow passes
    // through to the corner.
    p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
    p.drawLine(QPointF(11, 13), QPointF(20, 4));
    p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
}

} // namespace

// The size is in logical pixels and the same for width and height; the stored image is larger on a
// dense screen.
QPixmap MaterialIcon::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At size 20 and a ratio of 1.5 this makes 30 by 30 real pixels. Setting the ratio on the
    // pixmap before the painter is opened lets all drawing go on in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it must be filled before drawing. Transparency is
    // also what the erased holes need to show the background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here one unit is a twenty-fourth of the icon: at size 18 the factor is 0.75, and pen
    // widths shrink with the shapes.
    painter.scale(size / 24.0, size / 24.0);
    // A new painter has a thin black pen, which would outline the filled shapes; the drawing
    // functions that stroke set a pen of their own.
    painter.setPen(Qt::NoPen);
    // There is no default branch, so a compiler that checks enum switches can point out a kind
    // without a case. At run time such a kind would give a fully transparent pixmap.
    switch (kind) {
    case Kind::error: drawError(painter, color); break;
    case Kind::wifiOff: drawWifiOff(painter, color); break;
    case Kind::person: drawPerson(painter, color); break;
    case Kind::cameraAlt: drawCamera(painter, color); break;
    case Kind::verifiedUser: drawVerifiedUser(painter, color); break;
    case Kind::phone: drawPhone(painter, color); break;
    case Kind::send: drawSend(painter, color); break;
    case Kind::photoLibrary: drawPhotoLibrary(painter, color); break;
    case Kind::menu: drawMenu(painter, color); break;
    case Kind::arrowBack: drawArrowBack(painter, color); break;
    case Kind::check: drawCheck(painter, color); break;
    case Kind::search: drawSearch(painter, color); break;
    case Kind::school: drawSchool(painter, color); break;
    case Kind::arrowForward: drawArrowForward(painter, color); break;
    case Kind::location: drawLocation(painter, color); break;
    case Kind::clear: drawClear(painter, color); break;
    case Kind::badge: drawBadge(painter, color); break;
    case Kind::personSearch: drawPersonSearch(painter, color); break;
    case Kind::label: drawLabel(painter, color); break;
    case Kind::formatQuote: drawFormatQuote(painter, color); break;
    case Kind::calendarToday: drawCalendarToday(painter, color); break;
    case Kind::arrowDropDown: drawArrowDropDown(painter, color); break;
    case Kind::map: drawMap(painter, color); break;
    case Kind::locationCity: drawLocationCity(painter, color); break;
    case Kind::dashboard: drawDashboard(painter, color); break;
    case Kind::image: drawImage(painter, color); break;
    case Kind::addAPhoto: drawAddAPhoto(painter, color); break;
    case Kind::accountTree: drawAccountTree(painter, color); break;
    case Kind::meetingRoom: drawMeetingRoom(painter, color); break;
    case Kind::add: drawAdd(painter, color); break;
    case Kind::sync: drawSync(painter, color); break;
    case Kind::moreVert: drawMoreVert(painter, color); break;
    case Kind::link: drawLink(painter, color); break;
    case Kind::barChart: drawBarChart(painter, color); break;
    case Kind::apartment: drawApartment(painter, color); break;
    case Kind::verified: drawVerified(painter, color); break;
    case Kind::hourglassEmpty: drawHourglassEmpty(painter, color); break;
    case Kind::warning: drawWarning(painter, color); break;
    case Kind::print: drawPrint(painter, color); break;
    case Kind::share: drawShare(painter, color); break;
    case Kind::receipt: drawReceipt(painter, color); break;
    case Kind::zoomIn: drawZoomIn(painter, color); break;
    case Kind::assessment: drawAssessment(painter, color); break;
    case Kind::book: drawBook(painter, color); break;
    case Kind::assignment: drawAssignment(painter, color); break;
    case Kind::info: drawInfo(painter, color); break;
    case Kind::edit: drawEdit(painter, color); break;
    case Kind::event: drawEvent(painter, color); break;
    case Kind::dateRange: drawDateRange(painter, color); break;
    case Kind::eventBusy: drawEventBusy(painter, color); break;
    case Kind::pdf: drawPdf(painter, color); break;
    case Kind::file: drawFile(painter, color); break;
    case Kind::uploadFile: drawUploadFile(painter, color); break;
    case Kind::brokenImage: drawBrokenImage(painter, color); break;
    case Kind::settings: drawSettings(painter, color); break;
    case Kind::schedule: drawSchedule(painter, color); break;
    case Kind::timelapse: drawTimelapse(painter, color); break;
    case Kind::attachFile: drawAttachFile(painter, color); break;
    case Kind::deleteOutline: drawDeleteOutline(painter, color); break;
    case Kind::deleteBin: drawDeleteBin(painter, color); break;
    case Kind::addPhotoAlternate: drawAddPhotoAlternate(painter, color); break;
    case Kind::family: drawFamily(painter, color); break;
    case Kind::classe: drawClasse(painter, color); break;
    case Kind::payments: drawPayments(painter, color); break;
    case Kind::psychology: drawPsychology(painter, color); break;
    case Kind::grade: drawGrade(painter, color); break;
    case Kind::checkCircle: drawCheckCircle(painter, color); break;
    case Kind::block: drawBlock(painter, color); break;
    case Kind::cancel: drawCancel(painter, color); break;
    case Kind::remove: drawRemove(painter, color); break;
    case Kind::tune: drawTune(painter, color); break;
    case Kind::filterOff: drawFilterOff(painter, color); break;
    case Kind::addBusiness: drawAddBusiness(painter, color); break;
    case Kind::cloudUpload: drawCloudUpload(painter, color); break;
    case Kind::cloudDone: drawCloudDone(painter, color); break;
    case Kind::cloudOff: drawCloudOff(painter, color); break;
    case Kind::download: drawDownload(painter, color); break;
    case Kind::publicBuilding: drawPublicBuilding(painter, color); break;
    case Kind::editNote: drawEditNote(painter, color); break;
    case Kind::addChart: drawAddChart(painter, color); break;
    case Kind::numbers: drawNumbers(painter, color); break;
    case Kind::home: drawHome(painter, color); break;
    case Kind::gpsFixed: drawGpsFixed(painter, color); break;
    // The four directions differ just in their points: for left and right the tip moves along x,
    // for the two expand kinds along y.
    case Kind::chevronLeft: drawChevron(painter, color, QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)); break;
    case Kind::chevronRight: drawChevron(painter, color, QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)); break;
    case Kind::expandMore: drawChevron(painter, color, QPointF(6.5, 9.5), QPointF(12, 15), QPointF(17.5, 9.5)); break;
    case Kind::expandLess: drawChevron(painter, color, QPointF(6.5, 14.5), QPointF(12, 9), QPointF(17.5, 14.5)); break;
    case Kind::people: drawPeople(painter, color); break;
    case Kind::queryStats: drawQueryStats(painter, color); break;
    case Kind::engineering: drawEngineering(painter, color); break;
    case Kind::note: drawNote(painter, color); break;
    case Kind::save: drawSave(painter, color); break;
    case Kind::message: drawMessage(painter, color); break;
    case Kind::classBook: drawClassBook(painter, color); break;
    case Kind::supervisor: drawSupervisor(painter, color); break;
    case Kind::mail: drawMail(painter, color); break;
    case Kind::subject: drawSubject(painter, color); break;
    case Kind::notes: drawNotes(painter, color); break;
    case Kind::discount: drawDiscount(painter, color); break;
    case Kind::pending: drawPending(painter, color); break;
    case Kind::addCircle: drawSignCircle(painter, color, true); break;
    case Kind::removeCircle: drawSignCircle(painter, color, false); break;
    case Kind::folderOpen: drawFolderOpen(painter, color); break;
    case Kind::upload: drawUpload(painter, color); break;
    case Kind::contentCopy: drawContentCopy(painter, color); break;
    case Kind::personOutline: drawPersonOutline(painter, color); break;
    case Kind::menuBook: drawMenuBook(painter, color); break;
    case Kind::receiptLong: drawReceiptLong(painter, color); break;
    case Kind::manageAccounts: drawManageAccounts(painter, color); break;
    case Kind::personAdd: drawPersonAdd(painter, color); break;
    case Kind::openInNew: drawOpenInNew(painter, color); break;
    }
    return pixmap;
}

QIcon MaterialIcon::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled look keeps the colour at alpha 97 of 255, about 38 percent, which replaces the
    // alpha the caller gave. Without this second pixmap Qt would derive a disabled one from the
    // normal one through the style.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
