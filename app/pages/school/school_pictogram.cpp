/*
 * Draws small pictograms from vector shapes in a given size and colour, and wraps them as icons.
 * icon() asks pixmap() for a normal and a disabled image; pixmap() prepares a transparent canvas,
 * scales it to a 24 by 24 grid and hands the painter to one draw function. The painter arrives
 * with no pen, so the outline functions set one first, while the filled shapes set just a brush
 * and count on the missing pen to keep their edges exact.
 */
#include "pages/school/school_pictogram.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

QPen outlinePen(const QColor& color, qreal width = 1.8)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawPeople(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 6, 6));
    p.drawEllipse(QRectF(14, 6, 5, 5));
    QPainterPath left;
    left.moveTo(2.5, 19);
    left.cubicTo(2.5, 13.5, 13.5, 13.5, 13.5, 19);
    left.closeSubpath();
    p.drawPath(left);
    // Left open, so no stroke closes the side next to the first figure.
    QPainterPath right;
    right.moveTo(15.5, 14);
    right.cubicTo(19, 13.5, 21.5, 15.5, 21.5, 19);
    right.lineTo(16, 19);
    p.drawPath(right);
}

void drawMenuBook(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    QPainterPath book;
    book.moveTo(12, 6.5);
    book.cubicTo(9.5, 4.8, 5.5, 4.5, 2.5, 5.5);
    book.lineTo(2.5, 19);
    book.cubicTo(5.5, 18, 9.5, 18.3, 12, 20);
    book.cubicTo(14.5, 18.3, 18.5, 18, 21.5, 19);
    book.lineTo(21.5, 5.5);
    book.cubicTo(18.5, 4.5, 14.5, 4.8, 12, 6.5);
    // The outline is back at the top of the spine here, so this last segment adds the spine within
    // the same stroke.
    book.lineTo(12, 20);
    p.drawPath(book);
}

void drawReceiptLong(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    QPainterPath paper;
    paper.moveTo(5, 2.5);
    paper.lineTo(19, 2.5);
    paper.lineTo(19, 21.5);
    paper.lineTo(16.5, 20);
    paper.lineTo(14, 21.5);
    paper.lineTo(12, 20);
    paper.lineTo(10, 21.5);
    paper.lineTo(7.5, 20);
    paper.lineTo(5, 21.5);
    paper.closeSubpath();
    p.drawPath(paper);
    p.drawLine(QPointF(8.5, 7.5), QPointF(15.5, 7.5));
    p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
    p.drawLine(QPointF(8.5, 15.5), QPointF(12.5, 15.5));
}

void drawManageAccounts(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 3.5, 7, 7));
    QPainterPath body;
    body.moveTo(2.5, 20);
    body.cubicTo(2.5, 14, 11, 13, 13, 14.5);
    p.drawPath(body);
    p.drawEllipse(QRectF(15, 14, 5, 5));
    // Each pass draws two opposite teeth, so four turns of 45 degrees give eight. The teeth start
    // 3 units from the centre, within the ring's stroke, which reaches 2.5 + 0.9 = 3.4. Save and
    // restore keep the turns from adding up.
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(17.5, 16.5);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(-4, 0), QPointF(-3, 0));
        p.drawLine(QPointF(3, 0), QPointF(4, 0));
        p.restore();
    }
}

void drawUploadFile(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    QPainterPath page;
    page.moveTo(14, 2.5);
    page.lineTo(5, 2.5);
    page.lineTo(5, 21.5);
    page.lineTo(19, 21.5);
    page.lineTo(19, 7.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(12, 18), QPointF(12, 11));
    p.drawLine(QPointF(9, 14), QPointF(12, 11));
    p.drawLine(QPointF(15, 14), QPointF(12, 11));
}

void drawPersonAdd(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(9, 4, 8, 8));
    QPainterPath body;
    body.moveTo(5, 20);
    body.cubicTo(5, 14, 21, 14, 21, 20);
    body.closeSubpath();
    p.drawPath(body);
    // Set after the fills: an earlier pen would also stroke the head and body and make them
    // fatter.
    p.setPen(outlinePen(color, 2));
    p.drawLine(QPointF(1.5, 10), QPointF(7.5, 10));
    p.drawLine(QPointF(4.5, 7), QPointF(4.5, 13));
}

void drawOpenInNew(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    // Stops at (11, 4) and (20, 13) to leave the top right corner free for the arrow.
    QPainterPath box;
    box.moveTo(11, 4);
    box.lineTo(4, 4);
    box.lineTo(4, 20);
    box.lineTo(20, 20);
    box.lineTo(20, 13);
    p.drawPath(box);
    p.drawLine(QPointF(11, 13), QPointF(20, 4));
    p.drawLine(QPointF(14, 4), QPointF(20, 4));
    p.drawLine(QPointF(20, 4), QPointF(20, 10));
}

void drawAssignment(QPainter& p, const QColor& color)
{
    p.setPen(outlinePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 16, 17.5), 2, 2);
    p.drawRoundedRect(QRectF(9, 2, 6, 4), 1, 1);
    p.drawLine(QPointF(8, 11), QPointF(16, 11));
    p.drawLine(QPointF(8, 15), QPointF(16, 15));
}

void drawEdit(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath pen;
    pen.moveTo(3, 17.25);
    pen.lineTo(14.06, 6.19);
    pen.lineTo(17.81, 9.94);
    pen.lineTo(6.75, 21);
    pen.lineTo(3, 21);
    pen.closeSubpath();
    p.drawPath(pen);
    QPainterPath tip;
    tip.moveTo(15.2, 5.05);
    tip.lineTo(17.04, 3.2);
    tip.lineTo(20.8, 6.96);
    tip.lineTo(18.95, 8.8);
    tip.closeSubpath();
    p.drawPath(tip);
}

void drawReceipt(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath paper;
    paper.moveTo(4, 2);
    paper.lineTo(6, 4);
    paper.lineTo(8, 2);
    paper.lineTo(10, 4);
    paper.lineTo(12, 2);
    paper.lineTo(14, 4);
    paper.lineTo(16, 2);
    paper.lineTo(18, 4);
    paper.lineTo(20, 2);
    paper.lineTo(20, 22);
    paper.lineTo(18, 20);
    paper.lineTo(16, 22);
    paper.lineTo(14, 20);
    paper.lineTo(12, 22);
    paper.lineTo(10, 20);
    paper.lineTo(8, 22);
    paper.lineTo(6, 20);
    paper.lineTo(4, 22);
    paper.closeSubpath();
    p.drawPath(paper);
    // Clear erases whatever the brush colour, so the bars become transparent and show the
    // background through the paper. The mode stays set on the painter: a shape added after this
    // would erase too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRect(QRectF(7, 8, 10, 1.8));
    p.drawRect(QRectF(7, 11.2, 10, 1.8));
    p.drawRect(QRectF(7, 14.4, 6, 1.8));
}

} // namespace

QPixmap SchoolPictogram::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The canvas is counted in device pixels: size 20 at ratio 1.5 gives 30 x 30. The ratio is set
    // before the painter opens, so that drawing stays in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content, which would show around the shapes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(Qt::NoPen);
    // There is no default: a kind without a case here gives a blank, transparent pixmap.
    switch (kind) {
    case Kind::people: drawPeople(painter, color); break;
    case Kind::menuBook: drawMenuBook(painter, color); break;
    case Kind::receiptLong: drawReceiptLong(painter, color); break;
    case Kind::manageAccounts: drawManageAccounts(painter, color); break;
    case Kind::uploadFile: drawUploadFile(painter, color); break;
    case Kind::personAdd: drawPersonAdd(painter, color); break;
    case Kind::openInNew: drawOpenInNew(painter, color); break;
    case Kind::assignment: drawAssignment(painter, color); break;
    case Kind::edit: drawEdit(painter, color); break;
    case Kind::receipt: drawReceipt(painter, color); break;
    }
    return pixmap;
}

QIcon SchoolPictogram::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // Keeps the red, green and blue but replaces the alpha with 97 of 255, about 38%. Without this
    // pixmap, QIcon would derive a disabled look from the normal one through the style.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
