#pragma once

#include "platform/ui/app_bar.h"

#include <QToolButton>

// The app bar's way back of that page, as the user sees it; none when it shows none.
inline QToolButton* backArrow(const QWidget* page)
{
    const auto* bar = page ? page->findChild<AppBar*>() : nullptr;
    if (!bar)
        return nullptr;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->isVisible() && button->toolTip() == QStringLiteral("Back"))
            return button;
    return nullptr;
}
