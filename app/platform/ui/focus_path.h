#pragma once

#include <QStringList>

class QWidget;

// Views that are drawn again in place of the old ones: the names from a view down to the
// widget holding the focus, so that the new view can give the focus back to the same control.
class FocusPath {
public:
    // Empty when the focus is not inside view.
    static QStringList inside(const QWidget* view);
    // Once view is shown, the widget at path inside it takes the focus, if there is one.
    static void restoreWhenShown(QWidget* view, const QStringList& path);
};
