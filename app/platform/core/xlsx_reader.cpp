/*
 * Turns the bytes of a workbook into rows of cell texts. The archive's relationships lead to the
 * workbook part, which names the first sheet and, through its own relationships, the optional text
 * and style parts. Those two are loaded before the sheet, because a cell may store just an index
 * into them. A parser then walks the sheet once, choosing a cell's text from its type and number
 * format and turning day counts into ISO text. Archive errors raised while parts are read are
 * rethrown as the reader's own.
 */
#include "platform/core/xlsx_reader.h"

#include "platform/core/zip_archive.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using NumberKind = XlsxReader::NumberKind;

constexpr qint64 kMsPerDay = 86400000;
constexpr int kMaxColumns = 16384;  // XFD, the last column a workbook can have

struct Relationship {
    QString type;
    QString target;  // path inside the archive
};

// Where the workbook's parts stand, read from its relationships.
struct WorkbookParts {
    QString sheet;
    QString sheetName;
    // None when the archive has no such part: a workbook without shared texts may omit it.
    std::optional<QString> sharedStrings;
    std::optional<QString> styles;
    bool date1904 = false;
};

// Marked noreturn so that a function can end on it without a return value.
[[noreturn]] void fail(const QString& message)
{
    throw XlsxReader::Error(message);
}

// The XML loops end at an error just as they do at the end of the document, so this has to follow
// them, or a truncated part would pass as complete.
void failWhenBroken(const QXmlStreamReader& xml, const QString& part)
{
    if (xml.hasError())
        fail(QStringLiteral("la partie « %1 » du classeur est illisible (ligne %2).").arg(part).arg(xml.lineNumber()));
}

// Keeps the trailing slash so that a file name can be appended directly: xl/workbook.xml gives
// xl/, and a name without a slash gives an empty string.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A leading slash means the archive's root; otherwise the target is relative to the folder, so xl/
// and worksheets/sheet1.xml give xl/worksheets/sheet1.xml. Steps such as ../ are folded because
// the archive is searched by the whole name.
QString resolve(const QString& folder, const QString& target)
{
    const QString path = target.startsWith(u'/') ? target.mid(1) : folder + target;
    return QDir::cleanPath(path);
}

// The r:id of a sheet, whichever relationships namespace the workbook uses.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    // Asking for some namespace tells r:id from a plain id attribute without fixing which
    // namespace it is.
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    return {};
}

// XML allows both spellings of true; other text, or a missing attribute, counts as false.
bool isTrue(QStringView value)
{
    return value == u"1" || value == u"true";
}

// Maps relationship ids to their type and resolved target. A missing part gives an empty map,
// leaving callers to fall back on usual names or to report what they cannot find.
QHash<QString, Relationship> readRelationships(const ZipArchive& zip, const QString& relsPart, const QString& folder)
{
    QHash<QString, Relationship> relationships;
    if (!zip.contains(relsPart))
        return relationships;
    QXmlStreamReader xml(zip.read(relsPart, XlsxReader::maxPartSize));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // External targets lie outside the archive, so they must not be resolved as paths inside
        // it.
        if (attributes.value(QLatin1StringView("TargetMode")) == u"External")
            continue;
        relationships.insert(attributes.value(QLatin1StringView("Id")).toString(),
                             {attributes.value(QLatin1StringView("Type")).toString(), resolve(folder, attributes.value(QLatin1StringView("Target")).toString())});
    }
    failWhenBroken(xml, relsPart);
    return relationships;
}

// Compares the end of the type because its leading part differs between the transitional and
// strict variants of the format. With several matches any one may come back, as a hash has no set
// order.
std::optional<QString> partOfType(const QHash<QString, Relationship>& relationships, QStringView typeEnd)
{
    for (const Relationship& relationship : relationships)
        if (relationship.type.endsWith(typeEnd))
            return relationship.target;
    return std::nullopt;
}

// Takes the usual path when the package relationships name no main document. The part must then
// exist, which is what tells a workbook from another kind of zip.
QString workbookPart(const ZipArchive& zip)
{
    const QHash<QString, Relationship> root = readRelationships(zip, QStringLiteral("_rels/.rels"), QString());
    const QString part = partOfType(root, u"/officeDocument").value_or(QStringLiteral("xl/workbook.xml"));
    if (!zip.contains(part))
        fail(QStringLiteral("le fichier n'est pas un classeur Excel (.xlsx)."));
    return part;
}

// Works in two steps: the workbook part gives the first sheet's name and relationship id, then the
// part's own relationships turn that id into a path.
WorkbookParts readWorkbook(const ZipArchive& zip)
{
    const QString part = workbookPart(zip);
    WorkbookParts parts;
    QString sheetId;
    bool sheetFound = false;
    QXmlStreamReader xml(zip.read(part, XlsxReader::maxPartSize));
    // Stops at the first sheet and leaves the rest of the part unread. The date system is known by
    // then, as the format places workbookPr before the sheets.
    while (!xml.atEnd() && !sheetFound) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            parts.date1904 = isTrue(xml.attributes().value(QLatin1StringView("date1904")));
        } else if (xml.name() == u"sheet") {
            sheetId = relationshipId(xml.attributes());
            parts.sheetName = xml.attributes().value(QLatin1StringView("name")).toString();
            sheetFound = true;
        }
    }
    failWhenBroken(xml, part);
    if (!sheetFound)
        fail(QStringLiteral("le classeur ne contient aucune feuille."));
    const QString folder = folderOf(part);
    const QString fileName = part.mid(folder.size());
    // For xl/workbook.xml this reads xl/_rels/workbook.xml.rels.
    const QHash<QString, Relationship> relationships =
        readRelationships(zip, folder + QStringLiteral("_rels/") + fileName + QStringLiteral(".rels"), folder);
    const auto sheet = relationships.constFind(sheetId);
    if (sheet == relationships.cend() || !zip.contains(sheet->target))
        fail(QStringLiteral("la feuille « %1 » est introuvable dans le classeur.").arg(parts.sheetName));
    parts.sheet = sheet->target;
    // Takes the path a relationship states, else the usual one, and gives none when the archive
    // lacks it, so a missing optional part is no error.
    const auto present = [&](std::optional<QString> found, const QString& usual) -> std::optional<QString> {
        const QString path = found.value_or(folder + usual);
        return zip.contains(path) ? std::optional<QString>(path) : std::nullopt;
    };
    parts.sharedStrings = present(partOfType(relationships, u"/sharedStrings"), QStringLiteral("sharedStrings.xml"));
    parts.styles = present(partOfType(relationships, u"/styles"), QStringLiteral("styles.xml"));
    return parts;
}

// Reads the text runs of a string item (<si> or <is>), the reader standing on its start; leaves
// it on the item's end. Phonetic guides are not part of the text.
QString richText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    // Depth counts the open elements, the item itself included. Reading or skipping an element
    // also consumes its end, so text and phonetic elements are not counted: an item with one run
    // holding one text goes 1, 2, 1, 0.
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

QStringList readSharedStrings(const ZipArchive& zip, const QString& part)
{
    QStringList strings;
    QXmlStreamReader xml(zip.read(part, XlsxReader::maxPartSize));
    while (!xml.atEnd()) {
        // Cells refer to a string by its position, so an empty item must still add its entry.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(richText(xml));
    }
    failWhenBroken(xml, part);
    return strings;
}

// The kind of number of each cell format (the cell's s attribute is its index).
QList<NumberKind> readCellFormats(const ZipArchive& zip, const QString& part)
{
    // Custom format codes by id. The format places them ahead of the cell formats, so they are
    // known when the first cell format is read.
    QHash<int, QString> codes;
    QList<NumberKind> kinds;
    // The same xf element also occurs under cellStyleXfs; counting those would shift the indexes
    // that cells use.
    bool inCellFormats = false;
    QXmlStreamReader xml(zip.read(part, XlsxReader::maxPartSize));
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"numFmt") {
            codes.insert(attributes.value(QLatin1StringView("numFmtId")).toInt(), attributes.value(QLatin1StringView("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == u"xf") {
            const int id = attributes.value(QLatin1StringView("numFmtId")).toInt();
            // A built-in id normally has no code in the file; the empty string found for it makes
            // kindOfFormat go by the id.
            kinds.append(XlsxReader::kindOfFormat(id, codes.value(id)));
        }
    }
    failWhenBroken(xml, part);
    return kinds;
}

// 0 for A; -1 when the reference starts with no letter or names a column past the last.
int columnOf(QStringView reference)
{
    // Base 26 with digits from 1 to 26: AB12 gives 1 * 26 + 2 = 28, returned as 27, the row digits
    // having ended the loop.
    int column = 0;
    qsizetype letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'A' && u <= u'Z')
            digit = u - u'A' + 1;
        else if (u >= u'a' && u <= u'z')
            digit = u - u'a' + 1;
        else
            break;
        column = column * 26 + digit;
        // Tested after every letter, which also keeps the sum far from overflow. XFD reaches 16384
        // and passes; XFE does not.
        if (++letters > 3 || column > kMaxColumns)
            return -1;
    }
    return letters == 0 ? -1 : column - 1;
}

// A date cell written as ISO text; a moment stated without a zone is taken as universal time.
QString dateTimeText(QStringView iso)
{
    const QString text = iso.toString();
    if (const QDate date = QDate::fromString(text, Qt::ISODate); date.isValid())
        return date.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
    // The added Z keeps a moment without a zone from being read as local time. When that does not
    // parse, the text is tried as it stands, and text that still fails is handed back unchanged.
    QDateTime moment = QDateTime::fromString(text + u'Z', Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return text;
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// Keeps references to the caller's two lists, which must outlive it. The running text size is
// never reset, so one parser serves one sheet.
class SheetParser {
public:
    SheetParser(const QStringList& sharedStrings, const QList<NumberKind>& kinds, bool date1904)
        : m_sharedStrings(sharedStrings), m_kinds(kinds), m_date1904(date1904)
    {
    }

    QList<XlsxReader::Row> parse(const QByteArray& bytes, const QString& part)
    {
        QXmlStreamReader xml(bytes);
        QList<XlsxReader::Row> rows;
        int nextRow = 0;
        bool ordered = true;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
                continue;
            XlsxReader::Row row = readRow(xml, nextRow);
            // Advanced even for a row dropped as empty, since the next row may state no number and
            // then takes the one after this.
            nextRow = row.number + 1;
            if (row.cells.isEmpty())
                continue;
            // Sorting is needed when a number fails to rise. The sort is stable, so rows that
            // share a number stay separate and in file order.
            if (!rows.isEmpty() && rows.last().number >= row.number)
                ordered = false;
            rows.append(std::move(row));
        }
        failWhenBroken(xml, part);
        if (!ordered)
            std::stable_sort(rows.begin(), rows.end(),
                             [](const XlsxReader::Row& a, const XlsxReader::Row& b) { return a.number < b.number; });
        return rows;
    }

private:
    XlsxReader::Row readRow(QXmlStreamReader& xml, int expected)
    {
        XlsxReader::Row row;
        bool ok = false;
        const int stated = xml.attributes().value(QLatin1StringView("r")).toInt(&ok);
        // Stated numbers start at 1. A missing, unreadable, zero or negative one gives way to the
        // expected number.
        row.number = ok && stated > 0 ? stated - 1 : expected;
        int nextColumn = 0;
        // Returns false at the row's own end, provided each child is consumed whole; hence the
        // skip for anything but a cell.
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            std::optional<XlsxReader::Cell> cell = readCell(xml, nextColumn);
            if (!cell)
                continue;
            nextColumn = cell->column + 1;
            row.cells.append(std::move(*cell));
        }
        return row;
    }

    // Leaves the reader on the cell's end; none for a cell without a value.
    std::optional<XlsxReader::Cell> readCell(QXmlStreamReader& xml, int expectedColumn)
    {
        // Held in a local copy because the reference is a view into it and the reader moves on to
        // the children below.
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView reference = attributes.value(QLatin1StringView("r"));
        const int column = reference.isEmpty() ? expectedColumn : columnOf(reference);
        const CellType type = cellTypeOf(attributes.value(QLatin1StringView("t")));
        // A cell without this attribute gets 0, the first cell format.
        const int format = attributes.value(QLatin1StringView("s")).toInt();
        std::optional<QString> value;
        std::optional<QString> inlineText;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == u"is")
                inlineText = richText(xml);
            else
                xml.skipCurrentElement();
        }
        // The upper bound matters for a cell without a reference: after one in XFD it would be
        // expected at 16384, past the last column. columnOf already bounds the others.
        if (column < 0 || column >= kMaxColumns)
            fail(QStringLiteral("la feuille désigne une cellule invalide (« %1 »).").arg(reference.toString()));
        std::optional<QString> text = cellText(type, format, value, inlineText);
        if (!text)
            return std::nullopt;
        countText(text->size());
        return XlsxReader::Cell{column, std::move(*text)};
    }

    enum class CellType { number, shared, inlineText, text, boolean, date };

    // A missing or unknown type counts as a number; cellText still gives the saved text when the
    // value does not parse as one.
    static CellType cellTypeOf(QStringView type)
    {
        if (type == u"s")
            return CellType::shared;
        if (type == u"inlineStr")
            return CellType::inlineText;
        // The saved text result of a formula and an error code such as #N/A are both shown as they
        // are.
        if (type == u"str" || type == u"e")
            return CellType::text;
        if (type == u"b")
            return CellType::boolean;
        if (type == u"d")
            return CellType::date;
        return CellType::number;
    }

    std::optional<QString> cellText(CellType type, int format, const std::optional<QString>& value,
                                    const std::optional<QString>& inlineText) const
    {
        // Handled before the test for a missing value, as inline text normally comes without a
        // value element.
        if (type == CellType::inlineText)
            return inlineText ? inlineText : value;
        if (!value)
            return std::nullopt;
        switch (type) {
        case CellType::shared: return sharedString(*value);
        case CellType::text: return value;
        case CellType::boolean: return isTrue(*value) ? QStringLiteral("true") : QStringLiteral("false");
        case CellType::date: return dateTimeText(*value);
        // Numbers leave the switch to be formatted below. Inline text has already returned and is
        // listed to keep the switch complete.
        case CellType::number:
        case CellType::inlineText: break;
        }
        bool ok = false;
        const double number = value->toDouble(&ok);
        if (!ok)
            return value;
        // An index outside the list counts as a plain number, as does any index when the workbook
        // has no styles part.
        const NumberKind kind = format >= 0 && format < m_kinds.size() ? m_kinds.at(format) : NumberKind::number;
        if (kind == NumberKind::number)
            return XlsxReader::numberText(number);
        return XlsxReader::serialText(number, kind, m_date1904);
    }

    QString sharedString(const QString& value) const
    {
        bool ok = false;
        const int index = value.toInt(&ok);
        // A bad index ends the whole read, since an empty text in its place would look like real
        // data.
        if (!ok || index < 0 || index >= m_sharedStrings.size())
            fail(QStringLiteral("le texte partagé n° %1 manque dans le classeur.").arg(value));
        return m_sharedStrings.at(index);
    }

    // Counted before the rows are used: a text shared by every cell is held once here, but each
    // cell's copy is its own once it is trimmed or encoded.
    void countText(qsizetype size)
    {
        m_textSize += size;
        if (m_textSize > XlsxReader::maxSheetText)
            fail(QStringLiteral("le texte des cellules dépasse 64 Mio une fois le classeur décompressé."));
    }

    const QStringList& m_sharedStrings;
    const QList<NumberKind>& m_kinds;
    bool m_date1904;
    qint64 m_textSize = 0;
};

// The format code without what never decides the kind: quoted and escaped text, fill and
// padding characters, colours and locales; elapsed-time brackets ([h], [mm], [ss]) stay.
QString significantPart(const QString& code)
{
    QString kept;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break;  // the first section says how positive numbers show
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote moves i to the end and so finishes the loop; otherwise the loop's
            // own step passes the closing quote.
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The backslash escapes the next character, the underscore leaves its width and the
            // asterisk repeats it, so that character goes too: the d of 0_d is no day.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1).toLower();
            // Elapsed time is one letter h, m or s, repeated or not: [hh] is kept as hh, while
            // [Red] and [$-40C] are dropped.
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && (inside.at(0) == u'h' || inside.at(0) == u'm' || inside.at(0) == u's'))
                kept += inside;
            i = close < 0 ? code.size() : close;
        } else {
            kept += c.toLower();
        }
    }
    // The m of this marker is neither a month nor minutes. Letters were lowered above, so one
    // spelling is enough.
    kept.remove(QStringLiteral("am/pm"));
    kept.remove(QStringLiteral("a/p"));
    return kept;
}

} // namespace

// Goes by the built-in id when there is no code, else by the letters left in the code. An m is
// ambiguous: beside h or s it means minutes, otherwise a month. So mmm yyyy is a date, mm:ss a
// time, and d/m h:mm both.
XlsxReader::NumberKind XlsxReader::kindOfFormat(int numFmtId, const QString& formatCode)
{
    if (formatCode.isEmpty()) {
        if ((numFmtId >= 14 && numFmtId <= 17))
            return NumberKind::date;
        if (numFmtId == 22)
            return NumberKind::dateTime;
        if ((numFmtId >= 18 && numFmtId <= 21) || (numFmtId >= 45 && numFmtId <= 47))
            return NumberKind::time;
        return NumberKind::number;
    }
    const QString code = significantPart(formatCode);
    if (code == u"general" || code == u"@")
        return NumberKind::number;
    const bool day = code.contains(u'd') || code.contains(u'y');
    const bool clock = code.contains(u'h') || code.contains(u's');
    if (day && clock)
        return NumberKind::dateTime;
    if (day || (code.contains(u'm') && !clock))
        return NumberKind::date;
    if (clock)
        return NumberKind::time;
    return NumberKind::number;
}

QString XlsxReader::numberText(double value)
{
    // A whole number below 1e18 fits a qint64 and is written in full, without an exponent.
    // Fractions, larger values, infinities and NaN take the general form below, where 0.1 stays
    // 0.1.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e18)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString XlsxReader::serialText(double serial, NumberKind kind, bool date1904)
{
    // Bounds the count before it is multiplied and rounded to an integer. The last day of year
    // 9999 is 2958465 in the 1900 system, so 3e6 leaves room for every date that can be written;
    // anything beyond is shown as a number.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6)
        return numberText(serial);
    if (kind == NumberKind::time) {
        // Taking the fraction from the floor makes 1.75 and -0.25 both 0.75, that is 64800 seconds
        // or 18:00:00. Rounding can reach 86400, which wraps to midnight because a time has no day
        // to carry into.
        qint64 seconds = std::llround((serial - std::floor(serial)) * 86400.0);
        if (seconds >= 86400)
            seconds -= 86400;
        return QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    }
    // The serial is rounded before it is split, so a moment a hair before midnight carries into
    // the next day. 45292.5 splits into 45292 days and 43200000 ms: 2024-01-01T12:00:00.000Z in
    // the 1900 system.
    const qint64 ms = std::llround(serial * double(kMsPerDay));
    qint64 days = ms / kMsPerDay;
    qint64 msOfDay = ms % kMsPerDay;
    // Integer division cuts toward zero, so a negative remainder borrows a day: -0.25 gives day 0
    // and -21600000 ms, corrected to day -1 and 64800000 ms.
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    // Excel counts a 29 February 1900 that never was (day 60): the days before it stand one
    // later from the usual epoch of 30 December 1899.
    if (!date1904 && days > 0 && days < 60)
        ++days;
    // In the 1900 system serial 1 was raised to 2 and gives 1 January 1900; serial 61 is not
    // shifted and gives 1 March 1900.
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(days);
    // A negative serial within the first bound can still fall before year 1, which the four-digit
    // form cannot write.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return numberText(serial);
    // A date format hides the time of day, so 45292.5 gives midnight under it.
    const QTime time = kind == NumberKind::date ? QTime(0, 0) : QTime::fromMSecsSinceStartOfDay(int(msOfDay));
    return date.toString(Qt::ISODate) + u'T' + time.toString(QStringLiteral("HH:mm:ss.zzz")) + u'Z';
}

QList<XlsxReader::Row> XlsxReader::firstSheet(const QByteArray& content)
{
    const std::unique_ptr<ZipArchive> zip = ZipArchive::open(content);
    if (!zip) {
        // Content that did not open as a zip but bears the signature of the older binary format
        // gets its own message, which tells the user what to do.
        if (content.startsWith("\xD0\xCF\x11\xE0"))
            fail(QStringLiteral("les classeurs Excel 97-2003 (.xls) ne sont pas pris en charge ; "
                                "enregistrez le fichier au format .xlsx."));
        fail(QStringLiteral("le fichier n'est pas un classeur Excel (.xlsx)."));
    }
    try {
        const WorkbookParts parts = readWorkbook(*zip);
        // Both lists must be complete before the sheet is parsed, and they live in this block
        // because the parser only refers to them.
        const QStringList sharedStrings = parts.sharedStrings ? readSharedStrings(*zip, *parts.sharedStrings) : QStringList();
        const QList<NumberKind> kinds = parts.styles ? readCellFormats(*zip, *parts.styles) : QList<NumberKind>();
        return SheetParser(sharedStrings, kinds, parts.date1904).parse(zip->read(parts.sheet, maxPartSize), parts.sheet);
    } catch (const ZipArchive::Error& error) {
        fail(QString::fromUtf8(error.what()));
    }
}
