/*
 * Builds a text key for each scope of a pull and keeps one stamp per key in the table
 * curseur_sync. The scope methods only build keys, while readNow and advanceNow work on a database
 * already in hand, so a caller can run them inside its own transaction. read runs readNow for a
 * list of scopes in one job of the executor, and lowest reduces that result to one stamp. Reading
 * and advancing both count a stored stamp above AbsoluteValue::kHighest as 0, and the two must
 * keep agreeing on that.
 */
#include "received/sync_cursors.h"

#include "received/absolute_value.h"
#include "sqlite/sqlite_database.h"

#include <algorithm>

namespace {

QString joinedScope(const QStringList& parts)
{
    // The joined text is the stored key itself: with another order of parts or another separator,
    // cursors already written would no longer be found and their scopes would read as 0.
    return parts.join(QLatin1Char('/'));
}

} // namespace

QString SyncCursors::tablesScope(const QString& ecoleUuid, const QString& roleNom,
                                 const std::optional<QString>& eleveUuid, const QString& table)
{
    // An absent child leaves its place empty rather than dropping it: school e, role r and table t
    // without a child give "tables/e/r//t".
    return joinedScope({QStringLiteral("tables"), ecoleUuid, roleNom, eleveUuid.value_or(QString()), table});
}

QString SyncCursors::coutFraisScope(const QString& fraisUuid)
{
    return joinedScope({QStringLiteral("dorvel_cout_frais"), fraisUuid});
}

QString SyncCursors::messagesScope(const QString& niveauUuid)
{
    return joinedScope({QStringLiteral("dorvel_message"), niveauUuid});
}

QString SyncCursors::ecoleAffectationsScope(const QString& ecoleUuid)
{
    return joinedScope({QStringLiteral("affectation_ecole"), ecoleUuid});
}

QString SyncCursors::elevePhotosScope(const QString& ecoleUuid, const QString& roleNom,
                                      const std::optional<QString>& eleveUuid)
{
    return joinedScope({QStringLiteral("dorvel_photo_eleve"), ecoleUuid, roleNom, eleveUuid.value_or(QString())});
}

QString SyncCursors::leconMediaScope(const QString& ecoleUuid, const QString& roleNom,
                                     const std::optional<QString>& eleveUuid, const QString& salleUuid)
{
    return joinedScope(
        {QStringLiteral("media_lecon"), ecoleUuid, roleNom, eleveUuid.value_or(QString()), salleUuid});
}

QString SyncCursors::infoEcoleScope(const QString& province, const QString& provinceEducationnelle,
                                    const QString& sousProvinceEduc)
{
    const QString head = QStringLiteral("info_ecole");
    // The narrowest level named wins and the wider ones are left out of the key. The level's own
    // name stays in it, so a province and a sous-province spelled alike keep separate cursors.
    if (!sousProvinceEduc.isEmpty())
        return joinedScope({head, QStringLiteral("sous_province_educ"), sousProvinceEduc});
    if (!provinceEducationnelle.isEmpty())
        return joinedScope({head, QStringLiteral("province_educationnelle"), provinceEducationnelle});
    if (!province.isEmpty())
        return joinedScope({head, QStringLiteral("province"), province});
    return joinedScope({head, QStringLiteral("*")});
}

QString SyncCursors::statisticsScope(const QString& table, const QString& infoEcoleUuid)
{
    // The table's name leads the key, so two tables of the same sheet advance separately.
    return joinedScope({table, infoEcoleUuid});
}

qint64 SyncCursors::readNow(SqliteDatabase& db, const QString& scope)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT sync FROM curseur_sync WHERE portee = ?"), {scope});
    const qint64 stamp = rows.isEmpty() ? 0 : rows.first().integer(QStringLiteral("sync")).value_or(0);
    // Only a stamp now refused took a cursor past the highest one a successor follows, and no
    // row would come after it again: that scope is pulled anew from its start.
    return stamp > AbsoluteValue::kHighest ? 0 : stamp;
}

QCoro::Task<QHash<QString, qint64>> SyncCursors::read(SqlExecutor& executor, QStringList scopes)
{
    auto job = [scopes](SqliteDatabase& db) {
        QHash<QString, qint64> cursors;
        // A scope listed twice gives one entry, and a scope without a stored row still gets one,
        // at 0.
        for (const QString& scope : scopes)
            cursors.insert(scope, readNow(db, scope));
        return cursors;
    };
    QHash<QString, qint64> cursors = co_await executor.run(std::move(job));
    co_return cursors;
}

QCoro::Task<qint64> SyncCursors::lowest(SqlExecutor& executor, QStringList scopes)
{
    const QHash<QString, qint64> cursors = co_await read(executor, scopes);
    // An empty list has no minimum to dereference below.
    if (cursors.isEmpty())
        co_return 0;
    // The iterators of a QHash yield its values, so stamps are compared: cursors of 40, 0 and 75
    // give 0, and one scope never pulled brings the whole request back to the start.
    co_return *std::min_element(cursors.cbegin(), cursors.cend());
}

QString SyncCursors::advanceStatement()
{
    const QString highest = QString::number(AbsoluteValue::kHighest);
    // The placeholders take the scope, then the stamp. excluded.sync is the stamp already capped
    // by MIN. With 50 stored, a stamp of 30 leaves 50 and one of 80 gives 80; with a stored stamp
    // above the highest, 30 gives 30.
    return QStringLiteral("INSERT INTO curseur_sync (portee, sync) VALUES (?, MIN(?, ") + highest
        + QStringLiteral(")) ON CONFLICT(portee) DO UPDATE SET sync = MAX(CASE WHEN sync > ") + highest
        + QStringLiteral(" THEN 0 ELSE sync END, excluded.sync)");
}

void SyncCursors::advanceNow(SqliteDatabase& db, const QString& scope, qint64 stamp)
{
    db.execute(advanceStatement(), {scope, stamp});
}
