/*
 * Installs an empty Qt message handler and later puts the previous one back.
 */
#include "support/qt_messages_aside.h"

QtMessagesAside::QtMessagesAside()
    : m_previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}))
{
}

QtMessagesAside::~QtMessagesAside()
{
    qInstallMessageHandler(m_previous);
}
