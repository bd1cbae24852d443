/*
 * Turns an enumerated pictogram, a colour and a size into a pixmap or an icon through static
 * calls, so callers need no instance.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPixmap>

// The few pictograms the screens use, drawn on a 24-unit grid so that they scale cleanly.
class MaterialIcon {
    // Gives the class a static meta-object without deriving from QObject, which Q_ENUM below
    // requires.
    Q_GADGET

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
        check,
        search,
        school,
        arrowForward,
        location,
        clear,
        badge,
        personSearch,
        label,
        formatQuote,
        calendarToday,
        arrowDropDown,
        map,
        locationCity,
        dashboard,
        image,
        addAPhoto,
        accountTree,
        meetingRoom,
        add,
        sync,
        moreVert,
        link,
        barChart,
        apartment,
        verified,
        hourglassEmpty,
        warning,
        print,
        share,
        receipt,
        zoomIn,
        assessment,
    };
    // Makes the enumerator names readable at run time through QMetaEnum, so renaming one also
    // changes its string.
    Q_ENUM(Kind)

    static QPixmap pixmap(Kind kind, const QColor& color, int size);
    // The default size equals the grid, one unit of size per grid unit.
    static QIcon icon(Kind kind, const QColor& color, int size = 24);
};
