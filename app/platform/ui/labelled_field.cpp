/*
 * Stacks a title over a field in a new holder widget.
 */
#include "platform/ui/labelled_field.h"

#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QVBoxLayout>
#include <QWidget>

QWidget* LabelledField::wrap(const QString& label, QWidget* field)
{
    // Created without a parent, so the caller has to give it one; adding field to the layout makes
    // the holder its parent.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new PlainLabel(label, holder);
    title->setFont(Theme::bodySmall());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().onSurfaceVariant)));
    column->addWidget(title);
    column->addWidget(field);
    return holder;
}
