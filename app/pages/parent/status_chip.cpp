/*
 * Styles a label as a pill, deriving text and background from one colour. The style sheet is built
 * once, so the colour is fixed for the chip's lifetime.
 */
#include "pages/parent/status_chip.h"

#include "pages/parent/parent_colors.h"
#include "platform/ui/theme.h"

StatusChip::StatusChip(const QString& text, const QColor& color, QWidget* parent)
    : PlainLabel(text, parent), m_color(color)
{
    setObjectName(QStringLiteral("statusChip"));
    setFont(Theme::bodySmall());
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                      .arg(Theme::css(color), Theme::css(ParentColors::teinte(color))));
}
