#pragma once

#include <QFont>
#include <QString>

// Cuts a text to a number of wrapped lines at a width, the last one ending with an ellipsis.
class TwoLineElider {
public:
    static QString elide(const QString& text, const QFont& font, int width, int maxLines);
};
