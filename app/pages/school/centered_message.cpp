/*
 * Shows a text centred and word-wrapped, in the theme's muted colour on a transparent background,
 * with a margin of 24 pixels around it.
 */
#include "pages/school/centered_message.h"

#include "platform/ui/theme.h"

CenteredMessage::CenteredMessage(const QString& text, QWidget* parent) : PlainLabel(text, parent)
{
    setObjectName(QStringLiteral("centeredMessage"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(24);
    setFont(Theme::bodyLarge());
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
}
