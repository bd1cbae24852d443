/*
 * Draws a small rounded pill holding an icon, a number and a label. The constructor picks the
 * colours and builds the row; the fill is stored in m_fill because paintEvent draws it behind the
 * children.
 */
#include "pages/schools/metric_chip.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>

MetricChip::MetricChip(MaterialIcon::Kind icon, const QString& label, const QString& value, bool highlight, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(value), m_highlight(highlight)
{
    setObjectName(QStringLiteral("metricChip"));
    const ColorScheme& colors = Theme::colors();
    const QColor foreground = highlight ? QColor(0xEF, 0x6C, 0x00) : colors.primary;
    const QColor fill = highlight ? QColor(0xFF, 0xF3, 0xE0) : colors.primaryContainer;
    m_fill = fill;
    // One rule colours the labels in the chip, and their transparent background lets the painted
    // pill show through.
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(Theme::css(foreground)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    auto* picture = new QLabel(this);
    picture->setPixmap(MaterialIcon::pixmap(icon, foreground, 16));
    row->addWidget(picture);
    auto* number = new PlainLabel(value, this);
    QFont bold = Theme::labelLarge();
    bold.setBold(true);
    number->setFont(bold);
    row->addWidget(number);
    auto* text = new PlainLabel(label, this);
    text->setFont(Theme::labelLarge());
    row->addWidget(text);
    // Fixed in both directions, so a layout keeps the chip at its size hint instead of stretching
    // the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Painted rather than styled: a style sheet's radius is not drawn on a plain widget.
void MetricChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // Qt limits the radius to half the side, so a chip up to 32 pixels high gets fully round ends.
    painter.drawRoundedRect(rect(), 16, 16);
}
