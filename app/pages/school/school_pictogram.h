#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms only the school page uses, drawn on the same 24-unit grid as the UI kit's.
class SchoolPictogram {
public:
    enum class Kind {
        people,
        menuBook,
        receiptLong,
        manageAccounts,
        uploadFile,
        personAdd,
        openInNew,
        assignment,
        edit,
        receipt,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
