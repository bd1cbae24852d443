#include "pages/student/student_file_reader.h"

#include "platform/core/csv_reader.h"
#include "platform/core/windows_western_text.h"
#include "platform/core/xlsx_reader.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <optional>

namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.unicode() == 0xFEFF;
}

bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), isTrimmed);
}

// Builds the rows under one header: where each header position goes, and the values of the row
// being read, in the order of the names.
class RowBuilder {
public:
    explicit RowBuilder(const QStringList& headerCells)
    {
        m_slotOfPosition.reserve(headerCells.size());
        QHash<QString, qsizetype> slotOfName;
        for (const QString& cell : headerCells) {
            const QString name = StudentFileReader::columnName(cell);
            const auto known = slotOfName.constFind(name);
            const qsizetype slot = known != slotOfName.cend() ? *known : m_colonnes.size();
            if (known == slotOfName.cend()) {
                slotOfName.insert(name, slot);
                m_colonnes.append(name);
            }
            m_slotOfPosition.append(slot);
        }
        m_lastPositionOfSlot.resize(m_colonnes.size());
        for (qsizetype position = 0; position < m_slotOfPosition.size(); ++position)
            m_lastPositionOfSlot[m_slotOfPosition.at(position)] = position;
        m_values.resize(m_colonnes.size());
        m_lignes = ImportLignes(m_colonnes);
    }

    qsizetype headerSize() const { return m_slotOfPosition.size(); }

    void clear() { std::fill(m_values.begin(), m_values.end(), QByteArray()); }

    // A name that occurs twice takes the value at its last position, empty when the line
    // stops before it. The value is trimmed UTF-8.
    void set(qsizetype position, const QByteArray& value)
    {
        const qsizetype slot = m_slotOfPosition.at(position);
        if (m_lastPositionOfSlot.at(slot) == position)
            m_values[slot] = value;
    }

    void addRow() { m_lignes.append(m_values); }

    StudentFileReader::Contenu take() { return {std::move(m_colonnes), std::move(m_lignes), std::nullopt}; }

private:
    QStringList m_colonnes;
    ImportLignes m_lignes;
    QList<qsizetype> m_slotOfPosition;
    QList<qsizetype> m_lastPositionOfSlot;
    QList<QByteArray> m_values;
};

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A CSV field as its text, in the encoding the whole file is in.
QString fieldText(const QByteArray& raw, bool utf8)
{
    return utf8 ? QString::fromUtf8(raw) : WindowsWesternText::decode(raw);
}

// A CSV field trimmed, as UTF-8. An ASCII field is cut in place (most are); the view it gives
// lives as long as the field.
QByteArray fieldValue(const QByteArray& raw, bool utf8)
{
    if (!isAscii(raw))
        return StudentFileReader::trimmed(fieldText(raw, utf8)).toUtf8();
    qsizetype start = 0;
    qsizetype end = raw.size();
    while (start < end && isAsciiSpace(raw.at(start)))
        ++start;
    while (end > start && isAsciiSpace(raw.at(end - 1)))
        --end;
    return QByteArray::fromRawData(raw.constData() + start, end - start);
}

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

StudentFileReader::Contenu StudentFileReader::parseCsv(const QByteArray& bytes)
{
    // UTF-8 (with or without its byte-order mark) when the bytes are valid UTF-8, else the Western code page of Windows. Separators, quotes and line
    // feeds are single bytes in either: the fields are cut from the bytes, and only a field's
    // own text is decoded.
    QByteArrayView text(bytes);
    const bool utf8 = text.isValidUtf8();
    if (utf8 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const char separator = CsvReader::separatorOf(text);
    if (!CsvReader::holdsSecondRecord(text, separator))
        return {};
    std::optional<RowBuilder> builder;
    const auto unclosedQuote = CsvReader::forEachRecord(text, separator, [&](const QList<QByteArray>& fields) {
        if (!builder) {
            QStringList header;
            header.reserve(fields.size());
            for (const QByteArray& field : fields)
                header.append(fieldText(field, utf8));
            builder.emplace(header);
            return;
        }
        builder->clear();
        bool blank = true;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QByteArray value = fieldValue(fields.at(i), utf8);
            blank = blank && value.isEmpty();
            if (i < builder->headerSize())
                builder->set(i, value);
        }
        if (!blank)
            builder->addRow();
    });
    Contenu contenu = builder->take();
    contenu.guillemetNonFerme = unclosedQuote;
    return contenu;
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
            builder.set(cell.column, trimmed(cell.text).toUtf8());
        builder.addRow();
    }
    return builder.take();
}

QString StudentFileReader::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}
