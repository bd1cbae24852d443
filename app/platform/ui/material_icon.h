#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The few pictograms the screens use, drawn on a 24-unit grid so that they scale cleanly.
class MaterialIcon {
public:
    enum class Kind {
        error,
        wifiOff,
        person,
        cameraAlt,
        verifiedUser,
        phone,
        send,
        photoLibrary,
        menu,
        arrowBack,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
