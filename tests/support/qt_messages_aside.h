#pragma once

#include <QtGlobal>

// Sets Qt's own messages aside while it lives. In the application they go to standard error;
// the test library prints them on standard output, among the lines a test reads there.
class QtMessagesAside {
public:
    QtMessagesAside();
    ~QtMessagesAside();
    QtMessagesAside(const QtMessagesAside&) = delete;
    QtMessagesAside& operator=(const QtMessagesAside&) = delete;

private:
    QtMessageHandler m_previous;
};
