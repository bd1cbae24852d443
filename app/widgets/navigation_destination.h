#pragma once

#include <QIcon>
#include <QString>

// One entry of a page's navigation: rail on wide windows, side drawer on narrow ones.
struct NavigationDestination {
    QIcon icon;
    QIcon selectedIcon;
    QString label;
};
