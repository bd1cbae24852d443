/*
 * Reads entries of a zip archive held in memory through libzip, whose functions come from a shared
 * library opened on first use. Opening wraps the bytes in a libzip source and gives bytes and
 * archive handle to one object, which keeps them together until it is destroyed. Reading finds an
 * entry by name, ignoring case, and unpacks it in chunks under the caller's ceiling.
 */
#include "platform/core/zip_archive.h"

#include "platform/core/shared_library.h"

#include <zip.h>

namespace {

constexpr qint64 kChunk = 64 * 1024;

// libzip (and the crypto library it brings) is opened when the first archive is read, not at start.
struct LibZip {
    SharedLibrary library{QStringLiteral(DORVEL_LIBZIP_FILE)};
    DORVEL_LIBRARY_FUNCTION(zip_discard);
    DORVEL_LIBRARY_FUNCTION(zip_error_fini);
    DORVEL_LIBRARY_FUNCTION(zip_error_init);
    DORVEL_LIBRARY_FUNCTION(zip_fclose);
    DORVEL_LIBRARY_FUNCTION(zip_fopen_index);
    DORVEL_LIBRARY_FUNCTION(zip_fread);
    DORVEL_LIBRARY_FUNCTION(zip_name_locate);
    DORVEL_LIBRARY_FUNCTION(zip_open_from_source);
    DORVEL_LIBRARY_FUNCTION(zip_source_buffer_create);
    DORVEL_LIBRARY_FUNCTION(zip_source_free);
    DORVEL_LIBRARY_FUNCTION(zip_stat_index);
    DORVEL_LIBRARY_FUNCTION(zip_stat_init);
};

// A missing library is reported as any unreadable entry is.
const LibZip& libzip()
{
    try {
        // Set up once; if its constructor throws, the next call tries again.
        static const LibZip functions;
        return functions;
    } catch (const SharedLibrary::Missing& missing) {
        throw ZipArchive::Error(QString::fromStdString(missing.what()));
    }
}

// Negative when no entry has the name.
qint64 locate(zip* archive, const QString& name)
{
    return libzip().zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
}

QString mebibytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

} // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const QByteArray& content)
{
    if (content.isEmpty())
        return nullptr;
    zip_error_t error;
    libzip().zip_error_init(&error);
    // The 0 leaves the buffer ours to free: libzip reads from it in place, so it must stay valid
    // while the archive is open.
    zip_source_t* source =
        libzip().zip_source_buffer_create(content.constData(), zip_uint64_t(content.size()), 0, &error);
    if (!source) {
        libzip().zip_error_fini(&error);
        return nullptr;
    }
    // On success the archive takes over the source; on failure it is still ours and is freed
    // below.
    zip* archive = libzip().zip_open_from_source(source, ZIP_RDONLY, &error);
    libzip().zip_error_fini(&error);
    if (!archive) {
        libzip().zip_source_free(source);
        return nullptr;
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(content, archive));
}

ZipArchive::ZipArchive(QByteArray content, zip* archive) : m_content(std::move(content)), m_archive(archive) {}

ZipArchive::~ZipArchive()
{
    // Closes without writing anything, and before the members go, so the bytes outlast the archive
    // reading them.
    libzip().zip_discard(m_archive);
}

bool ZipArchive::contains(const QString& name) const
{
    return locate(m_archive, name) >= 0;
}

QByteArray ZipArchive::read(const QString& name, qint64 maxSize) const
{
    const qint64 index = locate(m_archive, name);
    if (index < 0)
        throw Error(QStringLiteral("l'élément « %1 » manque dans le fichier.").arg(name));
    const QString tooLarge =
        QStringLiteral("l'élément « %1 » dépasse %2 Mio une fois décompressé.").arg(name, mebibytes(maxSize));
    zip_stat_t stat;
    libzip().zip_stat_init(&stat);
    // Refuses early, before anything is unpacked. An entry that states no size is left to the
    // loop's own count.
    if (libzip().zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
        && stat.size > zip_uint64_t(maxSize))
        throw Error(tooLarge);
    zip_file_t* file = libzip().zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        throw Error(QStringLiteral("l'élément « %1 » ne peut pas être décompressé.").arg(name));
    QByteArray bytes;
    // No field is marked valid after zip_stat_init, so a failed query reserves nothing.
    if (stat.valid & ZIP_STAT_SIZE)
        bytes.reserve(qsizetype(stat.size));
    // The stated size is not trusted: reading stops one chunk past the ceiling at most.
    for (;;) {
        const qsizetype before = bytes.size();
        // Grown by a full chunk, then cut to what arrived; the last round reads 0 bytes and
        // restores the exact size.
        bytes.resize(before + kChunk);
        const zip_int64_t got = libzip().zip_fread(file, bytes.data() + before, zip_uint64_t(kChunk));
        if (got < 0) {
            libzip().zip_fclose(file);
            throw Error(QStringLiteral("l'élément « %1 » est endommagé.").arg(name));
        }
        bytes.resize(before + qsizetype(got));
        if (bytes.size() > maxSize) {
            libzip().zip_fclose(file);
            throw Error(tooLarge);
        }
        if (got == 0)
            break;
    }
    libzip().zip_fclose(file);
    return bytes;
}
