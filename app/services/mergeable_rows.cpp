#include "services/mergeable_rows.h"

#include "database/sqlite_database.h"

#include <algorithm>
#include <iterator>

namespace {

std::optional<qint64> integerOf(const QVariant& value)
{
    if (value.isNull() || !value.canConvert<qint64>())
        return std::nullopt;
    return value.toLongLong();
}

} // namespace

MergeableRows MergeableRows::readNow(SqliteDatabase& db, const QString& table, const QString& unsent)
{
    // Through the received stamps, one look at each row that waits.
    const SqlRows rows = db.query(
        QStringLiteral("SELECT p.uuid AS uuid, p.valeur AS received_sync, (SELECT i.valeur FROM version_recue i WHERE "
                       "i.nom_table = ?1 AND i.uuid = p.uuid AND i.colonne = 'id') AS received_id, t.sync AS sync, "
                       "t.id AS id FROM version_recue p CROSS JOIN ")
            + SqliteDatabase::quoteIdentifier(table)
            + QStringLiteral(" t WHERE p.nom_table = ?1 AND p.colonne = 'sync' AND t.uuid = p.uuid AND (") + unsent
            + QLatin1Char(')'),
        {table});
    MergeableRows mergeable;
    mergeable.m_table = table;
    mergeable.m_rows.reserve(static_cast<std::size_t>(rows.size()));
    for (const SqlRow& row : rows) {
        const std::optional<QString> uuid = row.text(QStringLiteral("uuid"));
        if (!uuid)
            continue;
        Row found;
        found.uuid = *uuid;
        found.key = uuid->toStdString();
        found.sync = row.integer(QStringLiteral("sync")).value_or(0);
        found.id = row.integer(QStringLiteral("id"));
        found.stampReceived = qAbs(integerOf(row.value(QStringLiteral("received_sync"))).value_or(0));
        found.receivedId = integerOf(row.value(QStringLiteral("received_id")));
        mergeable.m_rows.push_back(std::move(found));
    }
    for (std::size_t i = 0; i < mergeable.m_rows.size(); ++i) {
        mergeable.m_byUuid.emplace(mergeable.m_rows[i].key, static_cast<int>(i));
        mergeable.index(static_cast<int>(i));
    }
    return mergeable;
}

MergeableRows::Received* MergeableRows::received(SqliteDatabase& db, const QString& uuid)
{
    const std::string key = uuid.toStdString();
    const auto found = m_byUuid.find(key);
    if (found == m_byUuid.end())
        return nullptr;
    Row& row = m_rows[static_cast<std::size_t>(found->second)];
    if (!row.received) {
        const SqlRows values =
            db.query(QStringLiteral("SELECT colonne, valeur FROM version_recue WHERE nom_table = ? AND uuid = ?"),
                     {m_table, uuid});
        Received& received = row.received.emplace();
        received.reserve(values.size());
        for (const SqlRow& value : values)
            received.insert(value.textOr(QStringLiteral("colonne")), value.value(QStringLiteral("valeur")));
    }
    return &*row.received;
}

void MergeableRows::index(int row)
{
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    const qint64 received = r.stampReceived;
    if (received != 0)
        m_byStamp.emplace(received, row);
    if (qAbs(r.sync) != 0 && qAbs(r.sync) != received)
        m_byStamp.emplace(qAbs(r.sync), row);
}

void MergeableRows::unindex(int row)
{
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    for (const qint64 key : {r.stampReceived, qAbs(r.sync)}) {
        const auto [first, last] = m_byStamp.equal_range(key);
        for (auto it = first; it != last;)
            it = it->second == row ? m_byStamp.erase(it) : std::next(it);
    }
}

std::vector<QString> MergeableRows::meeting(qint64 stamp) const
{
    std::vector<int> found;
    const auto [first, last] = m_byStamp.equal_range(qAbs(stamp));
    for (auto it = first; it != last; ++it)
        found.push_back(it->second);
    std::sort(found.begin(), found.end());
    std::vector<QString> uuids;
    for (const int row : found)
        uuids.push_back(m_rows[static_cast<std::size_t>(row)].uuid);
    return uuids;
}

int MergeableRows::metOnlyAsReceived(qint64 stamp, std::optional<qint64> id) const
{
    stamp = qAbs(stamp);
    const auto sameId = [&](const std::optional<qint64>& held) { return !id || (held && qAbs(*held) == qAbs(*id)); };
    int count = 0;
    const auto [first, last] = m_byStamp.equal_range(stamp);
    for (auto it = first; it != last; ++it) {
        const Row& row = m_rows[static_cast<std::size_t>(it->second)];
        const bool byOwn = qAbs(row.sync) == stamp && sameId(row.id);
        const bool asReceived = row.stampReceived == stamp && sameId(row.receivedId);
        if (asReceived && !byOwn)
            ++count;
    }
    return count;
}

void MergeableRows::receivedStamp(const QString& uuid, qint64 stamp)
{
    const std::string key = uuid.toStdString();
    const auto found = m_byUuid.find(key);
    if (found == m_byUuid.end())
        return;
    if (stamp == 0)
        return;
    unindex(found->second);
    Row& row = m_rows[static_cast<std::size_t>(found->second)];
    row.stampReceived = qAbs(stamp);
    // As the merge writes it: a changed row's mark follows the stamp, a new one's stays 0.
    if (row.sync < 0)
        row.sync = -qAbs(stamp);
    index(found->second);
}
