#include "services/received_version_merge.h"

#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_statement.h"
#include "store/evaluation_marks.h"

namespace {

// Exactly the same value, type included: anything else is written again, which a value equal
// in SQL leaves as it is.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

ReceivedVersionMerge::ReceivedVersionMerge(const QString& table, const QStringList& columns, const QString& unsent)
    : m_table(table), m_columns(columns)
{
    // Numbered parameters: each column binds whether it has a received value, that value and
    // the pulled one; the sync binds the pulled stamp alone; the uuid comes last.
    int parameter = 0;
    const auto next = [&] { return QStringLiteral("?") + QString::number(++parameter); };
    QStringList assignments;
    for (const QString& column : columns) {
        const QString quoted = SqliteDatabase::quoteIdentifier(column);
        if (column == QLatin1String("uuid"))
            continue;
        if (column == QLatin1String("sync")) {
            assignments.append(quoted + QStringLiteral(" = CASE WHEN ") + quoted
                               + QStringLiteral(" < 0 THEN -ABS(COALESCE(NULLIF(") + next() + QStringLiteral(", 0), ")
                               + quoted + QStringLiteral(")) ELSE ") + quoted + QStringLiteral(" END"));
            continue;
        }
        const QString none = next();
        const QString kept = next();
        const QString pulled = next();
        // A picture is never kept as received: one held here stays whatever comes.
        const QString asColumn = QStringLiteral("CASE WHEN (") + none + QStringLiteral(" AND typeof(") + quoted
            + QStringLiteral(") <> 'blob') OR ") + ReceivedVersions::unchangedHere(kept, quoted) + QStringLiteral(" THEN ")
            + pulled + QStringLiteral(" ELSE ") + quoted + QStringLiteral(" END");
        // The marks go pupil by pupil: those of other pupils changed elsewhere are not the change
        // made here.
        const bool marks = EvaluationMarks::holdsMarks(table, column);
        assignments.append(quoted + QStringLiteral(" = ")
                           + (marks ? EvaluationMarks::againstReceived(
                                          SqliteDatabase::quoteIdentifier(table) + QLatin1Char('.') + quoted, kept, pulled, asColumn)
                                    : asColumn));
    }
    if (!assignments.isEmpty())
        m_sql = QStringLiteral("UPDATE ") + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" SET ")
            + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE uuid = ") + next()
            + QStringLiteral(" AND (") + unsent + QLatin1Char(')');
}

ReceivedVersionMerge::~ReceivedVersionMerge() = default;

bool ReceivedVersionMerge::apply(SqliteDatabase& db, const QString& uuid, const QVariantList& values,
                                 MergeableRows::Received& received)
{
    if (m_sql.isEmpty())
        return false;
    if (!m_statement)
        m_statement = std::make_unique<SqliteStatement>(db, m_sql);
    int parameter = 0;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QString& column = m_columns.at(i);
        if (column == QLatin1String("uuid"))
            continue;
        if (column != QLatin1String("sync")) {
            const auto kept = received.constFind(column);
            const bool none = kept == received.constEnd();
            m_statement->bindInteger(++parameter, none ? 1 : 0);
            m_statement->bind(++parameter, none ? QVariant() : kept.value());
        }
        m_statement->bind(++parameter, values.at(i));
    }
    m_statement->bind(++parameter, uuid);
    if (m_statement->run() == 0)
        return false;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QString& column = m_columns.at(i);
        const QVariant& value = values.at(i);
        if (!ReceivedVersions::isKept(column, value))
            continue;
        const auto kept = received.find(column);
        if (kept != received.end() && sameValue(kept.value(), value))
            continue;
        received.insert(column, value);
        m_changed.push_back({uuid, column, value});
    }
    return true;
}

void ReceivedVersionMerge::finishNow(SqliteDatabase& db)
{
    ReceivedVersions::replaceNow(db, m_table, m_changed);
    m_changed.clear();
}
