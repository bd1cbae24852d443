#pragma once

#include "services/json.h"
#include "services/json_members.h"
#include "services/row_columns.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class PackedRows;
class SyncBatch;

// Turns the action rows of one table ("I", "U|sync", "D|id|sync") into statements of a batch,
// one row at a time, so that rows can be applied as they are read from an answer.
class ActionRows {
public:
    explicit ActionRows(QString table);

    const QString& table() const { return m_table; }
    // The value as SyncJson::toVariant gives it, kept as packed bytes.
    static void pack(PackedRows& rows, const Json& value);

    // Throws FormatError on an action code or a row the table cannot take.
    void apply(SyncBatch& batch, const Json& element);
    void apply(SyncBatch& batch, const JsonMembers& row);

    // The highest stamp among the rows applied so far (0 before any): how far the pull of
    // this list has come.
    qint64 highestStamp() const { return m_highestStamp; }
    // The rows refused so far for an id or a stamp without an absolute value (AbsoluteValue).
    int refused() const { return m_refused; }
    // The rows of marks refused for a text wider than the store reads (EvaluationMarks).
    int refusedMarks() const { return m_refusedMarks; }
    // The inserts refused, in a table the push sends, for numbers that would store them holding
    // a change waiting for the push (UnsentChange::heldOnceReceived).
    int refusedAsUnsent() const { return m_refusedAsUnsent; }
    // Every row refused so far, for one reason or another.
    int refusedInAll() const { return m_refused + m_refusedMarks + m_refusedAsUnsent; }

    using Member = RowColumns::Member;
    // The absolute value of the row's "sync" member, when it holds a number that has one.
    static std::optional<qint64> stampOf(const std::vector<Member>& members);
    // Whether a row of a table the push sends, inserted with these members, would hold a change
    // waiting for the push (UnsentChange::heldOnceReceived): a received row left behind alone.
    static bool insertHeldAsUnsent(const std::vector<Member>& members);

private:
    // The row's members other than "action", in m_members.
    void applyMembers(SyncBatch& batch, const Json& action);

    void reachStamp(std::optional<qint64> stamp);
    // Whether m_members hold marks as a text wider than the store reads.
    bool holdsMarksBeyondBound() const;
    // The values of m_members, in the order of columns, into the row rows has started.
    void packMembers(PackedRows& rows, const QStringList& columns) const;

    std::vector<Member> m_members;
    qint64 m_highestStamp = 0;
    int m_refused = 0;
    int m_refusedMarks = 0;
    int m_refusedAsUnsent = 0;
    QString m_table;
    bool m_protectsCredentials;
    bool m_sentByPush;
    RowColumns m_columns;
};
