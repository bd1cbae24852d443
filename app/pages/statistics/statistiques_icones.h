#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictograms only the statistics screens use, drawn on the same 24-unit grid as the kit's.
class StatistiquesIcones {
public:
    enum class Kind {
        tune,
        filterOff,
        addBusiness,
        cloudUpload,
        download,
        print,
        publicBuilding,
        dateRange,
        edit,
        editNote,
        addChart,
        deleteOutline,
        numbers,
        home,
        gpsFixed,
        cloudDone,
        cloudOff,
        chevronLeft,
        chevronRight,
        people,
        queryStats,
        settings,
        engineering,
        note,
        save,
    };

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
