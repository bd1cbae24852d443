#pragma once

#include "dev_rows.h"
#include "dev_write_batch.h"

#include <QtGlobal>

#include <functional>
#include <string>

// The rows the server removed, each kept with its last version and the stamp of its removal, so
// that the pulls after it remove the row from the installations that still hold it.
class DevRemovals {
public:
    using Json = DevRows::Json;

    static const std::string kTable;

    DevRemovals(DevRows::Tables& tables, DevWriteBatch& writes);

    // Removes the held row and keeps its removal, stamped; a row the server does not hold
    // leaves nothing.
    void remove(const std::string& table, const std::string& uuid);
    // A row stored again is no longer removed.
    void forget(const std::string& table, const std::string& uuid);
    // The last version of a removed row the server keeps, or nullptr.
    static const Json* lastVersion(const DevRows::Tables& tables, const std::string& table, const std::string& uuid);
    // Each removal the server keeps of the table's rows (its table, uuid, stamp and last version).
    static void forEachOf(const DevRows::Tables& tables, const std::string& table,
                          const std::function<void(const Json& removal)>& visit);

    // The removals of the table stamped beyond stamp whose last version the reader may see, as
    // action rows after the others: a row matched by uuid gets its deletion alone; one matched by
    // its id and stamp first gets its last version under the removal's stamp, so that the deletion
    // meets it whatever version an installation held, and the puller's cursor passes the removal.
    static void appendAfter(Json& rows, const DevRows::Tables& tables, const std::string& table, qint64 stamp,
                            const std::function<bool(const Json&)>& keep);

    // The action rows of one removal: the last version under the removal's stamp among rows, and
    // its deletion among deletions, which come after every row.
    static void appendRemoval(Json& rows, Json& deletions, const std::string& table, const Json& last, const Json& uuid,
                              qint64 removed);

private:
    static std::string keyOf(const std::string& table, const std::string& uuid);

    DevRows::Tables& m_tables;
    DevWriteBatch& m_writes;
};
