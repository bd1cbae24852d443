/*
 * Builds SQL text, and runs none of it, that merges JSON maps key by key inside SQLite. Both
 * builders share a shape: a CASE checks that each map is an object, a subquery yields key, type
 * and value rows, and json_group_object makes one map of them. The arguments are pasted in as they
 * stand, several times each, so they must be SQL expressions and not raw values.
 */
#include "services/marks_merge.h"

namespace {

// True when every expression holds a JSON object; none is asked its type before all are known
// to be JSON.
QString allObjects(std::initializer_list<QString> values)
{
    QStringList valid;
    QStringList objects;
    for (const QString& value : values) {
        valid.append(QStringLiteral("json_valid(") + value + QLatin1Char(')'));
        objects.append(QStringLiteral("json_type(") + value + QStringLiteral(") = 'object'"));
    }
    // CASE evaluates THEN only once WHEN holds, so json_type never meets malformed text, on which
    // it raises an error. With no ELSE the result is NULL, which the callers' own CASE takes as
    // false.
    return QStringLiteral("(CASE WHEN ") + valid.join(QStringLiteral(" AND ")) + QStringLiteral(" THEN ")
        + objects.join(QStringLiteral(" AND ")) + QStringLiteral(" END)");
}

// A value of json_each as a member of the object json_group_object builds.
const QString kMember = QStringLiteral("CASE WHEN type IN ('object', 'array') THEN json(value) ELSE value END");

} // namespace

const QString& MarksMerge::table()
{
    static const QString name = QStringLiteral("dorvel_cote");
    return name;
}

const QString& MarksMerge::column()
{
    static const QString name = QStringLiteral("cotes");
    return name;
}

QString MarksMerge::ofOnePupil(const QString& local, const QString& pulled)
{
    // A NULL pulled value counts as an empty map here, so the bound pupil's key goes and the
    // others stay. The ELSE branch still returns pulled itself.
    const QString received = QStringLiteral("COALESCE(") + pulled + QStringLiteral(", '{}')");
    // With local {"a":12,"b":9}, pulled {"a":14} and pupil a bound, a is dropped from the local
    // side and the result holds b 9 and a 14. With pulled {} only b remains.
    return QStringLiteral("CASE WHEN ") + allObjects({local, received})
        + QStringLiteral(" THEN (SELECT json_group_object(key, ") + kMember
        + QStringLiteral(") FROM (SELECT key, type, value FROM json_each(") + local
        + QStringLiteral(") WHERE key IS NOT ? AND key NOT IN (SELECT key FROM json_each(") + received
        + QStringLiteral(")) UNION ALL SELECT key, type, value FROM json_each(") + received
        + QStringLiteral("))) ELSE ") + pulled + QStringLiteral(" END");
}

QString MarksMerge::againstReceived(const QString& local, const QString& received, const QString& pulled,
                                    const QString& otherwise)
{
    // The three maps' members side by side, one row a pupil, gathered by sorting: the cost
    // follows the maps' sizes, not their product. Side 0 is here, 1 received, 2 pulled.
    const QString sides = QStringLiteral("SELECT 0 AS side, key, type, value, id FROM json_each(") + local
        + QStringLiteral(") UNION ALL SELECT 1, key, type, value, id FROM json_each(") + received
        + QStringLiteral(") UNION ALL SELECT 2, key, type, value, id FROM json_each(") + pulled + QLatin1Char(')');
    // max skips the NULLs that CASE gives for the other sides, so a key found once on a side
    // yields that side's own type or value.
    const auto of = [](int side, const char* column) {
        return QStringLiteral("max(CASE WHEN side = %1 THEN %2 END)").arg(side).arg(QLatin1String(column));
    };
    // max(side = n) is 1 when the key occurs on that side. It tells a missing pupil from one whose
    // mark is JSON null, as both have a NULL value.
    const QString pupils = QStringLiteral("SELECT key, max(side = 0) AS here, max(side = 1) AS kept, "
                                          "max(side = 2) AS came, ")
        + of(0, "type") + QStringLiteral(" AS here_type, ") + of(0, "value") + QStringLiteral(" AS here_value, ")
        + of(1, "type") + QStringLiteral(" AS kept_type, ") + of(1, "value") + QStringLiteral(" AS kept_value, ")
        + of(2, "type") + QStringLiteral(" AS came_type, ") + of(2, "value") + QStringLiteral(" AS came_value, ")
        + QStringLiteral("min(CASE WHEN side = 0 THEN id END) AS here_at, min(CASE WHEN side = 2 THEN id END) AS came_at "
                         "FROM (")
        + sides + QStringLiteral(") GROUP BY key");
    // A mark as received, whatever form of number it is written in (12 or 12.0).
    const QString unchanged = QStringLiteral(
        "(kept AND here_value IS kept_value AND (here_type = kept_type OR (here_type IN ('integer', 'real') AND "
        "kept_type IN ('integer', 'real'))))");
    // The pulled mark wins when the pupil is absent here or unchanged since received. Received 12,
    // local 15, pulled 13 keeps 15; received 12, local 12.0, pulled 13 takes 13.
    const QString takesPulled = QStringLiteral("came AND NOT (here AND NOT ") + unchanged + QLatin1Char(')');
    // The same test picks type and value, so both come from one side. A pupil found only in the
    // received map is neither here nor came, and drops out.
    const QString chosen = QStringLiteral("SELECT key, CASE WHEN ") + takesPulled
        + QStringLiteral(" THEN came_type ELSE here_type END AS type, CASE WHEN ") + takesPulled
        + QStringLiteral(" THEN came_value ELSE here_value END AS value FROM (") + pupils
        + QStringLiteral(") WHERE here OR came ORDER BY here_at IS NULL, here_at, came_at");
    return QStringLiteral("CASE WHEN ") + allObjects({local, received, pulled})
        + QStringLiteral(" THEN (SELECT json_group_object(key, ") + kMember + QStringLiteral(") FROM (") + chosen
        + QStringLiteral(")) ELSE ") + otherwise + QStringLiteral(" END");
}
