/*
 * Paints the record's pictograms in one colour on a transparent square. RecordIcon::pixmap
 * prepares a painter scaled to a 24-unit grid, without outline, and hands it to one draw function
 * per kind. Those functions lay down solid shapes first and then mostly switch to erasing, so
 * details such as text lines or check marks are holes that show the background. RecordIcon::icon
 * calls pixmap twice, for the normal and the disabled look.
 */
#include "pages/student/record_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

QPen strokePen(const QColor& color, qreal width = 2.2)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// In Clear mode whatever is drawn turns transparent, whatever the pen or brush colour. The mode
// stays on until it is set back, so a function that draws ink after a cut must restore SourceOver
// first.
void clear(QPainter& p)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
}

void drawCalendarFrame(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 4, 18, 17), 2, 2);
    p.drawRect(QRectF(6.5, 2, 2, 4));
    p.drawRect(QRectF(15.5, 2, 2, 4));
    clear(p);
    p.drawRect(QRectF(5, 9, 14, 10));
    // Back to ink for the caller: drawEventBusy draws its cross inside the window just cut, and in
    // Clear mode the cross would leave no trace.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawEventBusy(QPainter& p, const QColor& color)
{
    drawCalendarFrame(p, color);
    // Set only after the frame, whose rectangles rely on having no outline; with this pen they
    // would grow by 0.9 unit on each side.
    p.setPen(strokePen(color, 1.8));
    p.drawLine(QPointF(9.5, 11.5), QPointF(14.5, 16.5));
    p.drawLine(QPointF(14.5, 11.5), QPointF(9.5, 16.5));
}

void drawEdit(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath pencil;
    pencil.moveTo(3, 21);
    pencil.lineTo(3.5, 17);
    pencil.lineTo(15.5, 5);
    pencil.lineTo(19, 8.5);
    pencil.lineTo(7, 20.5);
    pencil.closeSubpath();
    p.drawPath(pencil);
    // The pencil's end is a separate piece. Its lower edge, (16.6, 3.9) to (20.1, 7.4), runs
    // parallel to the body's end, (15.5, 5) to (19, 8.5), which leaves a thin gap between them.
    p.drawPolygon(QPolygonF({QPointF(16.6, 3.9), QPointF(18.4, 2.1), QPointF(21.9, 5.6), QPointF(20.1, 7.4)}));
}

void drawInfo(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clear(p);
    p.drawRect(QRectF(11, 10.5, 2, 7));
    p.drawRect(QRectF(11, 6.5, 2, 2));
}

void drawReceipt(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath paper;
    paper.moveTo(4, 2);
    paper.lineTo(20, 2);
    paper.lineTo(20, 22);
    // Cuts the torn lower edge from right to left: x takes 20, 16, 12 and 8, each pass going up to
    // y 20 and back down to 22. The last tooth ends at (4, 22), from where closing the path draws
    // the left side.
    for (qreal x = 20; x > 4; x -= 4) {
        paper.lineTo(x - 2, 20);
        paper.lineTo(x - 4, 22);
    }
    paper.closeSubpath();
    p.drawPath(paper);
    clear(p);
    p.drawRect(QRectF(7, 6.5, 10, 1.8));
    p.drawRect(QRectF(7, 10.5, 10, 1.8));
    p.drawRect(QRectF(7, 14.5, 6, 1.8));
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
    clear(p);
    p.drawRect(QRectF(6, 6, 12, 1.8));
    p.drawRect(QRectF(6, 9.5, 12, 1.8));
    p.drawRect(QRectF(6, 13, 8, 1.8));
}

void drawClassBook(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(5, 2, 15, 20), 2, 2);
    clear(p);
    p.drawRect(QRectF(11, 3.5, 6, 8));
    // Ink returns over the same 6 by 8 box except for a notch reaching up to y 9.5, so only that
    // small triangle stays empty and reads as the end of a ribbon.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPolygon(QPolygonF({QPointF(11, 3.5), QPointF(17, 3.5), QPointF(17, 11.5), QPointF(14, 9.5),
                             QPointF(11, 11.5)}));
    // Erasing again, for the thin line that separates the spine from the cover.
    clear(p);
    p.drawRect(QRectF(6.5, 2, 1.2, 20));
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
    clear(p);
    p.drawRect(QRectF(6, 5, 10, 4.5));
    p.drawEllipse(QRectF(9, 12.5, 6, 6));
}

void drawSupervisor(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(4, 5, 7, 7));
    p.drawEllipse(QRectF(14, 6, 6, 6));
    QPainterPath left;
    left.moveTo(1, 20);
    left.cubicTo(1, 13.5, 14, 13.5, 14, 20);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    // The left figure's base ends at x 14 and this one starts at 15, and the inner edge stays
    // clear of the left shoulder, so the two do not merge into one shape.
    right.moveTo(15, 20);
    right.lineTo(23, 20);
    right.cubicTo(23, 15, 17, 14, 14.5, 15.5);
    right.cubicTo(15.2, 16.8, 15, 18.5, 15, 20);
    right.closeSubpath();
    p.drawPath(right);
}

void drawMail(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
    clear(p);
    // Black is arbitrary: in Clear mode only the width and the round ends of the stroke matter.
    p.setPen(strokePen(Qt::black, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4.5, 7.5), QPointF(12, 13), QPointF(19.5, 7.5)}));
}

void drawSubject(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(4, 5, 16, 2));
    p.drawRect(QRectF(4, 9, 16, 2));
    p.drawRect(QRectF(4, 13, 16, 2));
    p.drawRect(QRectF(4, 17, 10, 2));
}

void drawDiscount(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    QPainterPath tag;
    tag.moveTo(2, 4);
    tag.lineTo(11, 2);
    tag.lineTo(22, 13);
    tag.lineTo(13, 22);
    tag.lineTo(2, 11);
    tag.closeSubpath();
    p.drawPath(tag);
    clear(p);
    p.drawEllipse(QRectF(5, 5, 3, 3));
    p.setPen(strokePen(Qt::black, 1.6));
    p.drawLine(QPointF(10.5, 16.5), QPointF(16.5, 10.5));
    // The pen of the slash must go before the two dots, or its 1.6 width would enlarge each by 0.8
    // unit all round.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(10, 10, 2.4, 2.4));
    p.drawEllipse(QRectF(14.6, 14.6, 2.4, 2.4));
}

void drawPayments(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(1, 16, 18, 2));
    p.drawRect(QRectF(17, 8, 2, 10));
    p.drawRoundedRect(QRectF(4, 4, 19, 11), 1.5, 1.5);
    clear(p);
    p.drawEllipse(QRectF(11, 7, 5, 5));
    p.drawRect(QRectF(6, 6, 2, 2));
    p.drawRect(QRectF(19, 11, 2, 2));
}

void drawPrint(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(6, 2, 12, 5));
    p.drawRoundedRect(QRectF(2, 8, 20, 9), 2, 2);
    p.drawRect(QRectF(6, 14, 12, 8));
    clear(p);
    // Leaves a 2-unit rim inside the sheet drawn from (6, 14) to (18, 22).
    p.drawRect(QRectF(8, 16, 8, 4));
    p.drawEllipse(QRectF(17, 10, 2, 2));
}

void drawPending(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clear(p);
    p.drawEllipse(QRectF(6, 11, 2.5, 2.5));
    p.drawEllipse(QRectF(10.75, 11, 2.5, 2.5));
    p.drawEllipse(QRectF(15.5, 11, 2.5, 2.5));
}

void drawCheckCircle(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clear(p);
    p.setPen(strokePen(Qt::black, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 9)}));
}

void drawSignCircle(QPainter& p, const QColor& color, bool plus)
{
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clear(p);
    p.drawRect(QRectF(7, 11, 10, 2));
    // Both signs share the horizontal bar; a vertical one of the same size turns the minus into a
    // plus.
    if (plus)
        p.drawRect(QRectF(11, 7, 2, 10));
}

void drawNotes(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(3, 6, 18, 2));
    p.drawRect(QRectF(3, 11, 18, 2));
    p.drawRect(QRectF(3, 16, 12, 2));
}

void drawDeleteBin(QPainter& p, const QColor& color)
{
    p.setBrush(color);
    p.drawRect(QRectF(4, 4, 16, 2));
    p.drawRect(QRectF(9, 2.5, 6, 2));
    p.drawRoundedRect(QRectF(5.5, 7.5, 13, 14), 1.5, 1.5);
    clear(p);
    p.drawRect(QRectF(8.5, 10, 1.8, 9));
    p.drawRect(QRectF(13.7, 10, 1.8, 9));
}

void drawChevron(QPainter& p, const QColor& color, bool down)
{
    // A stroke alone makes this shape, so no brush is set.
    p.setPen(strokePen(color, 2.4));
    if (down)
        p.drawPolyline(QPolygonF({QPointF(6.5, 9.5), QPointF(12, 15), QPointF(17.5, 9.5)}));
    else
        p.drawPolyline(QPolygonF({QPointF(6.5, 14.5), QPointF(12, 9), QPointF(17.5, 14.5)}));
}

} // namespace

QPixmap RecordIcon::pixmap(Kind kind, const QColor& color, int size)
{
    // Without an application object there is no screen ratio to ask for, and one device pixel per
    // unit is used.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The bitmap is sized in device pixels while callers think in logical ones: size 24 at a ratio
    // of 1.5 gives 36 by 36 pixels. The ratio is set before the painter opens, so that painting
    // and layout both count in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined; this fill also gives it the alpha channel that the
    // erasing draw functions need.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 24-unit grid onto the asked size: at size 18 the factor is 0.75, so a 2-unit bar is
    // 1.5 wide.
    painter.scale(size / 24.0, size / 24.0);
    // The starting state the draw functions count on: filled shapes keep their exact bounds, and
    // those that stroke set their own pen.
    painter.setPen(Qt::NoPen);
    // There is no default branch: a new Kind needs its case here, otherwise its pixmap stays fully
    // transparent.
    switch (kind) {
    case Kind::eventBusy: drawEventBusy(painter, color); break;
    case Kind::edit: drawEdit(painter, color); break;
    case Kind::info: drawInfo(painter, color); break;
    case Kind::receipt: drawReceipt(painter, color); break;
    case Kind::message: drawMessage(painter, color); break;
    case Kind::classBook: drawClassBook(painter, color); break;
    case Kind::save: drawSave(painter, color); break;
    case Kind::supervisor: drawSupervisor(painter, color); break;
    case Kind::mail: drawMail(painter, color); break;
    case Kind::subject: drawSubject(painter, color); break;
    case Kind::discount: drawDiscount(painter, color); break;
    case Kind::payments: drawPayments(painter, color); break;
    case Kind::print: drawPrint(painter, color); break;
    case Kind::pending: drawPending(painter, color); break;
    case Kind::checkCircle: drawCheckCircle(painter, color); break;
    case Kind::addCircle: drawSignCircle(painter, color, true); break;
    case Kind::removeCircle: drawSignCircle(painter, color, false); break;
    case Kind::notes: drawNotes(painter, color); break;
    case Kind::deleteBin: drawDeleteBin(painter, color); break;
    case Kind::expandMore: drawChevron(painter, color, true); break;
    case Kind::expandLess: drawChevron(painter, color, false); break;
    }
    return pixmap;
}

QIcon RecordIcon::icon(Kind kind, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, color, size), QIcon::Normal);
    // Alpha 97 of 255 is about 38 % opacity and replaces the alpha the colour came with. Giving
    // the disabled pixmap explicitly keeps Qt from deriving a greyed one from the normal pixmap.
    icon.addPixmap(pixmap(kind, QColor(color.red(), color.green(), color.blue(), 97), size), QIcon::Disabled);
    return icon;
}
