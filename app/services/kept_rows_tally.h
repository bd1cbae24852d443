#pragma once

#include "services/json.h"
#include "sqlite/packed_rows.h"

#include <QMap>
#include <QString>
#include <QVariantList>

#include <vector>

class SqliteDatabase;

// The local rows holding unsent changes (UnsentChange) that the statements of a pull left for
// the push, counted by table as they run and logged once the pull is stored: "PULL table …:
// n ligne(s) locale(s) modifiée(s) conservée(s) en attente d'envoi.".
class KeptRowsTally {
public:
    void add(const QString& table, int count) { m_kept[table] += count; }
    // Writes the line of each table that kept rows.
    void log() const;

    // Before a statement that leaves them: the rows of table holding unsent changes that meet
    // the condition.
    static int matching(SqliteDatabase& db, const QString& table, const QString& condition, const QVariantList& args);
    // The same met by every row of a group at once, each row counting what it meets: keys is the
    // JSON array of what each row finds its row by (j.value), met the condition over it and the
    // table (t). Exact while the group's statements leave such rows as they are.
    static int met(SqliteDatabase& db, const QString& table, const QString& met, const Json& keys);
    // Whether a pulled row written whole leaves its row holding unsent changes: a stamp that is
    // not a server's, or a negative id (the values' places among values, -1 when not carried).
    static bool writesUnsent(const std::vector<PackedRows::Value>& values, qsizetype syncAt, qsizetype idAt);

private:
    QMap<QString, int> m_kept;
};
