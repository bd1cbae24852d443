/*
 * Builds a card from a picture and a column of one to three text lines, then paints a rounded,
 * outlined background behind them. The constructor fixes the lines for good; only the background
 * reads the theme again at each paint.
 */
#include "pages/course/context_card.h"

#include "platform/ui/elided_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ContextCard::ContextCard(const QPixmap& icon, const QString& label, const QString& value,
                         const std::optional<QString>& third, QWidget* parent)
    : QWidget(parent), m_value(value)
{
    setObjectName(QStringLiteral("contextCard"));
    const ColorScheme& c = Theme::colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* picture = new QLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    const QString muted = QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant));
    // An empty label takes no line, whereas the further line depends on being present: an empty
    // text there still gets its label.
    if (!label.isEmpty()) {
        auto* small = new ElidedLabel(label, this);
        small->setFont(Theme::bodySmall());
        small->setStyleSheet(muted);
        column->addWidget(small);
    }
    auto* main = new ElidedLabel(value, this);
    main->setObjectName(QStringLiteral("contextValue"));
    main->setFont(Theme::titleMedium());
    column->addWidget(main);
    if (third) {
        auto* extra = new ElidedLabel(*third, this);
        extra->setObjectName(QStringLiteral("contextThird"));
        extra->setFont(Theme::bodySmall());
        extra->setStyleSheet(muted);
        column->addWidget(extra);
    }
    // The stretch gives the texts all the width the picture leaves.
    row->addLayout(column, 1);
    // The card widens with its form but keeps its own height, at least 64 pixels.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
}

void ContextCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::colors().outlineVariant, 1));
    painter.setBrush(Theme::colors().surfaceContainerLow);
    // A one-pixel pen is centred on the path, so the half-pixel inset keeps the outline whole
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
