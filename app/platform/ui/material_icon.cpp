#include "platform/ui/material_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

void drawError(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(11, 6.5, 2, 7.5));
    p.drawRect(QRectF(11, 15.5, 2, 2));
}

void drawWifiOff(QPainter& p, const QColor& color)
{
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2, 5, 20, 20), 40 * 16, 100 * 16);
    p.drawArc(QRectF(5.5, 9, 13, 13), 40 * 16, 100 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(10, 17, 4, 4));
    p.setPen(pen);
    p.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
}

void drawPerson(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(8, 4, 8, 8));
    QPainterPath body;
    body.moveTo(4, 20);
    body.cubicTo(4, 14, 20, 14, 20, 20);
    body.closeSubpath();
    p.drawPath(body);
}

void drawCamera(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 6, 20, 15), 2, 2);
    p.drawRect(QRectF(8, 4, 8, 3));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(8, 9.5, 8, 8));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawEllipse(QRectF(10, 11.5, 4, 4));
}

void drawVerifiedUser(QPainter& p, const QColor& color)
{
    QPainterPath shield;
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
    QPen pen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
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
    for (qreal y : {6.0, 11.0, 16.0})
        p.drawRect(QRectF(3, y, 18, 2));
}

void drawArrowBack(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(5, 12), QPointF(20, 12));
    QPainterPath head;
    head.moveTo(12, 5);
    head.lineTo(5, 12);
    head.lineTo(12, 19);
    p.drawPath(head);
}

} // namespace

QPixmap MaterialIcon::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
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
    }
    return pixmap;
}

QIcon MaterialIcon::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
