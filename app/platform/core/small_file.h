#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small file of settings, opened without waiting and read only so far: a pipe in its place
// would otherwise hold the caller in open() until someone writes to it, and a device such as
// /dev/zero would be read until memory runs out. Only a regular file opens.
class SmallFile {
public:
    enum class State {
        open,
        // Neither the file nor a link of that name is there.
        missing,
        // Something other than a regular file stands there (a folder, a pipe, a device).
        notRegular,
        // The file or a link of that name is there but cannot be opened.
        unreadable,
    };

    explicit SmallFile(const QString& path);
    ~SmallFile();
    SmallFile(const SmallFile&) = delete;
    SmallFile& operator=(const SmallFile&) = delete;

    State state() const { return m_state; }

    // Makes an open file readable by its owner alone when others may read it; false when that
    // cannot be done.
    bool keepToOwner();

    // At most limit + 1 bytes from the start, so that a longer file shows as longer than the
    // limit; nothing when the file is not open or a read fails.
    std::optional<QByteArray> read(qsizetype limit);

private:
    QString m_path;
    State m_state = State::missing;
    int m_fd = -1;
};
