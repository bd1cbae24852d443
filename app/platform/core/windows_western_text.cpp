/*
 * Converts between bytes and characters, treating Latin-1 as the identity and looking up the 32
 * bytes from 0x80 in one table. Decoding indexes that table directly; encoding searches a hash
 * built from it, so both directions follow the same data.
 */
#include "platform/core/windows_western_text.h"

#include <QHash>

namespace {

constexpr int kFirstHighByte = 0x80;
constexpr int kHighByteCount = 32;

// The characters of the bytes 0x80 to 0x9F.
constexpr char16_t kHighControls[kHighByteCount] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isHighByte(int code)
{
    return code >= kFirstHighByte && code < kFirstHighByte + kHighByteCount;
}

const QHash<char16_t, char>& highBytes()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> bytes;
        for (int offset = 0; offset < kHighByteCount; ++offset)
            bytes.insert(kHighControls[offset], char(kFirstHighByte + offset));
        return bytes;
    }();
    return table;
}

} // namespace

QString WindowsWesternText::decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // Unsigned first, as a plain char may be negative and would miss the range test.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(isHighByte(code) ? kHighControls[code - kFirstHighByte] : char16_t(code));
    }
    return text;
}

std::optional<char> WindowsWesternText::byteOf(char16_t character)
{
    // The table goes first: € (0x20AC) stands at offset 0 and gives byte 0x80.
    if (const auto it = highBytes().constFind(character); it != highBytes().constEnd())
        return *it;
    // The character 0x80 is refused, since that byte already means €.
    if (character <= 0xFF && !isHighByte(character))
        return char(character);
    return std::nullopt;
}
