#pragma once

#include <QElapsedTimer>

// Wall time since construction, in milliseconds with nanosecond resolution.
class Stopwatch {
public:
    Stopwatch();

    double elapsedMs() const;

private:
    QElapsedTimer m_timer;
};
