#include "received/received_versions.h"

#include "received/unsent_change.h"
#include "sqlite/sqlite_database.h"

#include <QStringList>

namespace {

// n parenthesised groups of width marks, joined: "(?, ?), (?, ?)".
QString tuples(qsizetype n, int width)
{
    QStringList marks;
    for (int i = 0; i < width; ++i)
        marks.append(QStringLiteral("?"));
    const QString one = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    all.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        all.append(one);
    return all.join(QStringLiteral(", "));
}

// The text as the forms store it: without the blanks around it, none for an empty one, and a
// date received with a time as its date alone.
QString asTheFormsWrite(const QString& value)
{
    const QString trimmed = QStringLiteral("TRIM(") + value + QStringLiteral(", char(32, 9, 10, 11, 12, 13))");
    return QStringLiteral("NULLIF(CASE WHEN ") + trimmed
        + QStringLiteral(" GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][T ]*' THEN substr(") + trimmed
        + QStringLiteral(", 1, 10) ELSE ") + trimmed + QStringLiteral(" END, '')");
}

// Copies written by one statement: each takes three parameters. A few fixed sizes keep the
// statements prepared once.
constexpr qsizetype kCopiesPerStatement = 128;

} // namespace

bool ReceivedVersions::isKept(const QString& column, const QVariant& value)
{
    // The key never changes, and pictures travel by requests of their own: a pulled row never
    // brings them, and they are not copied.
    return column != QLatin1String("uuid") && value.typeId() != QMetaType::QByteArray;
}

void ReceivedVersions::keepBeforeChangeNow(SqliteDatabase& db, const QString& table, const QString& uuid)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT * FROM ") + SqliteDatabase::quoteIdentifier(table)
                                      + QStringLiteral(" WHERE uuid = ? LIMIT 1"),
                                  {uuid});
    if (rows.isEmpty())
        return;
    const SqlRow& row = rows.first();
    // A row that holds a server stamp waits for no push: whatever was kept for it is older.
    const bool stamped = row.integer(QStringLiteral("sync")).value_or(0) > 0;
    if (stamped)
        db.execute(QStringLiteral("DELETE FROM version_recue WHERE nom_table = ? AND uuid = ?"), {table, uuid});
    QVariantList args{table, uuid};
    qsizetype kept = 0;
    for (const auto& [column, value] : row)
        if (isKept(column, value)) {
            args << column << value;
            ++kept;
        }
    if (kept == 0)
        return;
    QString sql = QStringLiteral("INSERT OR IGNORE INTO version_recue (nom_table, uuid, colonne, valeur) "
                                 "SELECT ?1, ?2, column1, column2 FROM (VALUES ")
        + tuples(kept, 2) + QLatin1Char(')');
    // A row changed before versions were kept has none to complete: what it holds may be typed.
    if (!stamped)
        sql += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM version_recue WHERE nom_table = ?1 AND uuid = ?2)");
    db.execute(sql, args);
}

QString ReceivedVersions::unchangedHere(const QString& kept, const QString& local)
{
    return QLatin1Char('(') + kept + QStringLiteral(" IS ") + local + QStringLiteral(" OR (typeof(") + kept
        + QStringLiteral(") IN ('text', 'null') AND typeof(") + local + QStringLiteral(") IN ('text', 'null') AND ")
        + asTheFormsWrite(kept) + QStringLiteral(" IS ") + asTheFormsWrite(local) + QStringLiteral("))");
}

void ReceivedVersions::replaceNow(SqliteDatabase& db, const QString& table, const std::vector<Copy>& copies)
{
    const auto statement = [](qsizetype count) {
        return QStringLiteral("INSERT INTO version_recue (nom_table, uuid, colonne, valeur) "
                              "SELECT ?1, column1, column2, column3 FROM (VALUES ")
            + tuples(count, 3)
            + QStringLiteral(") WHERE true ON CONFLICT (nom_table, uuid, colonne) "
                             "DO UPDATE SET valeur = excluded.valeur WHERE valeur IS NOT excluded.valeur");
    };
    const qsizetype total = static_cast<qsizetype>(copies.size());
    qsizetype first = 0;
    QVariantList args;
    while (first < total) {
        // Whole statements first, then the rest by halves: at most eight texts in all.
        qsizetype count = kCopiesPerStatement;
        while (count > total - first)
            count /= 2;
        args.clear();
        args.append(table);
        for (qsizetype i = first; i < first + count; ++i) {
            const Copy& copy = copies[static_cast<std::size_t>(i)];
            args << copy.uuid << copy.column << copy.value;
        }
        db.execute(statement(count), args);
        first += count;
    }
}

QString ReceivedVersions::dropWhenSentStatement(const QString& table)
{
    return QStringLiteral("DELETE FROM version_recue WHERE nom_table = ? AND uuid = ? AND NOT EXISTS (SELECT 1 FROM ")
        + SqliteDatabase::quoteIdentifier(table) + QStringLiteral(" WHERE uuid = ? AND ") + UnsentChange::held(table)
        + QLatin1Char(')');
}
