#include "stdout_capture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// The lines the test framework wrote while standard output was caught: each of its messages
// begins with its kind and the test function ("FAIL!  : TestX::f() …"), and goes on in lines
// indented by three blanks (the compared values, the location).
QStringList frameworkLines(const QStringList& lines)
{
    static const QRegularExpression message(QStringLiteral("^[A-Z!]+ *: \\S+::\\S+\\("));
    QStringList kept;
    bool inMessage = false;
    for (const QString& line : lines) {
        inMessage = message.match(line).hasMatch() || (inMessage && line.startsWith(QLatin1String("   ")));
        if (inMessage)
            kept << line;
    }
    return kept;
}

} // namespace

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
    // A check that failed while the output was caught wrote its report here: it goes on to the
    // real output, so that the run still says which function failed and where.
    if (QTest::currentTestFailed()) {
        for (const QString& line : frameworkLines(lines()))
            std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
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
