/*
 * Creates the application's event filters and installs them in a single pass, at most one set per
 * application. The object becomes a direct child of the application, and that child is what
 * install looks for before creating another.
 */
#include "platform/ui/application_filters.h"

#include "platform/ui/button_keys.h"
#include "platform/ui/combo_popup_release.h"
#include "platform/ui/focus_keeper.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/scroll_away_header.h"
#include "platform/ui/tab_passes_frames.h"
#include "platform/ui/wheel_focus_guard.h"

#include <QApplication>

void ApplicationFilters::install(QApplication& application)
{
    if (application.findChild<ApplicationFilters*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // Owned by the application through the parent passed on in the constructor, so no pointer is
    // kept here.
    new ApplicationFilters(application);
}

ApplicationFilters::ApplicationFilters(QApplication& application) : QObject(&application)
{
    QObject* const filters[] = {new FocusKeeper(this), new WheelFocusGuard(this), new ComboPopupRelease(this), FocusRing::controlsFilter(this),
                                new ButtonKeys(this), new TabPassesFrames(this),
                                ScrollAwayHeader::applicationFilter(this)};
    for (QObject* filter : filters)
        application.installEventFilter(filter);
}
