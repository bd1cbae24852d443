#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms only the student record draws, on the same 24-unit grid as the UI kit's.
class RecordIcon {
public:
    enum class Kind {
        eventBusy,
        edit,
        info,
        receipt,
        message,
        classBook,
        save,
        supervisor,
        mail,
        subject,
        discount,
        payments,
        print,
        pending,
        checkCircle,
        addCircle,
        removeCircle,
        notes,
        deleteBin,
        expandMore,
        expandLess,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
