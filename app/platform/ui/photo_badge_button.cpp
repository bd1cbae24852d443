/*
 * Paints a round button of fixed size and turns a left click into the clicked signal. setPhoto
 * decodes the bytes and schedules a repaint; paintEvent then layers the filled disc, the photo or
 * pictogram, and the badge, in that order.
 */
#include "platform/ui/photo_badge_button.h"

#include "platform/ui/material_icon.h"
#include "platform/ui/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int badgeRadius = 16;
}

PhotoBadgeButton::PhotoBadgeButton(int radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setFixedSize(2 * radius, 2 * radius);
    setCursor(Qt::PointingHandCursor);
}

void PhotoBadgeButton::setPhoto(const QByteArray& bytes)
{
    m_photo.loadFromData(bytes);
    update();
}

void PhotoBadgeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColorScheme& colors = Theme::colors();
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.primaryContainer);
    painter.drawEllipse(circle);
    if (!m_photo.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // The photo is enlarged or shrunk until it covers the circle, then centred. With a radius
        // of 40, a 200 by 100 photo becomes 160 by 80 and is drawn at x = -40, so 40 pixels are
        // cut off on each side.
        const QPixmap cover = m_photo.scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap(QPointF((circle.width() - cover.width()) / 2, (circle.height() - cover.height()) / 2), cover);
        // Drops the clip before the badge is drawn, since the badge reaches outside the circle.
        painter.restore();
    } else {
        const int icon = m_radius;
        painter.drawPixmap(m_radius - icon / 2, m_radius - icon / 2,
                           MaterialIcon::pixmap(MaterialIcon::Kind::person, colors.onPrimaryContainer, icon));
    }
    const QRectF badge(width() - 2 * badgeRadius, height() - 2 * badgeRadius, 2 * badgeRadius, 2 * badgeRadius);
    painter.setBrush(colors.primary);
    painter.drawEllipse(badge);
    painter.drawPixmap(QPointF(badge.center().x() - 9, badge.center().y() - 9),
                       MaterialIcon::pixmap(MaterialIcon::Kind::cameraAlt, colors.onPrimary, 18));
}

void PhotoBadgeButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release, even one outside it, so dragging off
    // the button cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
