/*
 * Loads the rows of one table that hold unsent changes, then tells which of them a pulled uuid or
 * stamp meets. readNow fills m_rows by one of two reads, then builds the uuid map, the stamp index
 * and the bit filter over positions in that vector, which must not grow or be reordered
 * afterwards. received() hands out a pointer through which a row's received values can be changed;
 * the stamp index does not follow such a change, so receivedStamp has to be called for it.
 */
#include "services/mergeable_rows.h"

#include "services/json.h"
#include "sqlite/sqlite_database.h"

#include <algorithm>
#include <iterator>

namespace {

// A pulled row brings at most as many columns as a table has: the kept copies of that many
// rows are read whole.
constexpr qint64 kCopiesPerPulledRow = 32;

// Text passes canConvert, so text that is not a number gives 0 and not nullopt.
std::optional<qint64> integerOf(const QVariant& value)
{
    if (value.isNull() || !value.canConvert<qint64>())
        return std::nullopt;
    return value.toLongLong();
}

} // namespace

MergeableRows MergeableRows::readNow(SqliteDatabase& db, const QString& table, const QString& unsent, qsizetype pulledRows)
{
    MergeableRows mergeable;
    mergeable.m_table = table;
    // readWhole adds rows only on the path that returns true, so readStamps starts from an empty
    // m_rows.
    if (!mergeable.readWhole(db, unsent, pulledRows))
        mergeable.readStamps(db, unsent);
    for (std::size_t i = 0; i < mergeable.m_rows.size(); ++i) {
        // Done once the vector is full: the map's keys are views of the rows' strings, and a short
        // string keeps its bytes inside the object, so a reallocation would leave its view
        // dangling.
        mergeable.m_byUuid.emplace(mergeable.m_rows[i].key, static_cast<int>(i));
        mergeable.index(static_cast<int>(i));
    }
    mergeable.fillFilter();
    return mergeable;
}

// The received 'sync' entries drive the query, and CROSS JOIN keeps SQLite from swapping the two
// tables. A row without such an entry is not found, here or in readWhole. Each row's received
// values stay unset, which is how received() knows they are still to be read.
void MergeableRows::readStamps(SqliteDatabase& db, const QString& unsent)
{
    // Through the received stamps, one look at each row that waits.
    const SqlRows rows = db.query(
        QStringLiteral("SELECT p.uuid AS uuid, p.valeur AS received_sync, (SELECT i.valeur FROM version_recue i WHERE "
                       "i.nom_table = ?1 AND i.uuid = p.uuid AND i.colonne = 'id') AS received_id, t.sync AS sync, "
                       "t.id AS id FROM version_recue p CROSS JOIN ")
            + SqliteDatabase::quoteIdentifier(m_table)
            + QStringLiteral(" t WHERE p.nom_table = ?1 AND p.colonne = 'sync' AND t.uuid = p.uuid AND (") + unsent
            + QLatin1Char(')'),
        {m_table});
    m_rows.reserve(static_cast<std::size_t>(rows.size()));
    for (const SqlRow& row : rows) {
        const std::optional<QString> uuid = row.text(QStringLiteral("uuid"));
        if (!uuid)
            continue;
        Row found;
        found.uuid = *uuid;
        found.key = uuid->toStdString();
        // The sign is kept, since receivedStamp acts on it; comparisons use the magnitude.
        found.sync = row.integer(QStringLiteral("sync")).value_or(0);
        found.id = row.integer(QStringLiteral("id"));
        // A missing stamp becomes 0, which index() never files.
        found.stampReceived = qAbs(integerOf(row.value(QStringLiteral("received_sync"))).value_or(0));
        found.receivedId = integerOf(row.value(QStringLiteral("received_id")));
        m_rows.push_back(std::move(found));
    }
}

bool MergeableRows::readWhole(SqliteDatabase& db, const QString& unsent, qsizetype pulledRows)
{
    // What every row of the table received, in the order of the rows, as long as it is not more
    // than the pull brings: read in one pass, it costs less than row by row once the pull's
    // writes crowd the cache. Beyond that the reading stops, its cost still within the pull's.
    const qint64 most = static_cast<qint64>(pulledRows) * kCopiesPerPulledRow;
    // A pull that only deletes passes 0 rows and goes straight to the reading by stamps.
    if (most == 0)
        return false;
    std::vector<std::pair<std::string, Received>> copies;
    qint64 count = 0;
    // The limit is one above the allowance: 10 pulled rows allow 320 copies, and a 321st is enough
    // to show that there are too many without reading the rest.
    db.queryEach(QStringLiteral("SELECT uuid, colonne, valeur FROM version_recue WHERE nom_table = ? AND uuid IS NOT "
                                "NULL ORDER BY uuid LIMIT ?"),
                 {m_table, most + 1}, [&](const SqliteDatabase::RowView& copy) {
                     if (++count > most)
                         return;
                     const std::string_view uuid = copy.text(0);
                     // The ordering by uuid brings a row's copies together, so comparing with the
                     // last entry is enough to group them.
                     if (copies.empty() || copies.back().first != uuid)
                         copies.emplace_back(std::string(uuid), Received());
                     copies.back().second.insert(copy.value(1).toString(), copy.value(2));
                 });
    if (count > most)
        return false;
    // Of the rows that received a stamp, those that hold unsent changes, and the stamp and id
    // they hold.
    Json uuids = Json::array();
    // Holds views of and pointers into copies, which must not change from here on.
    std::unordered_map<std::string_view, const Received*> byUuid;
    for (const auto& [uuid, received] : copies) {
        if (!received.contains(QStringLiteral("sync")))
            continue;
        uuids.push_back(uuid);
        byUuid.emplace(uuid, &received);
    }
    // The uuids travel as one JSON array in a single parameter. j.key is the position in that
    // array, so the rows come out in uuid order.
    db.queryEach(QStringLiteral("SELECT t.uuid, t.sync, t.id FROM json_each(?) j CROSS JOIN ")
                     + SqliteDatabase::quoteIdentifier(m_table)
                     + QStringLiteral(" t ON t.uuid = j.value WHERE (") + unsent + QStringLiteral(") ORDER BY j.key"),
                 {QString::fromStdString(uuids.dump())}, [&](const SqliteDatabase::RowView& local) {
                     const auto held = byUuid.find(local.text(0));
                     if (held == byUuid.end())
                         return;
                     const Received& received = *held->second;
                     Row found;
                     found.key = std::string(held->first);
                     found.uuid = QString::fromStdString(found.key);
                     found.sync = SqlRow::integerOf(local.value(1)).value_or(0);
                     found.id = SqlRow::integerOf(local.value(2));
                     found.stampReceived = qAbs(integerOf(received.value(QStringLiteral("sync"))).value_or(0));
                     found.receivedId = integerOf(received.value(QStringLiteral("id")));
                     // Setting this, even to few values, spares received() its query for the row.
                     found.received = received;
                     m_rows.push_back(std::move(found));
                 });
    return true;
}

// The size is a power of two, so the mask simply keeps the low bits of the hash. Three rows want
// 192 bits: 64 doubles to 128, then 256, giving four words and a mask of 255. The cap of 2^20 bits
// is 64 a row for 16384 rows; beyond that more absent keys get past the filter, and only speed
// suffers.
void MergeableRows::fillFilter()
{
    constexpr std::size_t kBitsPerRow = 64;
    constexpr std::size_t kMostBits = std::size_t{1} << 20;
    std::size_t bits = 64;
    while (bits < m_rows.size() * kBitsPerRow && bits < kMostBits)
        bits *= 2;
    m_filter.assign(bits / 64, 0);
    m_filterMask = bits - 1;
    for (const Row& row : m_rows) {
        // Bit 200, for instance, is bit 8 of word 3. contains() must compute the position in the
        // same way.
        const std::size_t bit = std::hash<std::string_view>{}(row.key) & m_filterMask;
        m_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
}

bool MergeableRows::contains(std::string_view uuid) const
{
    // Also covers a default-constructed object, whose filter has no word to look at.
    if (m_rows.empty())
        return false;
    const std::size_t bit = std::hash<std::string_view>{}(uuid) & m_filterMask;
    // A clear bit proves the key absent, as each held key set its own. A set bit may belong to
    // another key, so the map decides.
    if ((m_filter[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0)
        return false;
    return m_byUuid.find(uuid) != m_byUuid.end();
}

MergeableRows::Received* MergeableRows::received(SqliteDatabase& db, const QString& uuid)
{
    const std::string key = uuid.toStdString();
    const auto found = m_byUuid.find(key);
    if (found == m_byUuid.end())
        return nullptr;
    Row& row = m_rows[static_cast<std::size_t>(found->second)];
    // An empty result counts as read too, so a row is queried at most once. The pointer returned
    // stays good as long as m_rows is left in place.
    if (!row.received) {
        Received& received = row.received.emplace();
        db.queryEach(QStringLiteral("SELECT colonne, valeur FROM version_recue WHERE nom_table = ? AND uuid = ?"),
                     {m_table, uuid},
                     [&](const SqliteDatabase::RowView& value) { received.insert(value.value(0).toString(), value.value(1)); });
    }
    return &*row.received;
}

void MergeableRows::index(int row)
{
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    const qint64 received = r.stampReceived;
    // Files the row under at most two stamps: received 40 with sync -55 goes under 40 and 55,
    // while received 40 with sync -40 goes under 40 once, so that no stamp lists a row twice.
    if (received != 0)
        m_byStamp.emplace(received, row);
    if (qAbs(r.sync) != 0 && qAbs(r.sync) != received)
        m_byStamp.emplace(qAbs(r.sync), row);
}

void MergeableRows::unindex(int row)
{
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    // The keys are worked out from the row's present stamps, so this must run before they change.
    // Other rows may share a stamp, hence only entries with this position are erased.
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
    // Entries with equal stamps come in no dependable order; sorting the positions restores the
    // order of reading.
    std::sort(found.begin(), found.end());
    std::vector<QString> uuids;
    for (const int row : found)
        uuids.push_back(m_rows[static_cast<std::size_t>(row)].uuid);
    return uuids;
}

int MergeableRows::metOnlyAsReceived(qint64 stamp, std::optional<qint64> id) const
{
    stamp = qAbs(stamp);
    // Without an id every row agrees; with one, a row that holds none does not.
    const auto sameId = [&](const std::optional<qint64>& held) { return !id || (held && qAbs(*held) == qAbs(*id)); };
    int count = 0;
    const auto [first, last] = m_byStamp.equal_range(stamp);
    for (auto it = first; it != last; ++it) {
        const Row& row = m_rows[static_cast<std::size_t>(it->second)];
        // For stamp 40 without id, a row with sync 0 that received 40 counts, while one with sync
        // -40 does not, as its own stamp finds it. With id 7, a row now holding id 9 that received
        // 7 counts as well.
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
    // The old entries must go while the row still has the stamps they were filed under. A row with
    // sync -40 brought stamp 52 ends with sync -52, filed under 52 alone.
    unindex(found->second);
    Row& row = m_rows[static_cast<std::size_t>(found->second)];
    row.stampReceived = qAbs(stamp);
    // As the merge writes it: a changed row's mark follows the stamp, a new one's stays 0.
    if (row.sync < 0)
        row.sync = -qAbs(stamp);
    index(found->second);
}
