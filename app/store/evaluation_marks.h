#pragma once

#include "models/evaluation_item.h"

#include <QString>

#include <string>
#include <string_view>

class SqliteDatabase;

// The marks of an evaluation, held in its dorvel_cote rows: two installations that each gave an
// evaluation its first marks before either sent them wrote a row each, and every installation
// ends holding both. This piece alone knows how the marks are read across those rows, which row
// a change is written into, and how a pulled map of marks meets a local one.
class EvaluationMarks {
public:
    static const QString& table();
    static const QString& column();
    // Whether the column of the table is the marks column.
    static bool holdsMarks(const QString& table, const QString& column);
    static bool holdsMarks(const QString& table, std::string_view column);

    // Every pupil's mark, as the first row by uuid that gives the pupil a mark has it, pupils in
    // the order the rows first name them; an empty entry hides no other row's mark. A row that
    // cannot be read is passed over and a value that is neither a number nor null reads as no
    // mark, each said once in the log: nothing else of the evaluation is lost.
    static Cotes readNow(SqliteDatabase& db, const QString& evaluationUuid);

    // Writes the given marks (none given writes nothing) into the first row by uuid that can be
    // read, over that row's own marks only, and marks it for the push; without such a row, into a
    // new one. A mark cleared is cleared as well in every later row that gives the pupil one, so
    // that every reader finds it cleared. Marks another row holds are never copied: a pull would
    // take them for marks typed here and keep them over the newer ones another installation
    // sent. Fails with a FormatError before any write for a mark that is not a finite number or
    // too many pupils.
    static void writeNow(SqliteDatabase& db, const QString& evaluationUuid, const Cotes& given);

    // Whether a pulled text of marks stays within the bound the store reads and writes.
    static bool pulledWithinBound(const std::string& utf8);
    // The log line of count pulled rows refused for marks beyond that bound.
    static QString refusalLine(int count);

    // The pull's merges, each an SQL expression over others (columns or parameters), which it
    // reads several times; a value that is not a JSON object on either side is taken whole, as
    // any other column is.

    // A pull that speaks for one pupil alone (a parent's or tutor's): the local map with the
    // pulled map's keys over it, the pupil's own key as the pulled map has it (gone when it has
    // none), the other pupils' keys kept. Binds the pupil, in its place in the text.
    static QString ofOnePupil(const QString& local, const QString& pulled);

    // A row changed here and not yet sent, against what it last received: a pupil's mark changed
    // here since keeps the local value (the push sends it last), every other pupil's mark takes
    // the pulled value, and a pupil only here or only pulled is kept; local keys keep their
    // order, pulled ones follow. A mark is unchanged here as any received value is. Without three
    // maps, otherwise.
    static QString againstReceived(const QString& local, const QString& received, const QString& pulled,
                                   const QString& otherwise);
};
