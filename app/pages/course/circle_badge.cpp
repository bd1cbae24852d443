/*
 * Paints a fixed-size disc with its text centred on it.
 */
#include "pages/course/circle_badge.h"

#include <QPainter>

CircleBadge::CircleBadge(const QString& text, int radius, const QColor& background, const QColor& foreground,
                         QWidget* parent)
    : QWidget(parent), m_text(text), m_radius(radius), m_background(background), m_foreground(foreground)
{
    setFixedSize(2 * radius, 2 * radius);
    // The text is painted rather than held by a label, so assistive tools get it from here.
    setAccessibleName(text);
}

void CircleBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawEllipse(rect());
    QFont font = this->font();
    // Integer arithmetic with a floor of 9 pixels: radius 14 gives 42 / 4 = 10, radius 10 would
    // give 7 and gets 9.
    font.setPixelSize(qMax(9, m_radius * 3 / 4));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(m_foreground);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
