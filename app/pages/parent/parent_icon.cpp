/*
 * Draws the parent view's pictograms as pixmaps of any size and colour. pixmap() first hands four
 * kinds to MaterialIcon; for the others it prepares a transparent pixmap and a painter scaled to
 * 24 units, then calls one draw function. Those functions rely on that state: no pen, antialiasing
 * on, coordinates from 0 to 24. Outlined shapes set their own pen, filled ones only a brush, and
 * cut-outs erase pixels, so the background shows through them. icon() combines two such pixmaps
 * for the normal and disabled states.
 */
#include "pages/parent/parent_icon.h"

#include "platform/ui/material_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPen strokePen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Makes the following strokes erase what lies under them. Clear mode ignores the hue, so black
// serves only as an opaque pen. The mode stays set on the painter, so call this after the filled
// shape is drawn.
void clearPen(QPainter& p, qreal width)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(strokePen(Qt::black, width));
    p.setBrush(Qt::NoBrush);
}

// Two tall figures with a smaller one between them. The shapes have no outline because the painter
// arrives without a pen.
void drawFamily(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(3.5, 2.5, 5, 5));
    p.drawEllipse(QRectF(15.5, 2.5, 5, 5));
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
    p.setPen(strokePen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5, 5, 17, 11));
    p.drawEllipse(QPointF(13.5, 10.5), 2.5, 2.5);
    // An open line down the left and along the bottom, offset from the rectangle, reads as a
    // second sheet behind it.
    p.drawPolyline(QPolygonF({QPointF(2, 8), QPointF(2, 19), QPointF(18, 19)}));
}

void drawEventBusy(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 5, 17, 16), 2, 2);
    p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 6));
    p.drawLine(QPointF(16, 2.5), QPointF(16, 6));
    p.drawLine(QPointF(9, 12.5), QPointF(15, 18));
    p.drawLine(QPointF(15, 12.5), QPointF(9, 18));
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
    head.lineTo(21.5, 13);
    head.lineTo(19.5, 13.5);
    head.lineTo(19.5, 17);
    head.lineTo(16, 17);
    head.lineTo(16, 22);
    head.closeSubpath();
    p.setBrush(color);
    p.drawPath(head);
    // The pen is still off, so the ellipse erases by its fill alone and leaves a round hole in the
    // head.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(12, 9), 3, 3);
}

void drawRemoveCircle(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
}

void drawGrade(QPainter& p, const QColor& color)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? 10 : 4.2;
        star << QPointF(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
    }
    p.setBrush(color);
    p.drawPolygon(star);
}

void drawCheckCircle(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    clearPen(p, 2.2);
    p.drawPolyline(QPolygonF({QPointF(7.5, 12.3), QPointF(10.5, 15.3), QPointF(16.5, 9.2)}));
}

void drawBlock(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // The ends lie 6.4 units from the centre on both axes, about 9.05 along the diagonal, so the
    // bar meets the ring of radius 9.
    p.drawLine(QPointF(5.6, 18.4), QPointF(18.4, 5.6));
}

void drawCancel(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    clearPen(p, 2.2);
    p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
    p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
}

void drawInfo(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    // Erases the stem and the dot out of the disc; the brush set above still fills the rectangles,
    // and Clear mode turns that fill into holes.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(11, 10.5, 2, 7));
    p.drawRect(QRectF(11, 6.5, 2, 2));
}

void drawRemove(QPainter& p, const QColor& color)
{
    p.setPen(strokePen(color, 2.4));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

} // namespace

QPixmap ParentIcon::pixmap(Kind kind, const QColor& color, int size)
{
    // These kinds return here, so the second switch handles only the kinds drawn in this class.
    switch (kind) {
    case Kind::hourglass: return MaterialIcon::pixmap(MaterialIcon::Kind::hourglassEmpty, color, size);
    case Kind::warning: return MaterialIcon::pixmap(MaterialIcon::Kind::warning, color, size);
    case Kind::error: return MaterialIcon::pixmap(MaterialIcon::Kind::error, color, size);
    case Kind::send: return MaterialIcon::pixmap(MaterialIcon::Kind::send, color, size);
    default: break;
    }
    // The pixmap holds size times ratio pixels but is painted in logical units: size 20 at ratio 2
    // gives 40 pixels, and the scale of 20 / 24 maps the 24-unit grid onto 20 logical units.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
    switch (kind) {
    case Kind::family: drawFamily(painter, color); break;
    case Kind::classe: drawClasse(painter, color); break;
    case Kind::payments: drawPayments(painter, color); break;
    case Kind::eventBusy: drawEventBusy(painter, color); break;
    case Kind::psychology: drawPsychology(painter, color); break;
    case Kind::removeCircle: drawRemoveCircle(painter, color); break;
    case Kind::grade: drawGrade(painter, color); break;
    case Kind::checkCircle: drawCheckCircle(painter, color); break;
    case Kind::block: drawBlock(painter, color); break;
    case Kind::cancel: drawCancel(painter, color); break;
    case Kind::info: drawInfo(painter, color); break;
    case Kind::remove: drawRemove(painter, color); break;
    default: break;
    }
    return pixmap;
}

QIcon ParentIcon::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // The disabled state keeps the hue and replaces the alpha with 97 of 255, about 38 %, whatever
    // alpha the colour had.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
