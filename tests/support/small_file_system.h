#pragma once

#include <QString>

#include <memory>

// A real file system of a few hundred kilobytes (tmpfs) mounted on a folder for as long as the
// object lives, to be filled to the brim as a full disk. Mounting needs the right to (root in
// CI): without it nothing is mounted and whyNotMounted() says why, for the test to skip.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // The store closed, a small file system mounted where it keeps its files below the working
    // folder, and the store opened again there (a new, empty database).
    static std::unique_ptr<SmallFileSystem> underTheStore(const QString& workingFolder, qint64 bytes);
    // The two rows of a full-disk test: "realFileSystem" (this class, or the file-size limit
    // where mounting is not allowed) and "said", what the user is told of the store's failure.
    static void addFullDiskRows();

    bool isMounted() const { return m_mounted; }
    QString whyNotMounted() const { return m_whyNot; }

    // Writes a filler file until the file system refuses one more byte, then gives back the
    // given number of bytes.
    void fill(qint64 leftFree = 0);
    // Takes the filler away again.
    void makeRoom();

private:
    QString m_folder;
    QString m_filler;
    bool m_mounted = false;
    QString m_whyNot;
};
