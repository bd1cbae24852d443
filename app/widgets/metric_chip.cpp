/*
 * Lays out an icon, a bold value and its label in a row on a rounded background. One foreground
 * colour serves the icon and both texts; highlight switches it and the fill from the theme's
 * colours to fixed orange ones.
 */
#include "widgets/metric_chip.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>

MetricChip::MetricChip(MaterialIcon::Kind icon, const QString& label, const QString& value, bool highlight, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(value), m_highlight(highlight)
{
    setObjectName(QStringLiteral("metricChip"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme& colors = Theme::colors();
    const QColor foreground = highlight ? QColor(0xEF, 0x6C, 0x00) : colors.primary;
    const QColor fill = highlight ? QColor(0xFF, 0xF3, 0xE0) : colors.primaryContainer;
    setStyleSheet(QStringLiteral("#metricChip { background: %1; border-radius: 16px; } QLabel { color: %2; }")
                      .arg(Theme::css(fill), Theme::css(foreground)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    auto* picture = new QLabel(this);
    // The style sheet cannot recolour a pixmap, so the icon is given the foreground directly.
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
    // Keeps the chip at its size hint when a layout has room to spare.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
