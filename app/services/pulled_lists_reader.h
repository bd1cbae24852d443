#pragma once

#include "services/action_rows.h"
#include "services/api_client.h"
#include "services/sync_batch.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <string>

// The lists of a pull answer applied as they are decoded: each wanted table's action rows become
// statements of a batch of its own (student photos left out: they travel through their own
// calls), held until the answer is known to be good. A row error is kept and raised when the
// table's statements are taken, where applying the decoded list would have raised it.
class PulledListsReader {
public:
    explicit PulledListsReader(const QStringList& tables);
    // The reader's callbacks point at this object.
    PulledListsReader(const PulledListsReader&) = delete;
    PulledListsReader& operator=(const PulledListsReader&) = delete;

    const ApiClient::ListReader& reader() const { return m_reader; }

    // Whether the answer's "data" held the table as a list.
    bool took(const QString& table) const;
    // The list's elements, and those left to apply once the photo-only rows are out.
    int received(const QString& table) const;
    int applicable(const QString& table) const;
    // Moves the table's statements to the end of batch; rethrows the error of one of its rows.
    void moveTo(SyncBatch& batch, const QString& table);

private:
    struct Table {
        explicit Table(const QString& name) : rows(name) {}
        ActionRows rows;
        SyncBatch batch;
        int received = 0;
        int applicable = 0;
        std::exception_ptr failure;
    };

    void take(const std::string& table, Json element);
    void takeMembers(const std::string& table, JsonMembers element);

    QStringList m_tables;
    std::map<std::string, Table> m_taken;
    ApiClient::ListReader m_reader;
};
