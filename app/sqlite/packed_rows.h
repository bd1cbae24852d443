#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Rows of SQL values kept as bytes: text as UTF-8, numbers as they are. The rows of a large
// answer cost about their own size, in blocks that never move, and bind to SQLite without a
// conversion. Every row holds the same number of values.
class PackedRows {
public:
    enum class Type : unsigned char { null, integer, real, text };

    struct Value {
        Type type = Type::null;
        qint64 integer = 0;
        double real = 0;
        std::string_view text;
    };

    // Reads the values of rows one after another.
    class Cursor {
    public:
        Value next();

    private:
        friend class PackedRows;
        Cursor(const PackedRows& rows, std::size_t block, std::size_t offset)
            : m_rows(&rows), m_block(block), m_offset(offset)
        {
        }

        const PackedRows* m_rows;
        std::size_t m_block;
        std::size_t m_offset;
    };

    PackedRows() = default;
    PackedRows(PackedRows&&) noexcept = default;
    PackedRows& operator=(PackedRows&&) noexcept = default;

    void startRow();
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(std::string_view text);

    qsizetype rowCount() const { return static_cast<qsizetype>(m_rowStarts.size()); }
    bool isEmpty() const { return m_rowStarts.empty(); }
    // At the first value of the row.
    Cursor row(qsizetype index) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    // A value is at most the 64 MiB a file may hold: blocks and offsets fit in 32 bits.
    struct Place {
        std::uint32_t block;
        std::uint32_t offset;
    };

    char* room(std::size_t size);
    void appendTagged(Type type, const void* payload, std::size_t size);

    std::vector<Block> m_blocks;
    std::vector<Place> m_rowStarts;
};
