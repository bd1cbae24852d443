#pragma once

#include "services/action_rows.h"
#include "services/api_client.h"
#include "services/sync_batch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <string>
#include <utility>

// The lists of a pull answer applied as they are decoded: each wanted table's action rows become
// statements of a batch of its own (student photos left out: they travel through their own
// calls), held until the answer is known to be good. A row error is kept and raised when the
// table's statements are taken, where applying the decoded list would have raised it.
class PulledListsReader {
public:
    // Each list as the member of "data" that holds it and the table it goes to, in the order
    // the tables are applied.
    using Lists = QList<std::pair<QString, QString>>;
    // The member name of a "data" that is itself the list.
    static constexpr const char* kWholeData = "data";

    // Each table's list is the member of "data" named after it.
    explicit PulledListsReader(const QStringList& tables);
    explicit PulledListsReader(Lists lists);
    // The lists of an answer whose "data" is itself the list of table.
    static Lists wholeData(const QString& table) { return {{QString::fromLatin1(kWholeData), table}}; }
    // The reader's callbacks point at this object.
    PulledListsReader(const PulledListsReader&) = delete;
    PulledListsReader& operator=(const PulledListsReader&) = delete;

    const ApiClient::ListReader& reader() const { return m_reader; }
    const Lists& lists() const { return m_lists; }

    // Whether the answer held the member as a list.
    bool took(const QString& member) const;
    // The list's elements, and those left to apply once the photo-only rows and the refused
    // ones are out.
    int received(const QString& member) const;
    int applicable(const QString& member) const;
    // The member's rows as they were applied, with those refused (none when it was not taken).
    const ActionRows* rows(const QString& member) const;
    // The highest stamp among the member's rows (0 when none carried one).
    qint64 highestStamp(const QString& member) const;
    // Moves the statements of the member's list to the end of batch; rethrows the error of one
    // of its rows.
    void moveTo(SyncBatch& batch, const QString& member);

private:
    struct Table {
        explicit Table(const QString& name) : rows(name) {}
        ActionRows rows;
        SyncBatch batch;
        int received = 0;
        int applicable = 0;
        std::exception_ptr failure;
    };

    void take(const std::string& member, Json element);
    void takeMembers(const std::string& member, JsonMembers element);

    Lists m_lists;
    std::map<std::string, Table> m_taken;
    ApiClient::ListReader m_reader;
};
