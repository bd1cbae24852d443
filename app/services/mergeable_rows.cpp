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

std::optional<qint64> MergeableRows::Row::receivedId() const
{
    return integerOf(received.value(QStringLiteral("id")));
}

MergeableRows MergeableRows::readNow(SqliteDatabase& db, const QString& table, const QString& unsent)
{
    const SqlRows rows = db.query(
        QStringLiteral("SELECT v.uuid AS uuid, v.colonne AS colonne, v.valeur AS valeur, t.sync AS sync, t.id AS id "
                       "FROM version_recue v JOIN ")
            + SqliteDatabase::quoteIdentifier(table)
            + QStringLiteral(" t ON t.uuid = v.uuid WHERE v.nom_table = ? AND (") + unsent
            + QStringLiteral(") ORDER BY v.uuid"),
        {table});
    MergeableRows mergeable;
    for (const SqlRow& row : rows) {
        const std::optional<QString> uuid = row.text(QStringLiteral("uuid"));
        if (!uuid)
            continue;
        if (mergeable.m_rows.empty() || mergeable.m_rows.back().uuid != *uuid)
            mergeable.m_rows.push_back({*uuid, uuid->toStdString(), {}, row.integer(QStringLiteral("sync")).value_or(0),
                                        row.integer(QStringLiteral("id"))});
        mergeable.m_rows.back().received.insert(row.textOr(QStringLiteral("colonne")),
                                                row.value(QStringLiteral("valeur")));
    }
    for (std::size_t i = 0; i < mergeable.m_rows.size(); ++i) {
        Row& row = mergeable.m_rows[i];
        row.stampReceived = qAbs(integerOf(row.received.value(QStringLiteral("sync"))).value_or(0));
        mergeable.m_byUuid.emplace(mergeable.m_rows[i].key, static_cast<int>(i));
        mergeable.index(static_cast<int>(i));
    }
    return mergeable;
}

MergeableRows::Received* MergeableRows::received(const QString& uuid)
{
    const std::string key = uuid.toStdString();
    const auto found = m_byUuid.find(key);
    return found == m_byUuid.end() ? nullptr : &m_rows[static_cast<std::size_t>(found->second)].received;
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
        const bool asReceived = row.stampReceived == stamp && sameId(row.receivedId());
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
