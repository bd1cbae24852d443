#pragma once

#include "platform/ui/plain_label.h"

#include <QColor>

// A small rounded label: its text in a meaning colour on a light wash of it.
class StatusChip : public PlainLabel {
    Q_OBJECT

public:
    StatusChip(const QString& text, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }

private:
    QColor m_color;
};
