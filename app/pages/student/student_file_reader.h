#pragma once

#include "store/app_database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Turns a student list file (CSV, or the first sheet of an xlsx workbook) into rows: one map
// per data line from each header name to the line's trimmed value, blank lines left out.
// Header names are trimmed, lower-cased and have their blanks turned into "_"; a name that
// occurs twice keeps its first position and its last value.
class StudentFileReader {
public:
    using Ligne = AppDatabase::LigneImport;

    struct Contenu {
        QStringList colonnes;  // the header names, each once, in header order
        ImportLignes lignes;
        // CSV: the line where a quote opened that never closes; the lines after it were read
        // into that one field.
        std::optional<qsizetype> guillemetNonFerme;
    };

    // Unicode white space and U+FEFF removed at both ends.
    static QString trimmed(const QString& text);
    static QString columnName(const QString& headerCell);

    // No line: fewer than two records, or only blank lines under the header. The bytes are read
    // in place: a large file is never held a second time as text.
    static Contenu parseCsv(const QByteArray& bytes);
    // Throws XlsxReader::Error when the bytes are no readable workbook.
    static Contenu parseExcel(const QByteArray& bytes);

    // The lower-cased text after the name's last "." (the whole name without one).
    static QString extensionOf(const QString& fileName);
};
