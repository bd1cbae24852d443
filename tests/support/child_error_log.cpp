#include "support/child_error_log.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Enough of a report to see where it happened; the whole of it is on the test's standard error.
constexpr int kReportLines = 40;

} // namespace

ChildErrorLog::ChildErrorLog(QProcess& process)
{
    process.setStandardErrorFile(path(), QIODevice::Append);
}

QString ChildErrorLog::path() const
{
    return m_folder.filePath(QStringLiteral("stderr.log"));
}

bool ChildErrorLog::startsAReport(const QString& line)
{
    static const QRegularExpression report(
        QStringLiteral("(Address|Leak|UndefinedBehavior|Thread|Memory)Sanitizer|: runtime error: "));
    return report.match(line).hasMatch();
}

QString ChildErrorLog::sanitizerReport()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_passedOn))
        return m_report;
    const QByteArray fresh = file.readAll();
    m_passedOn += fresh.size();
    std::fwrite(fresh.constData(), 1, static_cast<size_t>(fresh.size()), stderr);
    std::fflush(stderr);
    if (!m_report.isEmpty())
        return m_report;
    // A line still being written is searched now and whole again with the next call.
    m_unread += fresh;
    const QStringList lines = QString::fromUtf8(m_unread).split(QLatin1Char('\n'));
    m_unread.remove(0, m_unread.lastIndexOf('\n') + 1);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (startsAReport(lines[i])) {
            m_report = lines.mid(i, kReportLines).join(QLatin1Char('\n'));
            break;
        }
    return m_report;
}
