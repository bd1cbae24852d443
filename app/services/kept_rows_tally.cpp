/*
 * Counts, table by table, the local rows with unsent changes that a pull leaves alone, and logs
 * the totals. The two counting queries add UnsentChange's condition to the caller's own, so they
 * must run before the statement they describe.
 */
#include "services/kept_rows_tally.h"

#include "received/unsent_change.h"
#include "services/sync_logger.h"
#include "sqlite/sqlite_database.h"

void KeptRowsTally::log() const
{
    for (auto it = m_kept.cbegin(); it != m_kept.cend(); ++it)
        if (it.value() > 0)
            SyncLogger::logStep(QStringLiteral("PULL table ") + it.key() + QStringLiteral(" : ")
                                + QString::number(it.value())
                                + QStringLiteral(" ligne(s) locale(s) modifiée(s) conservée(s) en attente d'envoi."));
}

int KeptRowsTally::matching(SqliteDatabase& db, const QString& table, const QString& condition, const QVariantList& args)
{
    // The parentheses keep an OR inside the condition from escaping the AND that follows.
    const SqlRows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + SqliteDatabase::quoteIdentifier(table)
                                      + QStringLiteral(" WHERE (") + condition + QStringLiteral(") AND ")
                                      + UnsentChange::held(table),
                                  args);
    return rows.isEmpty() ? 0 : static_cast<int>(rows.first().integer(QStringLiteral("n")).value_or(0));
}

int KeptRowsTally::met(SqliteDatabase& db, const QString& table, const QString& met, const Json& keys)
{
    // CROSS JOIN makes SQLite walk the keys first and look up the table for each. Pairs are
    // counted, not distinct rows: a local row met by two keys counts twice.
    const SqlRows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM json_each(?) j CROSS JOIN ")
                                      + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" t ON ") + met
                                      + QStringLiteral(" WHERE ") + UnsentChange::held(table, QStringLiteral("t")),
                                  {QString::fromStdString(keys.dump())});
    return rows.isEmpty() ? 0 : static_cast<int>(rows.first().integer(QStringLiteral("n")).value_or(0));
}

bool KeptRowsTally::writesUnsent(const std::vector<PackedRows::Value>& values, qsizetype syncAt, qsizetype idAt)
{
    // A value that is absent or null says nothing and gives false; one that is not an integer
    // counts as below. With the limits used here, a stamp of 0 or an id of -3 gives true, a stamp
    // of 1 or an id of 0 false.
    const auto below = [&](qsizetype at, qint64 least) {
        if (at < 0 || values[static_cast<std::size_t>(at)].type == PackedRows::Type::null)
            return false;
        const PackedRows::Value& value = values[static_cast<std::size_t>(at)];
        return value.type != PackedRows::Type::integer || value.integer < least;
    };
    return below(syncAt, 1) || below(idAt, 0);
}
