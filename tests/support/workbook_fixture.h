#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

#include <functional>
#include <stdexcept>
#include <utility>

// Real workbooks for reader tests: written by libxlsxwriter, or zipped by hand from given parts
// when a test needs what the writer never writes (the 1904 calendar, a damaged part).
namespace WorkbookFixture {

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the written workbook");
    return file.readAll();
}

// Hands a new workbook to build, then answers the bytes of the file written. With constant
// memory the writer stores texts inline in the sheet instead of in the shared strings.
inline QByteArray write(const std::function<void(lxw_workbook*)>& build, bool constantMemory = false)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw std::runtime_error("cannot create the workbook");
    build(workbook);
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write the workbook");
    return readAll(QString::fromUtf8(path));
}

// One sheet of rows of texts, the first row being the header.
inline QByteArray sheetOfTexts(const QList<QStringList>& rows, bool constantMemory = false)
{
    return write(
        [&](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c)
                    if (!rows[r][c].isEmpty())
                        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        },
        constantMemory);
}

// A zip archive of the given entries, in order.
inline QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.zip"));
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create the zip");
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("cannot add a zip entry");
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write the zip");
    return readAll(path);
}

// The parts of a minimal workbook around one sheet's XML (the sheetData content).
inline QByteArray handMadeWorkbook(const QByteArray& sheetData, const QByteArray& sharedStrings = {},
                                   const QByteArray& styles = {}, bool date1904 = false)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty())
        workbookRels += "<Relationship Id=\"rId3\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    workbookRels += "</Relationships>";
    QList<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">"
         + (date1904 ? QByteArray("<workbookPr date1904=\"1\"/>") : QByteArray())
         + "<sheets><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" + sheetData + "</sheetData></worksheet>"}};
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"), "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main + "\">" + styles + "</styleSheet>"});
    return zipOf(parts);
}

} // namespace WorkbookFixture
