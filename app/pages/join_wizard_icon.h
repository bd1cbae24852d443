#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The wizard's own pictograms, drawn on the same 24-unit grid as the application's icons.
class JoinWizardIcon {
public:
    enum class Kind { check, search, school, arrowForward, location, clear, badge, personSearch };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
