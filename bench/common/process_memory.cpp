/*
 * Reads memory figures of the running process from the Linux /proc files.
 */
#include "common/process_memory.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

qint64 ProcessMemory::statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    // The colon in the key rules out longer names with the same start. A value of "2048 kB"
    // becomes 2048 * 1024 = 2097152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

qint64 ProcessMemory::idleResident()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusField("VmRSS");
}
