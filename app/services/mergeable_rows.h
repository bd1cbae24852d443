#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <cstdint>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SqliteDatabase;

// The local rows of one table that hold changes not yet sent and the version they last
// received: the rows a pulled row merges into. They are found once a commit from their received
// values: all of them at once when they are no more than the pull brings, otherwise the stamps
// first and a row's values when a pulled row first meets it, so that a pull costs what it
// merges, not a look at every pulled row. A row is met by its key or by a stamp: its own
// (whatever its sign), or the one it last received, which a row that lost its stamp to a change
// here (a fee set back to 0) still answers to.
class MergeableRows {
public:
    // By column, what the row last received.
    using Received = QHash<QString, QVariant>;

    MergeableRows() = default;
    // Moved, never copied: the index points into the rows.
    MergeableRows(MergeableRows&&) = default;
    MergeableRows& operator=(MergeableRows&&) = default;
    MergeableRows(const MergeableRows&) = delete;
    MergeableRows& operator=(const MergeableRows&) = delete;

    // unsent is the condition, over the table's columns qualified by t, of a row holding unsent
    // changes. Before a pull of pulledRows rows that may merge (0 for one that only deletes):
    // when the table keeps few enough received values for such a pull, they are all read now.
    static MergeableRows readNow(SqliteDatabase& db, const QString& table, const QString& unsent,
                                 qsizetype pulledRows);

    bool isEmpty() const { return m_rows.empty(); }
    // The uuid as UTF-8 bytes, as a packed row holds it. Asked of every pulled row: most are
    // answered by a bit of the filter alone.
    bool contains(std::string_view uuid) const;
    // What the row of uuid last received, read on first need unless read with the rows; null for
    // a row that is not one of them.
    Received* received(SqliteDatabase& db, const QString& uuid);

    // The rows an update of the stamp meets, in the order they were read.
    std::vector<QString> meeting(qint64 stamp) const;
    // Of the rows an update (without id) or a deletion (with id) of the stamp meets, those its
    // statement cannot find by the row's own stamp and id.
    int metOnlyAsReceived(qint64 stamp, std::optional<qint64> id = std::nullopt) const;

    // After a merge brought the row a stamp: what it now answers to.
    void receivedStamp(const QString& uuid, qint64 stamp);

private:
    struct Row {
        QString uuid;
        std::string key;
        std::optional<Received> received;
        qint64 sync = 0;
        std::optional<qint64> id;
        // The stamp and id the row is found by, apart from the received values, which change first.
        qint64 stampReceived = 0;
        std::optional<qint64> receivedId;
    };
    void index(int row);
    void unindex(int row);
    void fillFilter();
    // The rows and the stamps they received, their values read on first need.
    void readStamps(SqliteDatabase& db, const QString& unsent);
    // The rows with all they received, when the table keeps at most what pulledRows rows bring.
    bool readWhole(SqliteDatabase& db, const QString& unsent, qsizetype pulledRows);

    QString m_table;
    std::vector<Row> m_rows;
    // Views of the rows' keys: the rows never move once read.
    std::unordered_map<std::string_view, int> m_byUuid;
    std::unordered_multimap<qint64, int> m_byStamp;
    // One bit per hash of the rows' keys, about 64 bits a row: few keys that are not held pass.
    std::vector<std::uint64_t> m_filter;
    std::size_t m_filterMask = 0;
};
