#pragma once

#include "main/my_app.h"
#include "platform/ui/scaffold_messenger.h"

#include <QList>
#include <QSize>

#include <memory>

// Puts a new root window around home into root, at the given size, and shows it; every bottom
// message the window shows is appended to messages.
inline void showRoot(std::unique_ptr<MyApp>& root, QWidget* home, const QSize& size, QList<SnackBarMessage>& messages)
{
    root = std::make_unique<MyApp>(home);
    root->resize(size);
    ScaffoldMessenger* messenger = MyApp::scaffoldMessengerKey();
    QObject::connect(messenger, &ScaffoldMessenger::snackBarShown, messenger,
                     [&messages](const SnackBarMessage& message) { messages << message; });
    root->show();
}
