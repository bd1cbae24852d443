#pragma once

#include "platform/ui/plain_label.h"

// A tab's centred text (an empty list, a search that keeps nothing, a missing choice), with a
// margin of 24 around it.
class CenteredMessage : public PlainLabel {
    Q_OBJECT

public:
    explicit CenteredMessage(const QString& text, QWidget* parent = nullptr);
};
