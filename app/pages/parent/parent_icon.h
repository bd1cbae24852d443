#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms of the parent view: those only it draws, on the same 24-unit grid as the UI
// kit's, and the kit's own that it shares.
class ParentIcon {
public:
    enum class Kind {
        family,
        classe,
        payments,
        eventBusy,
        psychology,
        removeCircle,
        grade,
        checkCircle,
        block,
        cancel,
        info,
        remove,
        // The kit's own pictograms, so that one kind names every icon of the parent view.
        hourglass,
        warning,
        error,
        send,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
