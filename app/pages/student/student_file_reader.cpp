#include "pages/student/student_file_reader.h"

#include "platform/core/csv_reader.h"
#include "platform/core/xlsx_reader.h"

#include <QStringDecoder>

#include <algorithm>
#include <numeric>

namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), isTrimmed);
}

// Builds the rows under one header: where each header position goes, and the map's keys in
// their sorted order so that every row's map is filled from its end.
class RowBuilder {
public:
    explicit RowBuilder(const QStringList& headerCells)
    {
        m_slotOfPosition.reserve(headerCells.size());
        for (const QString& cell : headerCells) {
            const QString name = StudentFileReader::columnName(cell);
            qsizetype slot = m_contenu.colonnes.indexOf(name);
            if (slot < 0) {
                slot = m_contenu.colonnes.size();
                m_contenu.colonnes.append(name);
            }
            m_slotOfPosition.append(slot);
        }
        m_lastPositionOfSlot.resize(m_contenu.colonnes.size());
        for (qsizetype position = 0; position < m_slotOfPosition.size(); ++position)
            m_lastPositionOfSlot[m_slotOfPosition.at(position)] = position;
        m_sortedSlots.resize(m_contenu.colonnes.size());
        std::iota(m_sortedSlots.begin(), m_sortedSlots.end(), 0);
        std::sort(m_sortedSlots.begin(), m_sortedSlots.end(),
                  [this](qsizetype a, qsizetype b) { return m_contenu.colonnes.at(a) < m_contenu.colonnes.at(b); });
        m_values.resize(m_contenu.colonnes.size());
    }

    qsizetype headerSize() const { return m_slotOfPosition.size(); }

    void clear() { std::fill(m_values.begin(), m_values.end(), QString()); }

    // A name that occurs twice takes the value at its last position, empty when the line
    // stops before it.
    void set(qsizetype position, const QString& raw)
    {
        const qsizetype slot = m_slotOfPosition.at(position);
        if (m_lastPositionOfSlot.at(slot) == position)
            m_values[slot] = StudentFileReader::trimmed(raw);
    }

    void addRow()
    {
        StudentFileReader::Ligne row;
        for (const qsizetype slot : m_sortedSlots)
            row.insert(row.cend(), m_contenu.colonnes.at(slot), m_values.at(slot));
        m_contenu.lignes.append(std::move(row));
    }

    StudentFileReader::Contenu take() { return std::move(m_contenu); }

private:
    StudentFileReader::Contenu m_contenu;
    QList<qsizetype> m_slotOfPosition;
    QList<qsizetype> m_lastPositionOfSlot;
    QList<qsizetype> m_sortedSlots;
    QStringList m_values;
};

} // namespace

QString StudentFileReader::trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

QString StudentFileReader::columnName(const QString& headerCell)
{
    return trimmed(headerCell).toLower().replace(u' ', u'_');
}

QString StudentFileReader::decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

StudentFileReader::Contenu StudentFileReader::parseCsv(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    const QList<QStringList> records = CsvReader::records(text, CsvReader::separatorOf(text));
    if (records.size() < 2)
        return {};
    RowBuilder builder(records.first());
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& fields = records.at(r);
        if (std::all_of(fields.cbegin(), fields.cend(), isBlank))
            continue;
        builder.clear();
        const qsizetype count = std::min(fields.size(), builder.headerSize());
        for (qsizetype i = 0; i < count; ++i)
            builder.set(i, fields.at(i));
        builder.addRow();
    }
    return builder.take();
}

StudentFileReader::Contenu StudentFileReader::parseExcel(const QByteArray& bytes)
{
    const QList<XlsxReader::Row> rows = XlsxReader::firstSheet(bytes);
    if (rows.isEmpty())
        return {};
    // The sheet runs from its first row and column to its last used column.
    int width = 0;
    for (const XlsxReader::Row& row : rows)
        for (const XlsxReader::Cell& cell : row.cells)
            width = std::max(width, cell.column + 1);
    QStringList header(width);
    qsizetype first = 0;
    if (rows.first().number == 0) {
        for (const XlsxReader::Cell& cell : rows.first().cells)
            header[cell.column] = cell.text;
        first = 1;
    }
    RowBuilder builder(header);
    for (qsizetype r = first; r < rows.size(); ++r) {
        const QList<XlsxReader::Cell>& cells = rows.at(r).cells;
        if (std::all_of(cells.cbegin(), cells.cend(), [](const XlsxReader::Cell& cell) { return isBlank(cell.text); }))
            continue;
        builder.clear();
        for (const XlsxReader::Cell& cell : cells)
            builder.set(cell.column, cell.text);
        builder.addRow();
    }
    return builder.take();
}

QString StudentFileReader::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}
