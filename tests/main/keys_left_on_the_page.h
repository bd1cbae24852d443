#pragma once

#include "main/back_arrow.h"
#include "main/my_app.h"
#include "main/ui_wait.h"
#include "platform/ui/navigator.h"

#include <QString>
#include <QTest>

// After an action from the keyboard that disabled, hid or closed what held the keys: the window's
// keys stand in `within` (the page or a part of it), never on the page's back arrow, and `key`
// pressed there leaves the page shown. Empty when so, else what went wrong.
inline QString keysLeftOnThePage(MyApp& root, QWidget* page, const QWidget* within, Qt::Key key = Qt::Key_Return)
{
    // The window's focus: where the keys go once it is active (a closed dialog gives it back).
    QWidget* focused = root.focusWidget();
    if (!focused)
        return QStringLiteral("no widget holds the keys");
    if (focused == backArrow(page))
        return QStringLiteral("the keys are on the back arrow");
    if (!within || (focused != within && !within->isAncestorOf(focused)))
        return QStringLiteral("the keys are outside, on a ") + QString::fromLatin1(focused->metaObject()->className());
    QTest::keyClick(focused, key);
    runFor(50);
    if (root.navigator()->top() != page)
        return QStringLiteral("the key left the page");
    return {};
}
