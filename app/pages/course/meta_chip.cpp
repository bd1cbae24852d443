/*
 * Sets a pictogram and a short text in a row and paints the rounded background behind them, as Qt
 * draws a parent before its children.
 */
#include "pages/course/meta_chip.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>

MetaChip::MetaChip(const QPixmap& icon, const QString& text, QWidget* parent)
    : QWidget(parent), m_text(new PlainLabel(text, this))
{
    setObjectName(QStringLiteral("metaChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 12, 5);
    row->setSpacing(6);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture);
    m_text->setFont(Theme::bodySmall());
    row->addWidget(m_text);
    // Holds the chip to its size hint, so a layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString MetaChip::text() const
{
    return m_text->text();
}

void MetaChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::colors().outlineVariant, 1));
    painter.setBrush(Theme::colors().surfaceContainerLow);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes full round ends: a box 26 high gets 13.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
