#pragma once

#include "services/api_client.h"
#include "services/row_columns.h"
#include "services/sync_batch.h"

#include <QStringList>

#include <exception>
#include <string>
#include <vector>

// The message list of a "/message/sync" answer applied as it is decoded: a row without "action"
// is an insert, a code with "D" deletes the message of that uuid, any other writes the row, and a
// row without a uuid is left out. The statements are held until the answer is known to be good;
// a row error is kept and raised when they are taken, where applying the decoded list would have
// raised it.
class PulledMessagesReader {
public:
    PulledMessagesReader();
    // The reader's callbacks point at this object.
    PulledMessagesReader(const PulledMessagesReader&) = delete;
    PulledMessagesReader& operator=(const PulledMessagesReader&) = delete;

    const ApiClient::ListReader& reader() const { return m_reader; }

    // The list's elements, whether rows or not.
    int received() const { return m_received; }
    // The highest stamp among the rows taken (0 when none carried one).
    qint64 highestStamp() const { return m_highestStamp; }
    // The rows refused for an id or a stamp without an absolute value.
    int refused() const { return m_refused; }
    // The rows refused for numbers that would store them holding a change waiting for the push.
    int refusedAsUnsent() const { return m_refusedAsUnsent; }
    // Moves the statements to the end of batch; rethrows the error of one of the rows.
    void moveTo(SyncBatch& batch);

private:
    using Member = RowColumns::Member;

    void take(const Json& element);
    void takeMembers(const JsonMembers& element);
    // The row's members in m_members, its "action" apart.
    void apply(const Json* action);

    ApiClient::ListReader m_reader;
    SyncBatch m_batch;
    int m_received = 0;
    int m_refused = 0;
    int m_refusedAsUnsent = 0;
    qint64 m_highestStamp = 0;
    std::exception_ptr m_failure;
    std::vector<Member> m_members;
    RowColumns m_columns;
};
