/*
 * Draws small one-colour pictograms in code, on a 24 by 24 unit grid, and wraps them as pixmaps or
 * icons. pixmap prepares a transparent canvas, scales the painter to the grid, turns the pen off
 * and passes it to one drawing function per kind. Those functions fill shapes with the colour,
 * then punch holes by erasing pixels, so the background shows through. Each picture gets a fresh
 * painter, so a function may leave its pen, brush or composition mode changed.
 */
#include "pages/statistics/statistiques_icones.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Round caps extend a line by half its width beyond both end points, so strokes must end that far
// inside the 24-unit grid to avoid being clipped.
QPen stroke(const QColor& color, qreal width = 2.2)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// After this call, drawing erases what it covers to full transparency, whatever the pen or brush
// colour. The mode stays on until the caller sets SourceOver again, which it must do before it
// adds more colour.
void clear(QPainter& p)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
}

void drawTune(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2));
    for (qreal y : {6.0, 12.0, 18.0})
        p.drawLine(QPointF(3, y), QPointF(21, y));
    // The pen goes off so that the knobs are plain fills. Each is 5 units high and centred on its
    // line: 3.5 + 2.5 = 6 for the first.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(14, 3.5, 3, 5));
    p.drawRect(QRectF(6, 9.5, 3, 5));
    p.drawRect(QRectF(11, 15.5, 3, 5));
}

void drawFilterOff(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(14, 12.5), QPointF(14, 20), QPointF(10, 18),
                             QPointF(10, 12.5)}));
    // A wide band is erased first and a thinner line drawn inside it. With widths 3.6 and 1.8, a
    // clear gap of 0.9 units stays on each side of the slash, which would otherwise merge with the
    // funnel.
    clear(p);
    p.setPen(stroke(Qt::black, 3.6));
    p.drawLine(QPointF(3, 3), QPointF(21, 21));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(c, 1.8));
    p.drawLine(QPointF(3, 3), QPointF(21, 21));
}

void drawAddBusiness(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRect(QRectF(2, 9, 13, 12));
    p.drawPolygon(QPolygonF({QPointF(2, 9), QPointF(8.5, 3), QPointF(15, 9)}));
    clear(p);
    // The door runs from y = 14 to 21, down to the foot of the wall (9 + 12 = 21), so it is open
    // at the bottom.
    p.drawRect(QRectF(6.5, 14, 4, 7));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(c, 2.2));
    p.drawLine(QPointF(19.5, 10), QPointF(19.5, 18));
    p.drawLine(QPointF(15.5, 14), QPointF(23, 14));
}

// The outline shared by the three cloud pictograms. It runs clockwise from the lower left to (19,
// 19), and closing the path adds the flat base back to (6.5, 19).
QPainterPath cloud()
{
    QPainterPath path;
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

void drawCloudUpload(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPath(cloud());
    clear(p);
    // The arrow is cut out of the cloud, not painted on it, so it takes the colour of whatever
    // lies behind the icon.
    p.drawPolygon(QPolygonF({QPointF(12, 8.5), QPointF(16, 12.5), QPointF(13.3, 12.5), QPointF(13.3, 16.5),
                             QPointF(10.7, 16.5), QPointF(10.7, 12.5), QPointF(8, 12.5)}));
}

void drawCloudDone(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPath(cloud());
    clear(p);
    // A polyline is drawn by the pen, so one must be set here. Black is arbitrary, as the erasing
    // mode ignores the colour.
    p.setPen(stroke(Qt::black, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8, 13), QPointF(11, 16), QPointF(16.5, 10.5)}));
}

void drawCloudOff(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPath(cloud());
    clear(p);
    // Same erased band as in drawFilterOff: widths 4 and 2 leave a gap of 1 unit on each side of
    // the slash.
    p.setPen(stroke(Qt::black, 4));
    p.drawLine(QPointF(2, 2.5), QPointF(21.5, 22));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(c, 2));
    p.drawLine(QPointF(2, 2.5), QPointF(21.5, 22));
}

void drawDownload(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(9.5, 3), QPointF(14.5, 3), QPointF(14.5, 10), QPointF(18.5, 10), QPointF(12, 16.5),
                             QPointF(5.5, 10), QPointF(9.5, 10)}));
    p.drawRect(QRectF(5, 18.5, 14, 2));
}

void drawPrint(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(2, 8, 20, 9), 2, 2);
    p.drawRect(QRectF(6, 3, 12, 4));
    clear(p);
    // The sheet's place is erased larger than the sheet drawn next: 12 units wide against 9, which
    // leaves a 1.5-unit gap at the left and right. The steps must keep this order, or the erasing
    // would remove the sheet.
    p.drawRect(QRectF(6, 13, 12, 8));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawRect(QRectF(7.5, 14.5, 9, 6));
    clear(p);
    p.drawEllipse(QRectF(17, 10, 2, 2));
}

void drawPublicBuilding(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(12, 2.5), QPointF(22, 8)}));
    for (qreal x : {4.0, 9.5, 15.0})
        p.drawRect(QRectF(x, 10, 3, 7));
    p.drawRect(QRectF(2, 18.5, 20, 2.5));
}

// Leaves an empty window inside the frame, with borders of 2 units at the sides and bottom and a
// header of 5. It puts the normal mode back and keeps the brush set, and drawDateRange relies on
// both.
void drawCalendarBase(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
    p.drawRect(QRectF(6.5, 2, 2, 4));
    p.drawRect(QRectF(15.5, 2, 2, 4));
    clear(p);
    p.drawRect(QRectF(5, 9, 14, 10));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawDateRange(QPainter& p, const QColor& c)
{
    drawCalendarBase(p, c);
    // Three squares of 3 units with 1-unit gaps span 6.5 to 17.5, centred in the window, which
    // spans 5 to 19.
    for (qreal x : {6.5, 10.5, 14.5})
        p.drawRect(QRectF(x, 11, 3, 3));
}

void drawEdit(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(3, 17.5), QPointF(14.5, 6), QPointF(18, 9.5), QPointF(6.5, 21), QPointF(3, 21)}));
    // The pencil's end is a separate polygon, and the strip left between the two shapes marks it
    // off from the body.
    p.drawPolygon(QPolygonF({QPointF(15.8, 4.7), QPointF(17.5, 3), QPointF(21, 6.5), QPointF(19.3, 8.2)}));
}

void drawEditNote(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRect(QRectF(3, 5, 12, 2));
    p.drawRect(QRectF(3, 9, 12, 2));
    // The last line stops at x = 10 to leave room for the pencil, which starts at 12.
    p.drawRect(QRectF(3, 13, 7, 2));
    p.drawPolygon(QPolygonF({QPointF(12, 19), QPointF(18.5, 12.5), QPointF(21, 15), QPointF(14.5, 21.5),
                             QPointF(12, 21.5)}));
}

void drawAddChart(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    // The bars share the base line y = 21: 12 + 9, 8 + 13 and 14 + 7.
    p.drawRect(QRectF(4, 12, 3, 9));
    p.drawRect(QRectF(9, 8, 3, 13));
    p.drawRect(QRectF(14, 14, 3, 7));
    p.setPen(stroke(c, 2));
    p.drawLine(QPointF(19.5, 2.5), QPointF(19.5, 9.5));
    p.drawLine(QPointF(16, 6), QPointF(23, 6));
}

void drawDeleteOutline(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRect(QRectF(4, 4.5, 16, 2));
    p.drawRect(QRectF(9, 2.5, 6, 2));
    p.drawRoundedRect(QRectF(6, 8, 12, 13.5), 1.5, 1.5);
    clear(p);
    // Erasing the inside leaves walls 2 units thick. The two bars are drawn afterwards, in normal
    // mode, or they would be erased with it.
    p.drawRect(QRectF(8, 10, 8, 9.5));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawRect(QRectF(10.2, 11, 1.4, 7));
    p.drawRect(QRectF(12.4, 11, 1.4, 7));
}

void drawNumbers(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2));
    p.drawLine(QPointF(9, 3), QPointF(7, 21));
    p.drawLine(QPointF(17, 3), QPointF(15, 21));
    p.drawLine(QPointF(4, 8.5), QPointF(20.5, 8.5));
    p.drawLine(QPointF(3.5, 15.5), QPointF(20, 15.5));
}

void drawHome(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    // The doorway is a notch in the outline itself, from x = 10 to 14, so nothing has to be
    // erased.
    p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(22, 12), QPointF(19, 12), QPointF(19, 21), QPointF(14, 21),
                             QPointF(14, 15), QPointF(10, 15), QPointF(10, 21), QPointF(5, 21), QPointF(5, 12),
                             QPointF(2, 12)}));
}

void drawGpsFixed(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 14, 14));
    // One entry has to name std::pair so that the type of the list can be deduced; the bare braces
    // follow it. Each tick stops at the ring.
    for (const auto& [a, b] : {std::pair{QPointF(12, 1.5), QPointF(12, 5)}, {QPointF(12, 19), QPointF(12, 22.5)},
                               {QPointF(1.5, 12), QPointF(5, 12)}, {QPointF(19, 12), QPointF(22.5, 12)}})
        p.drawLine(a, b);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(9, 9, 6, 6));
}

void drawChevron(QPainter& p, const QColor& c, bool left)
{
    p.setPen(stroke(c, 2.4));
    // The two shapes mirror each other about x = 12: 15 and 8 become 9 and 16.
    if (left)
        p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
    else
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
}

void drawPeople(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawEllipse(QRectF(5, 4, 6, 6));
    p.drawEllipse(QRectF(14, 5, 5, 5));
    QPainterPath left;
    left.moveTo(1, 19);
    left.cubicTo(1, 13, 15, 13, 15, 19);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(14, 13.3);
    // This outline returns to its start by a curve that bends away from the front figure, so the
    // two bodies stay apart at the base.
    right.cubicTo(19, 12.5, 23, 14.5, 23, 19);
    right.lineTo(16.5, 19);
    right.cubicTo(16.5, 16.5, 15.5, 14.5, 14, 13.3);
    p.drawPath(right);
}

void drawQueryStats(QPainter& p, const QColor& c)
{
    p.setPen(stroke(c, 2));
    // Without a brush the circle stays hollow and the curve shows through it.
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(2, 17), QPointF(7, 11), QPointF(11, 14), QPointF(17, 6), QPointF(22, 10)}));
    p.drawEllipse(QRectF(11, 11, 7, 7));
    p.drawLine(QPointF(17, 17), QPointF(21, 21));
}

void drawSettings(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.save();
    // The origin moves to the centre so that each 45-degree turn places the next of eight teeth, 8
    // x 45 = 360. restore then brings back grid coordinates for the circles. The teeth reach
    // inward to radius 5.5 and the disc has radius 7, so they join without a seam.
    p.translate(12, 12);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.8, -10.5, 3.6, 5));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QRectF(5, 5, 14, 14));
    clear(p);
    p.drawEllipse(QRectF(9, 9, 6, 6));
}

void drawEngineering(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    // Qt counts these angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // 180 * 16 gives the upper half of the ellipse.
    p.drawChord(QRectF(6, 3, 12, 10), 0, 180 * 16);
    p.drawRect(QRectF(5, 7.5, 14, 1.8));
    p.drawEllipse(QRectF(8.5, 8, 7, 6.5));
    QPainterPath body;
    body.moveTo(3, 21.5);
    body.cubicTo(3, 15.5, 21, 15.5, 21, 21.5);
    body.closeSubpath();
    p.drawPath(body);
}

void drawNote(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(3, 4), QPointF(21, 4), QPointF(21, 14), QPointF(14, 21), QPointF(3, 21)}));
    clear(p);
    p.drawRect(QRectF(6, 8, 12, 1.8));
    p.drawRect(QRectF(6, 12, 8, 1.8));
    // The triangle bites into the slanted corner, which makes it look folded.
    p.drawPolygon(QPolygonF({QPointF(15.5, 21), QPointF(15.5, 15.5), QPointF(21, 15.5)}));
}

void drawSave(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(3, 3), QPointF(17, 3), QPointF(21, 7), QPointF(21, 21), QPointF(3, 21)}));
    clear(p);
    p.drawRect(QRectF(6, 5.5, 9, 4.5));
    p.drawEllipse(QRectF(9, 12.5, 6, 6));
}

} // namespace

// size is in logical pixels. With size 24 on a screen of ratio 2 the pixmap holds 48 by 48 device
// pixels, while the painter still works in 24 logical ones. Without an application object the
// ratio falls back to 1.
QPixmap StatistiquesIcones::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content. The transparent fill clears it and also gives it the
    // alpha channel that erasing depends on.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 18 the factor is 0.75, so a stroke of 2 units comes out 1.5 logical pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
    // There is no default branch: a Kind added without a case here would give a blank pixmap.
    switch (kind) {
    case Kind::tune: drawTune(painter, color); break;
    case Kind::filterOff: drawFilterOff(painter, color); break;
    case Kind::addBusiness: drawAddBusiness(painter, color); break;
    case Kind::cloudUpload: drawCloudUpload(painter, color); break;
    case Kind::download: drawDownload(painter, color); break;
    case Kind::print: drawPrint(painter, color); break;
    case Kind::publicBuilding: drawPublicBuilding(painter, color); break;
    case Kind::dateRange: drawDateRange(painter, color); break;
    case Kind::edit: drawEdit(painter, color); break;
    case Kind::editNote: drawEditNote(painter, color); break;
    case Kind::addChart: drawAddChart(painter, color); break;
    case Kind::deleteOutline: drawDeleteOutline(painter, color); break;
    case Kind::numbers: drawNumbers(painter, color); break;
    case Kind::home: drawHome(painter, color); break;
    case Kind::gpsFixed: drawGpsFixed(painter, color); break;
    case Kind::cloudDone: drawCloudDone(painter, color); break;
    case Kind::cloudOff: drawCloudOff(painter, color); break;
    case Kind::chevronLeft: drawChevron(painter, color, true); break;
    case Kind::chevronRight: drawChevron(painter, color, false); break;
    case Kind::people: drawPeople(painter, color); break;
    case Kind::queryStats: drawQueryStats(painter, color); break;
    case Kind::settings: drawSettings(painter, color); break;
    case Kind::engineering: drawEngineering(painter, color); break;
    case Kind::note: drawNote(painter, color); break;
    case Kind::save: drawSave(painter, color); break;
    }
    return pixmap;
}

QIcon StatistiquesIcones::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled look is the same drawing at alpha 97 of 255, about 38 %, which replaces any
    // alpha the colour had. Without this pixmap Qt would derive a disabled look of its own.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
