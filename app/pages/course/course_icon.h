#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms only the course file and its forms use, drawn on a 24-unit grid like the
// UI kit's own.
class CourseIcon {
public:
    enum class Kind {
        book,
        assignment,
        info,
        edit,
        event,
        pdf,
        brokenImage,
        settings,
        schedule,
        timelapse,
        attachFile,
        close,
        deleteOutline,
        file,
        addPhotoAlternate,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
