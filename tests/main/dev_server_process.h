#pragma once

#include "dev_server/local_test_server.h"
#include "main/ui_wait.h"
#include "support/child_error_log.h"

#include <QProcess>
#include <QTcpSocket>

// The development server as a new user runs it: its own process, its rows in a file, stopped
// and started again between the steps.
class DevServerProcess {
public:
    explicit DevServerProcess(const QString& dataFile) : m_dataFile(dataFile), m_port(LocalTestServer::portForAServer()) {}
    ~DevServerProcess() { stop(); }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    bool start()
    {
        m_process.setProgram(QStringLiteral(DORVEL_DEV_SERVER));
        m_process.setArguments({QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dataFile});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(hungWaitMs()))
            return false;
        return waitUntil([this] {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(m_port));
            return probe.waitForConnected(50);
        });
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(hungWaitMs()))
            m_process.kill();
        m_process.waitForFinished(hungWaitMs());
        m_errors.sanitizerReport();
    }

    // The first sanitizer report the server wrote since it was first started, empty when none;
    // its standard error is passed on to the test's as it is read.
    QString sanitizerReport() { return m_errors.sanitizerReport(); }

    bool restart()
    {
        stop();
        return start();
    }

private:
    QString m_dataFile;
    int m_port;
    QProcess m_process;
    ChildErrorLog m_errors{m_process};
};
