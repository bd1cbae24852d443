/*
 * Decides whether a row holds an unsent change, in two forms that must give the same answer: SQL
 * conditions from noneHeld and held, and C++ tests that reduce the stamp and the id to their
 * signs. Both forms depend, for a row without a stamp, on one process-wide set of tables, which
 * must be handed over before noneHeld, held or heldBy is called. heldOnceReceived and markNow do
 * not use that set.
 */
#include "received/unsent_change.h"

#include "sqlite/sqlite_database.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

struct HandedShapes {
    std::once_flag once;
    std::atomic_bool handed = false;
    QSet<QString> tablesWithoutStampDefault;
};

// A static inside the function is built at its first use, even when several threads arrive
// together.
HandedShapes& handedShapes()
{
    static HandedShapes shapes;
    return shapes;
}

// How a stored value compares with 0 in SQL: a number as itself, a text or bytes above every
// number (SQLite orders them so), NULL as the given default.
int signOf(const QVariant& value, int null)
{
    if (value.isNull() || !value.isValid())
        return null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: {
        const qint64 number = value.toLongLong();
        return number > 0 ? 1 : number < 0 ? -1 : 0;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number > 0 ? 1 : number < 0 ? -1 : 0;
    }
    default:
        return 1;
    }
}

// How a received number compares with 0 once stored: absent as NULL would in an id, a text no
// number reads as above every number.
int signOf(const ReceivedNumber& number)
{
    if (const std::optional<qint64> integer = number.integer())
        return *integer > 0 ? 1 : *integer < 0 ? -1 : 0;
    return number.absent() ? 0 : 1;
}

} // namespace

void UnsentChange::setTablesWithoutStampDefault(QSet<QString> tables)
{
    HandedShapes& shapes = handedShapes();
    std::call_once(shapes.once, [&] {
        shapes.tablesWithoutStampDefault = std::move(tables);
        // Stored after the set is filled, with release order: a thread that reads true with
        // acquire in nullIsUnsent also sees the whole set, and can read it without a lock since
        // nothing changes it later.
        shapes.handed.store(true, std::memory_order_release);
    });
}

bool UnsentChange::nullIsUnsent(const QString& table)
{
    const HandedShapes& shapes = handedShapes();
    // Guessing would take a row without a stamp for sent, or for unsent, without a word.
    if (!shapes.handed.load(std::memory_order_acquire))
        qFatal("UnsentChange: asked about %s before the store handed the tables' shapes", qPrintable(table));
    return shapes.tablesWithoutStampDefault.contains(table);
}

QString UnsentChange::noneHeld(const QString& table, const QString& qualifier)
{
    const QString q = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    // A NULL id counts as 0, so it is no local deletion. A stamp of 12 with an id of -4 fails the
    // second test and the row counts as unsent.
    const QString sent = QStringLiteral("(") + q + QStringLiteral("sync > 0 AND COALESCE(") + q + QStringLiteral("id, 0) >= 0)");
    // The test for NULL is needed although sent already asks for sync > 0: that comparison gives
    // NULL for a missing stamp, and NOT NULL is still NULL, so held would miss the row. With the
    // test, the condition is false and its negation true.
    if (nullIsUnsent(table))
        return QStringLiteral("(") + q + QStringLiteral("sync IS NOT NULL AND ") + sent + QLatin1Char(')');
    return QStringLiteral("(") + q + QStringLiteral("sync IS NULL OR ") + sent + QLatin1Char(')');
}

QString UnsentChange::held(const QString& table, const QString& qualifier)
{
    // This relies on the outer parentheses of noneHeld: without them NOT would apply to its first
    // term only.
    return QStringLiteral("NOT ") + noneHeld(table, qualifier);
}

bool UnsentChange::heldBy(const QString& table, const SqlRow& row)
{
    const QVariant sync = row.value(QStringLiteral("sync"));
    // Settled before the signs are compared: taken as 0, a missing stamp would count as unsent in
    // every table.
    if (sync.isNull() || !sync.isValid())
        return nullIsUnsent(table);
    return heldWithSigns(signOf(sync, 0), signOf(row.value(QStringLiteral("id")), 0));
}

bool UnsentChange::heldOnceReceived(const ReceivedNumber& id, const ReceivedNumber& sync)
{
    if (sync.absent())
        return true;
    return heldWithSigns(signOf(sync), signOf(id));
}

QString UnsentChange::leftBehindLine(const QString& table, int count)
{
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), sans sync positif ou avec un id négatif : l’envoi la "
                         "prendrait pour une modification faite ici.");
}

void UnsentChange::markNow(SqliteDatabase& db, const QString& table, const QString& uuid)
{
    // A stamp of 12 becomes -12, NULL becomes 0, and -12 stays -12, so marking a row twice does
    // not turn it back into a sent one. NULL > 0 is not true, which lets NULL reach the second
    // case.
    db.execute(QStringLiteral("UPDATE ") + SqliteDatabase::quoteIdentifier(table)
                   + QStringLiteral(" SET sync = CASE WHEN sync > 0 THEN -sync WHEN sync IS NULL THEN 0 "
                                    "ELSE sync END WHERE uuid = ?"),
               {uuid});
}
