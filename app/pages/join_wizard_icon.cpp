/*
 * Draws one-colour pictograms at a requested size from shapes laid out on a 24-unit grid. pixmap
 * prepares a transparent canvas, scales the painter to the grid, switches the pen off and calls
 * the draw function for the kind; outline shapes then set a pen of their own, filled ones a brush.
 * icon calls pixmap twice to give a button its normal and disabled looks.
 */
#include "pages/join_wizard_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// The width is in grid units and scales with the picture: 2.4 becomes 4.8 in an icon of size 48.
QPen strokePen(const QColor& color, qreal width = 2.4)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawCheck(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.6));
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
}

// No brush is set, so the circle stays a ring. Its centre is 9.5 and its radius 5.5, which puts
// the rim at about 13.4 on the diagonal, where the handle begins.
void drawSearch(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color));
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
    // The top edge of the base runs 1.3 to 1.5 units below the roof, leaving a transparent gap
    // that separates the two shapes.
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
    // Goes clockwise over the top from (5, 9) to (19, 9), the point where the next curve starts.
    pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
    pin.cubicTo(19, 12.5, 17, 16, 12, 22);
    p.drawPath(pin);
    // Clear mode erases to transparency, so the background shows through the hole. The mode stays
    // on the painter, so filled parts have to be drawn before it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(9.5, 6.5, 5, 5));
}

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
    body.cubicTo(1, 14, 11, 13, 12, 14.5);
    body.lineTo(12, 20);
    body.closeSubpath();
    p.drawPath(body);
    // Without this the lens would be filled with the body's brush instead of being a ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(color, 2));
    p.drawEllipse(QRectF(13, 12, 6, 6));
    p.drawLine(QPointF(18, 17), QPointF(22, 21));
}

} // namespace

QPixmap JoinWizardIcon::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The bitmap holds physical pixels, while drawing goes on in logical ones: size 24 at ratio 2
    // gives 48 by 48 pixels.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The divisor is a floating-point number on purpose: size 18 gives 0.75, where integer
    // division would give 0.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case Kind::check: drawCheck(painter, color); break;
    case Kind::search: drawSearch(painter, color); break;
    case Kind::school: drawSchool(painter, color); break;
    case Kind::arrowForward: drawArrowForward(painter, color); break;
    case Kind::location: drawLocation(painter, color); break;
    case Kind::clear: drawClear(painter, color); break;
    case Kind::badge: drawBadge(painter, color); break;
    case Kind::personSearch: drawPersonSearch(painter, color); break;
    }
    return pixmap;
}

QIcon JoinWizardIcon::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled look keeps the hue but replaces the colour's own alpha with 97 of 255, about 38
    // %.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
