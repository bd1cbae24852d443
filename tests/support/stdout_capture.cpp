#include "stdout_capture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture() : m_file(std::make_unique<QTemporaryFile>())
{
    m_file->open();
    std::fflush(stdout);
    m_savedDescriptor = ::dup(STDOUT_FILENO);
    ::dup2(m_file->handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    restore();
}

void StdoutCapture::restore()
{
    if (m_savedDescriptor < 0)
        return;
    std::fflush(stdout);
    ::dup2(m_savedDescriptor, STDOUT_FILENO);
    ::close(m_savedDescriptor);
    m_savedDescriptor = -1;
}

QString StdoutCapture::text() const
{
    std::fflush(stdout);
    QFile file(m_file->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList StdoutCapture::lines() const
{
    return text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
