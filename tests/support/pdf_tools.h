#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

// Reads PDF documents back with poppler's command-line tools.
class PdfTools {
public:
    // Lines of pdfinfo's report ("Pages:", "Page size:", ...), keyed by their label; with
    // firstPage..lastPage, one "Page    N size" entry a page.
    static QMap<QString, QString> info(const QByteArray& pdf, int firstPage = 0, int lastPage = 0);
    static int pageCount(const QByteArray& pdf);
    // Page sizes in points with two decimals, "226.77 x 595.28".
    static QStringList pageSizes(const QByteArray& pdf);
    // Font names of pdffonts' table.
    static QStringList fonts(const QByteArray& pdf);
    // The text in reading layout, one entry a non-blank line, blanks runs folded to one blank.
    static QStringList lines(const QByteArray& pdf, int page = 0);
    // Each word with its box in points from the page's top left corner, in reading order.
    struct Word {
        QString text;
        QRectF box;
        int page = 1;
    };
    static QList<Word> words(const QByteArray& pdf);
    // Pages as PNG files in folder (prefix-1.png, ...), for looking at them.
    static QStringList renderPng(const QByteArray& pdf, const QString& folder, const QString& prefix, int dpi = 110);

private:
    static QString run(const QString& program, QStringList arguments, const QByteArray& pdf);
};
