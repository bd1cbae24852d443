/*
 * Draws a three-quarter arc that turns while the widget is visible: the timer moves the angle and
 * asks for a repaint, and the show and hide events start and stop it.
 */
#include "platform/ui/progress_ring.h"

#include <QPainter>
#include <QTimer>

ProgressRing::ProgressRing(int diameter, qreal stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(color), m_timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 60 steps of 16 ms make a turn in about a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ProgressRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, m_stroke, Qt::SolidLine, Qt::FlatCap));
    // The pen is centred on its line, so half its width would be cut off at the edges.
    const qreal inset = m_stroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts in sixteenths of a degree, counter-clockwise; the minus sign makes it turn
    // clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent*)
{
    m_timer->start();
}

void ProgressRing::hideEvent(QHideEvent*)
{
    m_timer->stop();
}
