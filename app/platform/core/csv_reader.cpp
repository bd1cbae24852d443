/*
 * Walks the bytes once with a single position that moves only forward. Each field reader stops on
 * the byte that ends the field, and the record loop then takes that byte to decide whether the
 * record goes on. Reading builds the fields and remembers an unclosed quote, while skipping
 * follows the same quoting rules and builds nothing.
 */
#include "platform/core/csv_reader.h"

namespace {

constexpr char kQuote = '"';
constexpr char kLineFeed = '\n';

class CsvScanner {
public:
    CsvScanner(QByteArrayView bytes, char separator) : m_bytes(bytes), m_separator(separator) {}

    void run(const CsvReader::RecordHandler& onRecord)
    {
        QList<QByteArray> fields;
        while (m_pos < m_bytes.size()) {
            fields.clear();
            record(fields);
            onRecord(fields);
        }
    }

    // Passes over one record without keeping its fields: true when a record follows it.
    bool skipRecord()
    {
        for (;;) {
            skipField();
            if (m_pos >= m_bytes.size())
                return false;
            // A line feed as the last byte starts no further record: "a\n" gives false, "a\nb"
            // true.
            if (m_bytes.at(m_pos++) == kLineFeed)
                return m_pos < m_bytes.size();
        }
    }

    std::optional<qsizetype> unclosedQuoteLine() const
    {
        if (!m_unclosedQuote)
            return std::nullopt;
        // Counts every line feed before the quote, those inside quoted fields included, so this is
        // a line of the input and not a record number.
        return 1 + m_bytes.first(*m_unclosedQuote).count(kLineFeed);
    }

private:
    void record(QList<QByteArray>& fields)
    {
        for (;;) {
            fields.append(field());
            // After a final separator the loop has already come round once more, so "a;" gives two
            // fields, the second empty.
            if (m_pos >= m_bytes.size())
                return;
            if (m_bytes.at(m_pos++) == kLineFeed)
                return;
        }
    }

    // Reads one field and stops on the separator or line feed that ends it, without taking it.
    QByteArray field()
    {
        if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == kQuote)
            return quotedField();
        const QByteArrayView run = plainRun();
        // Points into the input without copying, so no zero byte need follow the field.
        return QByteArray::fromRawData(run.data(), run.size());
    }

    // Must move exactly as field() does, or the two would disagree on where a record ends.
    void skipField()
    {
        if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != kQuote) {
            plainRun();
            return;
        }
        ++m_pos;
        for (;;) {
            const qsizetype close = m_bytes.indexOf(kQuote, m_pos);
            if (close < 0) {
                m_pos = m_bytes.size();
                return;
            }
            m_pos = close + 1;
            if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == kQuote) {
                ++m_pos;
                continue;
            }
            plainRun();
            return;
        }
    }

    QByteArrayView plainRun()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size() && !endsField(m_bytes.at(m_pos)))
            ++m_pos;
        return m_bytes.sliced(start, m_pos - start);
    }

    QByteArray quotedField()
    {
        // The opening quote's place is kept for unclosedQuoteLine().
        const qsizetype opening = m_pos++;
        QByteArray value;
        for (;;) {
            const qsizetype close = m_bytes.indexOf(kQuote, m_pos);
            if (close < 0) {
                // An unclosed quote takes the rest of the bytes as they stand.
                m_unclosedQuote = opening;
                value += m_bytes.sliced(m_pos);
                m_pos = m_bytes.size();
                return value;
            }
            value += m_bytes.sliced(m_pos, close - m_pos);
            m_pos = close + 1;
            if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == kQuote) {
                // A doubled quote adds one quote and the field goes on: "a""b"c is read as a"bc.
                value += kQuote;
                ++m_pos;
                continue;
            }
            // Whatever follows the closing quote up to the separator still belongs to the field.
            value += plainRun();
            return value;
        }
    }

    bool endsField(char c) const { return c == m_separator || c == kLineFeed; }

    const QByteArrayView m_bytes;
    const char m_separator;
    qsizetype m_pos = 0;
    // Set at most once, since an unclosed field uses up the input.
    std::optional<qsizetype> m_unclosedQuote;
};

} // namespace

std::optional<qsizetype> CsvReader::forEachRecord(QByteArrayView bytes, char separator, const RecordHandler& onRecord)
{
    CsvScanner scanner(bytes, separator);
    scanner.run(onRecord);
    return scanner.unclosedQuoteLine();
}

bool CsvReader::holdsSecondRecord(QByteArrayView bytes, char separator)
{
    return CsvScanner(bytes, separator).skipRecord();
}

char CsvReader::separatorOf(QByteArrayView bytes)
{
    const qsizetype lineEnd = bytes.indexOf(kLineFeed);
    // Without a line feed, all the bytes are the first line.
    const QByteArrayView firstLine = lineEnd < 0 ? bytes : bytes.first(lineEnd);
    return firstLine.contains(';') ? ';' : ',';
}
