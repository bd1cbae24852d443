/*
 * Starts the thread and moves a context object onto it to receive the jobs; shutdown deletes that
 * object on its own thread, then stops the event loop.
 */
#include "sqlite/sql_worker.h"

SqlWorker& SqlWorker::instance()
{
    static SqlWorker worker;
    return worker;
}

SqlWorker::SqlWorker() : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("sqlite"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SqlWorker::~SqlWorker()
{
    QMetaObject::invokeMethod(m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}
