/*
 * Finds a MIME type by comparing the first bytes of the content with a fixed table, and turns to
 * Qt's MIME database for what the table lacks. The same table serves both directions, content to
 * type and type to extension, and the first matching entry wins.
 */
#include "services/mime_signature.h"

#include <QMimeDatabase>

#include <array>

namespace {

// length is stored because a signature may contain a zero byte, at which a C string would end: the
// first TIFF entry counts 4 bytes, the last being zero.
struct Signature {
    int offset;
    const char* bytes;
    int length;
    const char* mimeType;
    const char* extension;
};

// Offset, magic bytes, type, usual extension.
const std::array kSignatures{
    Signature{0, "\xFF\xD8\xFF", 3, "image/jpeg", "jpg"},
    Signature{0, "\x89PNG\r\n\x1A\n", 8, "image/png", "png"},
    Signature{0, "GIF87a", 6, "image/gif", "gif"},
    Signature{0, "GIF89a", 6, "image/gif", "gif"},
    Signature{8, "WEBP", 4, "image/webp", "webp"},
    Signature{0, "BM", 2, "image/bmp", "bmp"},
    Signature{0, "II*\0", 4, "image/tiff", "tiff"},
    Signature{0, "MM\0*", 4, "image/tiff", "tiff"},
    Signature{0, "%PDF-", 5, "application/pdf", "pdf"},
    Signature{4, "ftyp", 4, "video/mp4", "mp4"},
    Signature{0, "ID3", 3, "audio/mpeg", "mp3"},
    Signature{0, "OggS", 4, "audio/ogg", "ogg"},
    Signature{8, "WAVE", 4, "audio/wav", "wav"},
    Signature{0, "PK\x03\x04", 4, "application/zip", "zip"},
};

} // namespace

std::optional<MimeSignature::Match> MimeSignature::fromContent(const QByteArray& head)
{
    for (const Signature& s : kSignatures) {
        // Content too short for one entry may still match a shorter one, so the search goes on.
        if (head.size() < s.offset + s.length)
            continue;
        if (head.mid(s.offset, s.length) == QByteArray(s.bytes, s.length))
            return Match{QString::fromLatin1(s.mimeType), QString::fromLatin1(s.extension)};
    }
    return std::nullopt;
}

QString MimeSignature::extensionFor(const QString& mimeType)
{
    for (const Signature& s : kSignatures)
        if (mimeType == QLatin1String(s.mimeType))
            return QString::fromLatin1(s.extension);
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    return type.isValid() ? type.preferredSuffix() : QString();
}

std::optional<QString> MimeSignature::lookup(const QString& name, const QByteArray& content)
{
    // The furthest entries end at byte 12 (offset 8, length 4), so 16 bytes are enough; an entry
    // reaching past 16 would never match here.
    if (const auto match = fromContent(content.left(16)))
        return match->mimeType;
    const QMimeType byName = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // Qt answers an unknown extension with its default type, application/octet-stream, which is
    // reported as no answer.
    if (!byName.isValid() || byName.isDefault())
        return std::nullopt;
    return byName.name();
}
