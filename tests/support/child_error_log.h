#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

// What a child process writes on its standard error, kept in a file, passed on to the test's own
// standard error and searched for a sanitizer report: the child's exit status does not show one
// (a stopped server exits with 0 whatever it reported, and one halted by a report may already be
// gone when the test looks).
class ChildErrorLog {
public:
    // From its next start on, and across restarts, the process writes its standard error here.
    explicit ChildErrorLog(QProcess& process);

    // Passes on what the child wrote since the last call; answers the lines of the first
    // sanitizer report it wrote so far, an empty text when none.
    QString sanitizerReport();

    // Whether a line is the start of a sanitizer's report.
    static bool startsAReport(const QString& line);

private:
    QString path() const;

    QTemporaryDir m_folder;
    qint64 m_passedOn = 0;
    QByteArray m_unread;
    QString m_report;
};
