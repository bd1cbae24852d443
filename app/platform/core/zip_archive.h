#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

struct zip;

// A zip archive held in memory, read entry by entry. Every entry is read with a ceiling on its
// uncompressed size, so that a small hostile archive cannot exhaust the memory.
class ZipArchive {
public:
    // An entry that cannot be read whole, or that exceeds the ceiling. The message is French.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    // Null when the bytes are no zip archive.
    static std::unique_ptr<ZipArchive> open(const QByteArray& content);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Names compare without regard to letter case.
    bool contains(const QString& name) const;
    // The entry's bytes; throws Error when it is missing, damaged or larger than maxSize.
    QByteArray read(const QString& name, qint64 maxSize) const;

private:
    ZipArchive(QByteArray content, zip* archive);

    QByteArray m_content;  // the archive reads from these bytes while it is open
    zip* m_archive;
};
