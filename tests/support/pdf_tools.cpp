/*
 * Examines a PDF held in memory by writing it to a temporary file and running a poppler tool on
 * it. Callers of run put {pdf} where the file's path belongs and parse the text that comes back;
 * pageCount and pageSizes build on info instead. Nothing is kept between calls, so each one runs
 * its tool afresh. A tool that fails surfaces as std::runtime_error.
 */
#include "support/pdf_tools.h"

#include "main/ui_wait.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

QString PdfTools::run(const QString& program, QStringList arguments, const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        throw std::runtime_error("cannot write the PDF file");
    // Closing flushes the buffered bytes, so the tool finds the whole document.
    file.close();
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("{pdf}"), path);
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is also false when the program cannot be started, so a tool that is not
    // installed throws just as one that hangs or exits with an error.
    if (!process.waitForFinished(hungWaitMs()) || process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") +
                                  QString::fromUtf8(process.readAllStandardError())).toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QMap<QString, QString> PdfTools::info(const QByteArray& pdf, int firstPage, int lastPage)
{
    QStringList arguments;
    if (firstPage > 0)
        arguments << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l") << QString::number(lastPage);
    arguments << QStringLiteral("{pdf}");
    QMap<QString, QString> result;
    for (const QString& line : run(QStringLiteral("pdfinfo"), arguments, pdf).split(QLatin1Char('\n'))) {
        // Only the first colon splits, so a value such as "10:15:00" stays whole. simplified()
        // folds the padding in "Page    1 size" to "Page 1 size", the key pageSizes looks up.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            result.insert(line.left(colon).simplified(), line.mid(colon + 1).trimmed());
    }
    return result;
}

int PdfTools::pageCount(const QByteArray& pdf)
{
    // A report without a numeric "Pages" entry counts as 0.
    return info(pdf).value(QStringLiteral("Pages")).toInt();
}

QStringList PdfTools::pageSizes(const QByteArray& pdf)
{
    const int count = pageCount(pdf);
    const QMap<QString, QString> entries = info(pdf, 1, count);
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    QStringList sizes;
    for (int page = 1; page <= count; ++page) {
        const QString entry = entries.value(QStringLiteral("Page %1 size").arg(page));
        const QRegularExpressionMatch match = size.match(entry);
        // "595.276 x 841.89 pts (A4)" becomes "595.28 x 841.89". An entry that is missing or does
        // not match gives "0.00 x 0.00", so the list keeps one entry a page.
        sizes << QStringLiteral("%1 x %2").arg(match.captured(1).toDouble(), 0, 'f', 2).arg(match.captured(2).toDouble(), 0, 'f', 2);
    }
    return sizes;
}

QStringList PdfTools::fonts(const QByteArray& pdf)
{
    const QStringList table = run(QStringLiteral("pdffonts"), {QStringLiteral("{pdf}")}, pdf).split(QLatin1Char('\n'));
    QStringList names;
    // The first two lines are the table's column titles and the dashes under them.
    for (int i = 2; i < table.size(); ++i) {
        const QString name = table[i].section(QLatin1Char(' '), 0, 0);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QStringList PdfTools::lines(const QByteArray& pdf, int page)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The final "-" sends the text to standard output, where run collects it.
    arguments << QStringLiteral("{pdf}") << QStringLiteral("-");
    QStringList result;
    for (const QString& line : run(QStringLiteral("pdftotext"), arguments, pdf).split(QLatin1Char('\n'))) {
        // This also strips the form feed that pdftotext puts between pages.
        const QString folded = line.simplified();
        if (!folded.isEmpty())
            result << folded;
    }
    return result;
}

QList<PdfTools::Word> PdfTools::words(const QByteArray& pdf)
{
    const QString xhtml = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("{pdf}"),
                               QStringLiteral("-")},
                              pdf);
    QList<Word> result;
    QXmlStreamReader reader(xhtml);
    // A page's tag comes before its words, so counting the tags numbers the pages from 1.
    int page = 0;
    // atEnd() also turns true on malformed markup, which leaves the words read up to there.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("page")) {
            ++page;
            continue;
        }
        if (reader.name() != QLatin1String("word"))
            continue;
        // Taken before readElementText(), which moves the reader on to the word's end tag.
        const QXmlStreamAttributes at = reader.attributes();
        const QPointF topLeft(at.value(QLatin1String("xMin")).toDouble(), at.value(QLatin1String("yMin")).toDouble());
        const QPointF bottomRight(at.value(QLatin1String("xMax")).toDouble(), at.value(QLatin1String("yMax")).toDouble());
        result << Word{reader.readElementText(), QRectF(topLeft, bottomRight), page};
    }
    return result;
}

QStringList PdfTools::renderPng(const QByteArray& pdf, const QString& folder, const QString& prefix, int dpi)
{
    QDir().mkpath(folder);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("{pdf}"),
         QDir(folder).filePath(prefix)},
        pdf);
    QStringList files;
    // From ten pages on pdftoppm pads the numbers (prefix-01.png), so order by name is page order.
    for (const QString& name : QDir(folder).entryList({prefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        files << QDir(folder).filePath(name);
    return files;
}
