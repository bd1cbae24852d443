/*
 * Fixes the plain format before the first text is set.
 */
#include "platform/ui/plain_label.h"

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}
