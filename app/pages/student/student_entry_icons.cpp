/*
 * Paints small one-colour icons with QPainter on a 24 by 24 grid, so no image files are needed.
 * pixmap() prepares a transparent canvas scaled to the wanted size and hands it to one draw
 * function; icon() pairs a normal and a faded pixmap. The draw functions count on the state
 * pixmap() sets: grid coordinates, no pen and a transparent background. Each changes the painter
 * freely, because the painter serves a single drawing.
 */
#include "pages/student/student_entry_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Round caps and joins keep the ends and corners of the lines soft at small sizes.
QPen stroke(const QColor& color, qreal width = 2)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawInfo(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    // From here on shapes erase instead of paint: the bar and the dot of the "i" become holes
    // through which the background shows, whatever its colour.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(11, 10.5, 2, 7));
    p.drawRect(QRectF(11, 6.5, 2, 2));
}

void drawUploadFile(QPainter& p, const QColor& color)
{
    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(14, 2);
    // The slanted edge from (14, 2) to (20, 8) is the cut corner of the sheet. The path is left
    // open, as filling closes it by itself.
    sheet.lineTo(20, 8);
    sheet.lineTo(20, 22);
    sheet.lineTo(4, 22);
    sheet.lineTo(4, 4);
    sheet.quadTo(4, 2, 6, 2);
    p.setBrush(color);
    p.drawPath(sheet);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // In Clear mode the pen's colour has no effect; only its width and shape decide what is
    // erased. The arrow is thus cut out of the sheet.
    p.setPen(stroke(Qt::black, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 19), QPointF(12, 12));
    p.drawPolyline(QPolygonF({QPointF(9, 14.5), QPointF(12, 11.5), QPointF(15, 14.5)}));
}

void drawFolderOpen(QPainter& p, const QColor& color)
{
    p.setPen(stroke(color, 2));
    p.setBrush(Qt::NoBrush);
    // The back of the folder stops at (19, 11), on the top edge of the slanted front drawn next,
    // so the two outlines join.
    QPainterPath folder;
    folder.moveTo(3, 19);
    folder.lineTo(3, 6);
    folder.lineTo(9, 6);
    folder.lineTo(11, 8);
    folder.lineTo(19, 8);
    folder.lineTo(19, 11);
    p.drawPath(folder);
    p.drawPolygon(QPolygonF({QPointF(3, 19), QPointF(6, 11), QPointF(22, 11), QPointF(19, 19)}));
}

void drawUpload(QPainter& p, const QColor& color)
{
    p.setPen(stroke(color, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, 16), QPointF(12, 4));
    p.drawPolyline(QPolygonF({QPointF(7, 9), QPointF(12, 4), QPointF(17, 9)}));
    p.drawLine(QPointF(5, 20), QPointF(19, 20));
}

void drawContentCopy(QPainter& p, const QColor& color)
{
    p.setPen(stroke(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8, 7, 12, 14), 1.5, 1.5);
    p.drawPolyline(QPolygonF({QPointF(16, 3), QPointF(5, 3), QPointF(5, 17)}));
}

void drawSave(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath disk;
    disk.moveTo(3, 3);
    disk.lineTo(17, 3);
    disk.lineTo(21, 7);
    disk.lineTo(21, 21);
    disk.lineTo(3, 21);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(6, 5, 10, 4));
    // This overload takes a centre and two radii, so the hole spans 9 to 15 across and 12 to 18
    // down.
    p.drawEllipse(QPointF(12, 15), 3, 3);
}

void drawCheckCircle(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The tick is erased from the disc, so black is again only a placeholder colour.
    p.setPen(stroke(Qt::black, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
}

void drawClose(QPainter& p, const QColor& color)
{
    p.setPen(stroke(color, 2.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawPersonOutline(QPainter& p, const QColor& color)
{
    p.setPen(stroke(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 4, 8, 8));
    QPainterPath body;
    body.moveTo(4.5, 20);
    // The control points pull the shoulders up without being reached: the curve peaks at y = (20 +
    // 3 × 14.5 + 3 × 14.5 + 20) / 8 = 15.875, clear of the head, which ends at 12.
    body.cubicTo(4.5, 14.5, 19.5, 14.5, 19.5, 20);
    body.closeSubpath();
    p.drawPath(body);
}

} // namespace

QPixmap StudentEntryIcons::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Allocated in physical pixels: size 24 on a screen of ratio 2 gives 48 by 48. Setting the
    // ratio before the painter is created lets the drawing stay in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined. This clears it and provides the alpha channel that the
    // erased shapes need.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid to the size: at 18, one unit is 0.75 logical pixels, and line widths
    // shrink alike.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case Kind::info: drawInfo(painter, color); break;
    case Kind::uploadFile: drawUploadFile(painter, color); break;
    case Kind::folderOpen: drawFolderOpen(painter, color); break;
    case Kind::upload: drawUpload(painter, color); break;
    case Kind::contentCopy: drawContentCopy(painter, color); break;
    case Kind::save: drawSave(painter, color); break;
    case Kind::checkCircle: drawCheckCircle(painter, color); break;
    case Kind::close: drawClose(painter, color); break;
    case Kind::personOutline: drawPersonOutline(painter, color); break;
    }
    return pixmap;
}

QIcon StudentEntryIcons::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled look is the same colour at alpha 97 of 255, about 38 %, which replaces any
    // alpha the colour had. Supplying it keeps Qt from generating a disabled version of its own.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
