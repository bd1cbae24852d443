/*
 * Paints a fixed 80 by 6 bar in two layers: a full-width track in a tint of the colour, then the
 * filled share over it from the left. The share is clamped on construction, so 1.4 shows as full.
 */
#include "pages/parent/ratio_bar.h"

#include "pages/parent/parent_colors.h"

#include <QPainter>

#include <algorithm>

RatioBar::RatioBar(double part, QColor color, QWidget* parent)
    : QWidget(parent), m_part(std::clamp(part, 0.0, 1.0)), m_color(color)
{
    setObjectName(QStringLiteral("ratioBar"));
    setFixedSize(80, 6);
}

void RatioBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    painter.setBrush(ParentColors::teinte(m_color, 51));
    painter.drawRoundedRect(track, 3, 3);
    // A share of 0 leaves just the track; 0.25 fills 20 of the 80 pixels.
    if (m_part <= 0)
        return;
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_part, track.height())), 3, 3);
}
