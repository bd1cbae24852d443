#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second instance out of a working folder whose store a running instance has open:
// two instances writing one database give rows the same numbers. A lock left by an instance
// that ended without releasing it (a crash, a kill) is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& databasesFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only when a running instance holds the folder. A lock that cannot be made for
    // another reason lets the start go on: opening the store then says what is wrong.
    bool acquire();

    static QString pathIn(const QString& databasesFolder);

private:
    QString m_folder;
    int m_descriptor = -1;
    std::unique_ptr<QLockFile> m_portableLock;
};
