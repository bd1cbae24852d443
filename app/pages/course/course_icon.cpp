/*
 * Draws the pictograms in code, in one given colour, on a transparent pixmap. The painter is
 * scaled once so that each drawing function works in a 24 by 24 grid whatever the requested size,
 * and a switch picks the function for the kind. Details inside filled shapes are not painted in a
 * second colour but erased to transparency, so the icon suits any background. Filled shapes rely
 * on the pen being off at the start; stroked ones set their own.
 */
#include "pages/course/course_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QPen strokeOf(const QColor& color, qreal width = 2.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Punches a transparent hole in what is already drawn. The black brush only provides coverage,
// since Clear mode ignores its colour, and the save and restore pair gives the caller back its
// mode, pen and brush.
void clearRect(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(rect);
    p.restore();
}

void drawBook(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(5, 2, 14, 20), 1.5, 1.5);
    // The hole spans 8 to 16 by 5 to 10 and the plate drawn next 9 to 15 by 6 to 9, which leaves a
    // clear outline one unit wide around it.
    clearRect(p, QRectF(8, 5, 8, 5));
    p.setBrush(c);
    p.drawRect(QRectF(9, 6, 6, 3));
}

void drawAssignment(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
    clearRect(p, QRectF(7, 10, 10, 1.8));
    clearRect(p, QRectF(7, 13.5, 10, 1.8));
    clearRect(p, QRectF(7, 17, 7, 1.8));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(9, 2, 6, 4), 1, 1);
}

void drawInfo(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    clearRect(p, QRectF(11, 10.5, 2, 7));
    clearRect(p, QRectF(11, 6.5, 2, 2));
}

void drawEdit(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    QPainterPath pencil;
    pencil.moveTo(3, 21);
    pencil.lineTo(3.5, 17);
    pencil.lineTo(15, 5.5);
    pencil.lineTo(18.5, 9);
    pencil.lineTo(7, 20.5);
    pencil.closeSubpath();
    p.drawPath(pencil);
    // The end piece is a separate shape whose lower edge runs parallel to the body's upper edge,
    // leaving a slanted gap between them.
    QPainterPath tip;
    tip.moveTo(16.2, 4.3);
    tip.lineTo(17.8, 2.7);
    tip.lineTo(21.3, 6.2);
    tip.lineTo(19.7, 7.8);
    tip.closeSubpath();
    p.drawPath(tip);
}

void drawCalendarBody(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3, 4, 18, 18), 2, 2);
    // Clearing 5 to 19 by 9 to 20 leaves a border of 2 units at the sides and bottom and a solid
    // header 5 units high. The two rings are drawn after it and stick out 2 units above the body.
    clearRect(p, QRectF(5, 9, 14, 11));
    p.setBrush(c);
    p.drawRect(QRectF(6.5, 2, 2, 4));
    p.drawRect(QRectF(15.5, 2, 2, 4));
}

// Adds the day square with the brush that drawCalendarBody leaves set to the colour; changing the
// brush there changes this square too.
void drawEvent(QPainter& p, const QColor& c)
{
    drawCalendarBody(p, c);
    p.drawRect(QRectF(12, 13, 5, 5));
}

void drawPdf(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    QPainterPath sheet;
    sheet.moveTo(5, 2);
    sheet.lineTo(14, 2);
    sheet.lineTo(19, 7);
    sheet.lineTo(19, 22);
    sheet.lineTo(5, 22);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.save();
    // The letters are cut out of the sheet. Text is drawn with the pen, which is off by default
    // here, so one must be set, and the font's 6 pixels are grid units that scale with the icon.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QFont font = QGuiApplication::font();
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, QStringLiteral("PDF"));
    p.restore();
}

// Two outlined pieces whose facing zigzag edges stay 4 to 5 units apart, so the tear remains
// visible despite the 2-unit stroke.
void drawBrokenImage(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame;
    frame.moveTo(4, 12);
    frame.lineTo(4, 4);
    frame.lineTo(20, 4);
    frame.lineTo(20, 11);
    frame.lineTo(16, 14);
    frame.lineTo(12, 10);
    frame.lineTo(8, 14);
    frame.closeSubpath();
    p.drawPath(frame);
    QPainterPath bottom;
    bottom.moveTo(4, 16);
    bottom.lineTo(8, 19);
    bottom.lineTo(12, 15);
    bottom.lineTo(16, 18);
    bottom.lineTo(20, 15);
    bottom.lineTo(20, 20);
    bottom.lineTo(4, 20);
    bottom.closeSubpath();
    p.drawPath(bottom);
}

void drawSettings(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        // Each tooth is turned from the untouched grid, as the restore undoes both the move to the
        // centre and the rotation. Teeth reach from radius 5.5 to 10.5, and the disc of radius 7.5
        // drawn afterwards hides their inner ends.
        p.save();
        p.translate(12, 12);
        p.rotate(tooth * 45);
        p.drawRoundedRect(QRectF(-2, -10.5, 4, 5), 1, 1);
        p.restore();
    }
    p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QRectF(9, 9, 6, 6));
    p.restore();
}

void drawSchedule(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.drawLine(QPointF(12, 7), QPointF(12, 12));
    p.drawLine(QPointF(12, 12), QPointF(15.5, 14.5));
}

void drawTimelapse(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock: the slice
    // starts at the top, 90 degrees, and a negative span of 120 takes it clockwise to four
    // o'clock.
    p.drawPie(QRectF(7, 7, 10, 10), 90 * 16, -120 * 16);
}

// One continuous line: down the right side, round the large bottom bend, up the left, over the
// top, then down and round the small inner bend. Each arc starts where the line before it ends, or
// a short joining segment fills the difference.
void drawAttach(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath clip;
    clip.moveTo(16.5, 6);
    clip.lineTo(16.5, 17);
    clip.arcTo(QRectF(7.5, 12.5, 9, 9), 0, -180);
    clip.lineTo(7.5, 5.5);
    clip.arcTo(QRectF(7.5, 2, 6, 6), 180, -180);
    clip.lineTo(13.5, 16);
    clip.arcTo(QRectF(10.5, 14.5, 3, 3), 0, -180);
    clip.lineTo(10.5, 7);
    p.drawPath(clip);
}

void drawClose(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c, 2.2));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void drawDelete(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.5, 8, 11, 13), 1.5, 1.5);
    p.drawLine(QPointF(4.5, 5.5), QPointF(19.5, 5.5));
    p.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
    p.drawLine(QPointF(10, 11), QPointF(10, 18));
    p.drawLine(QPointF(14, 11), QPointF(14, 18));
}

void drawFile(QPainter& p, const QColor& c)
{
    p.setBrush(c);
    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(14, 2);
    sheet.lineTo(20, 8);
    sheet.lineTo(20, 22);
    sheet.lineTo(6, 22);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The cleared triangle's long side runs parallel to the sheet's cut corner, so a thin strip
    // remains between them as the folded edge.
    QPainterPath fold;
    fold.moveTo(13, 3);
    fold.lineTo(13, 9);
    fold.lineTo(19, 9);
    fold.closeSubpath();
    p.drawPath(fold);
    p.restore();
}

void drawAddPhoto(QPainter& p, const QColor& c)
{
    p.setPen(strokeOf(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 6, 15, 15), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath hills;
    hills.moveTo(5, 19);
    hills.lineTo(9, 13);
    hills.lineTo(12, 17);
    hills.lineTo(14, 15);
    hills.lineTo(16, 19);
    hills.closeSubpath();
    p.drawPath(hills);
    p.setPen(strokeOf(c, 2));
    p.drawLine(QPointF(19.5, 2), QPointF(19.5, 8));
    p.drawLine(QPointF(16.5, 5), QPointF(22.5, 5));
}

void draw(QPainter& p, CourseIcon::Kind kind, const QColor& c)
{
    // Without this the painter's default pen would outline every filled shape in black.
    p.setPen(Qt::NoPen);
    switch (kind) {
    case CourseIcon::Kind::book: drawBook(p, c); break;
    case CourseIcon::Kind::assignment: drawAssignment(p, c); break;
    case CourseIcon::Kind::info: drawInfo(p, c); break;
    case CourseIcon::Kind::edit: drawEdit(p, c); break;
    case CourseIcon::Kind::event: drawEvent(p, c); break;
    case CourseIcon::Kind::pdf: drawPdf(p, c); break;
    case CourseIcon::Kind::brokenImage: drawBrokenImage(p, c); break;
    case CourseIcon::Kind::settings: drawSettings(p, c); break;
    case CourseIcon::Kind::schedule: drawSchedule(p, c); break;
    case CourseIcon::Kind::timelapse: drawTimelapse(p, c); break;
    case CourseIcon::Kind::attachFile: drawAttach(p, c); break;
    case CourseIcon::Kind::close: drawClose(p, c); break;
    case CourseIcon::Kind::deleteOutline: drawDelete(p, c); break;
    case CourseIcon::Kind::file: drawFile(p, c); break;
    case CourseIcon::Kind::addPhotoAlternate: drawAddPhoto(p, c); break;
    }
}

} // namespace

QPixmap CourseIcon::pixmap(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Rounded up so that a fractional ratio never cuts the edge: size 18 at ratio 1.25 needs 22.5
    // pixels and gets 23.
    QPixmap pixmap(qCeil(size * ratio), qCeil(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined; this also gives it the alpha channel that the erased
    // parts need.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Works on top of the device pixel ratio: at size 20, the 24 units cover 20 logical pixels,
    // which are 40 real ones at ratio 2.
    painter.scale(size / 24.0, size / 24.0);
    draw(painter, kind, color);
    return pixmap;
}

QIcon CourseIcon::icon(Kind kind, const QColor& color, int size)
{
    return QIcon(pixmap(kind, color, size));
}
