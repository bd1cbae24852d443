/*
 * Paints one picture at a zoom and an offset that the mouse changes. The wheel goes through
 * setZoom, which keeps the range, and a drag moves m_pan; both ask for a repaint, and paintEvent
 * works out the target rectangle anew from these two values.
 */
#include "pages/statistics/photo_zoom_view.h"

#include "platform/ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PhotoZoomView::PhotoZoomView(const QByteArray& bytes, QWidget* parent) : QWidget(parent)
{
    m_image.loadFromData(bytes);
}

void PhotoZoomView::setZoom(qreal zoom)
{
    m_zoom = qBound(1.0, zoom, 4.0);
    // qBound returns exactly 1.0 at the lower limit, so the comparison holds; the offset is
    // dropped to centre the whole picture again.
    if (m_zoom == 1.0)
        m_pan = {};
    update();
}

void PhotoZoomView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect()).adjusted(16, 16, -16, -16);
    if (m_image.isNull()) {
        painter.setPen(Theme::colors().onSurfaceVariant);
        painter.setFont(Theme::bodyMedium());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Photo impossible à afficher"));
        return;
    }
    // A 1600 x 1200 picture in an 800 x 800 area fits as 800 x 600, and at zoom 2 is drawn as 1600
    // x 1200.
    QSizeF fitted = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatio) * m_zoom;
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(area.center() + m_pan);
    painter.setClipRect(rect());
    painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

void PhotoZoomView::wheelEvent(QWheelEvent* event)
{
    // The two factors cancel out, 1.25 x 0.8 = 1, so a step in and a step out return to the same
    // zoom unless a limit was hit.
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
    event->accept();
}

void PhotoZoomView::mousePressEvent(QMouseEvent* event)
{
    // Unzoomed, a drag belongs to the pager around.
    if (m_zoom <= 1.0) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // Keeps the press point less the current offset, so the picture does not jump: pressed at x
    // 300 with an offset of 50 it stores 250, and a move to 320 gives 70.
    m_dragStart = event->position() - m_pan;
}

void PhotoZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_pan = event->position() - m_dragStart;
    update();
}

void PhotoZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
}
