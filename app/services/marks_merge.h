#pragma once

#include <QString>

// The marks of an evaluation (dorvel_cote.cotes: a JSON object of marks keyed by pupil) are
// merged pupil by pupil wherever a pulled row meets a local one, so that marks typed for other
// pupils elsewhere never replace those typed here, nor the other way round. Each function builds
// an SQL expression over others (columns or parameters), which it reads several times; a value
// that is not a JSON object on either side is taken whole, as any other column is.
class MarksMerge {
public:
    static const QString& table();
    static const QString& column();

    // A pull that speaks for one pupil alone (a parent's or tutor's): the local map with the
    // pulled map's keys over it, the pupil's own key as the pulled map has it (gone when it has
    // none), the other pupils' keys kept. Binds the pupil, in its place in the text.
    static QString ofOnePupil(const QString& local, const QString& pulled);

    // A row changed here and not yet sent, against what it last received: a pupil's mark changed
    // here since keeps the local value (the push sends it last), every other pupil's mark takes
    // the pulled value, and a pupil only here or only pulled is kept; local keys keep their
    // order, pulled ones follow. Without three maps, otherwise.
    static QString againstReceived(const QString& local, const QString& received, const QString& pulled,
                                   const QString& otherwise);
};
