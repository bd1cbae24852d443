#pragma once

#include <QtGlobal>

// The process's resident memory as /proc reports it.
class ProcessMemory {
public:
    // A "Vm…" field of /proc/self/status in bytes, -1 when it cannot be read.
    static qint64 statusField(const char* name);
    // Gives freed memory back and starts the peak (VmHWM) again from the current size.
    static qint64 idleResident();
};
