#pragma once

#include "services/json.h"
#include "services/json_members.h"
#include "services/row_columns.h"

#include <QString>
#include <QStringList>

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

private:
    using Member = RowColumns::Member;

    // The row's members other than "action", in m_members.
    void applyMembers(SyncBatch& batch, const Json& action);

    std::vector<Member> m_members;
    QString m_table;
    bool m_protectsCredentials;
    RowColumns m_columns;
};
