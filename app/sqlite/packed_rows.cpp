#include "sqlite/packed_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Blocks of a fixed size: the rows grow without a copy of what is already held.
constexpr std::size_t kBlockBytes = 1024 * 1024;

template <typename T>
T load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

char* PackedRows::room(std::size_t size)
{
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < size) {
        Block block;
        block.capacity = std::max(kBlockBytes, size);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
        m_blocks.push_back(std::move(block));
    }
    Block& last = m_blocks.back();
    char* at = last.bytes.get() + last.used;
    last.used += size;
    return at;
}

void PackedRows::startRow()
{
    // A row's first value may open a new block: reading moves on past the end of this one.
    if (m_blocks.empty())
        room(0);
    m_rowStarts.push_back({static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(m_blocks.back().used)});
}

// A value starts with one byte: its type in the low two bits and, for a short text, its length
// in the six others; a longer text puts kLongText there and its length in the next four bytes.
// Most cells of a student list are a few letters or empty: they cost one byte more than their text.
constexpr unsigned kTypeBits = 2;
constexpr unsigned kTypeMask = (1u << kTypeBits) - 1;
constexpr std::size_t kLongText = 0xFF >> kTypeBits;

void PackedRows::appendTagged(Type type, const void* payload, std::size_t size)
{
    char* at = room(1 + size);
    *at = static_cast<char>(type);
    if (size)
        std::memcpy(at + 1, payload, size);
}

void PackedRows::appendNull()
{
    appendTagged(Type::null, nullptr, 0);
}

void PackedRows::appendInteger(qint64 value)
{
    appendTagged(Type::integer, &value, sizeof value);
}

void PackedRows::appendReal(double value)
{
    appendTagged(Type::real, &value, sizeof value);
}

void PackedRows::appendText(std::string_view text)
{
    const auto type = static_cast<unsigned>(Type::text);
    if (text.size() < kLongText) {
        char* at = room(1 + text.size());
        *at = static_cast<char>(type | (text.size() << kTypeBits));
        if (!text.empty())
            std::memcpy(at + 1, text.data(), text.size());
        return;
    }
    const auto length = static_cast<std::uint32_t>(text.size());
    char* at = room(1 + sizeof length + text.size());
    *at = static_cast<char>(type | (kLongText << kTypeBits));
    std::memcpy(at + 1, &length, sizeof length);
    std::memcpy(at + 1 + sizeof length, text.data(), text.size());
}

PackedRows::Cursor PackedRows::row(qsizetype index) const
{
    const Place& start = m_rowStarts[static_cast<std::size_t>(index)];
    return Cursor(*this, start.block, start.offset);
}

PackedRows::Value PackedRows::Cursor::next()
{
    // A value never straddles two blocks: at the end of one, the next value opens the next.
    while (m_offset == m_rows->m_blocks[m_block].used) {
        ++m_block;
        m_offset = 0;
    }
    const char* at = m_rows->m_blocks[m_block].bytes.get() + m_offset;
    const auto tag = static_cast<unsigned char>(*at);
    Value value;
    value.type = static_cast<Type>(tag & kTypeMask);
    ++at;
    switch (value.type) {
    case Type::null:
        m_offset += 1;
        break;
    case Type::integer:
        value.integer = load<qint64>(at);
        m_offset += 1 + sizeof(qint64);
        break;
    case Type::real:
        value.real = load<double>(at);
        m_offset += 1 + sizeof(double);
        break;
    case Type::text: {
        const std::size_t shortLength = tag >> kTypeBits;
        if (shortLength < kLongText) {
            value.text = std::string_view(at, shortLength);
            m_offset += 1 + shortLength;
            break;
        }
        const auto length = load<std::uint32_t>(at);
        value.text = std::string_view(at + sizeof length, length);
        m_offset += 1 + sizeof length + length;
        break;
    }
    }
    return value;
}
