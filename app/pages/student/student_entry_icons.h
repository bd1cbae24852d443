#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms of the new-student form and the student import that the shared set lacks,
// drawn on the same 24-unit grid.
class StudentEntryIcons {
public:
    enum class Kind { info, uploadFile, folderOpen, upload, contentCopy, save, checkCircle, close, personOutline };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
