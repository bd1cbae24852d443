#pragma once

#include <QString>
#include <QTemporaryFile>

#include <memory>

// Catches everything written to standard output (file descriptor 1) while it lives, so a test
// can read what a user of the terminal would see. What the test framework writes meanwhile about
// a failed check still reaches the real output when the capture ends.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far.
    QString text() const;
    QStringList lines() const;

private:
    void restore();

    std::unique_ptr<QTemporaryFile> m_file;
    int m_savedDescriptor = -1;
};
