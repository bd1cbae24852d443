#include "platform/core/csv_reader.h"

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kLineFeed = u'\n';

class CsvScanner {
public:
    CsvScanner(const QString& text, QChar separator) : m_text(text), m_separator(separator) {}

    QList<QStringList> records()
    {
        QList<QStringList> result;
        while (m_pos < m_text.size())
            result.append(record());
        return result;
    }

private:
    QStringList record()
    {
        QStringList fields;
        for (;;) {
            fields.append(field());
            if (m_pos >= m_text.size())
                return fields;
            const QChar end = m_text.at(m_pos++);
            if (end == kLineFeed)
                return fields;
        }
    }

    // Reads one field and stops on the separator or line feed that ends it, without taking it.
    QString field()
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == kQuote)
            return quotedField();
        return plainRun();
    }

    QString plainRun()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !endsField(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    QString quotedField()
    {
        ++m_pos;  // the opening quote
        QString value;
        for (;;) {
            const qsizetype close = m_text.indexOf(kQuote, m_pos);
            if (close < 0) {
                // An unclosed quote takes the rest of the text as it stands.
                value += QStringView(m_text).mid(m_pos);
                m_pos = m_text.size();
                return value;
            }
            value += QStringView(m_text).mid(m_pos, close - m_pos);
            m_pos = close + 1;
            if (m_pos < m_text.size() && m_text.at(m_pos) == kQuote) {
                value += kQuote;
                ++m_pos;
                continue;
            }
            // Whatever follows the closing quote up to the separator still belongs to the field.
            value += plainRun();
            return value;
        }
    }

    bool endsField(QChar c) const { return c == m_separator || c == kLineFeed; }

    const QString& m_text;
    const QChar m_separator;
    qsizetype m_pos = 0;
};

} // namespace

QList<QStringList> CsvReader::records(const QString& text, QChar separator)
{
    return CsvScanner(text, separator).records();
}

QChar CsvReader::separatorOf(const QString& text)
{
    const qsizetype lineEnd = text.indexOf(kLineFeed);
    const QStringView firstLine = lineEnd < 0 ? QStringView(text) : QStringView(text).left(lineEnd);
    return firstLine.contains(u';') ? QChar(u';') : QChar(u',');
}
