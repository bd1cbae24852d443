/*
 * Keeps rows as JSON text in a SQLite file and reads them back. The constructor opens the file,
 * creates its tables, prepares the three write statements and then starts the checkpointer. Writes
 * run between begin() and commit() and report failure as WriteRefused, while opening and preparing
 * throw a plain std::runtime_error. DevWriteBatch drives this sequence and calls rollback() when a
 * write throws.
 */
#include "dev_store.h"

#include "dev_checkpointer.h"
#include "dev_json_reader.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// A prepared statement released on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        // A failed prepare leaves the handle null, so the throw leaks nothing although the
        // destructor will not run.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Bound without a copy: every value bound outlives the step it is bound for.
void bindText(sqlite3_stmt* statement, int index, const std::string& value)
{
    // The explicit size keeps text that holds a zero byte whole.
    sqlite3_bind_text(statement, index, value.c_str(), static_cast<int>(value.size()), SQLITE_STATIC);
}

std::string columnText(sqlite3_stmt* statement, int column)
{
    // The text is asked for before its byte count, so that the count is that of the UTF-8 form. A
    // NULL column reads as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

} // namespace

DevStore::DevStore(const QString& path)
{
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null only when there was no memory for it.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "sqlite3_open";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error(why);
    }
    // A statement that meets another connection's lock waits up to 5000 ms before it fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // A file that is no store opens but refuses its first statement: no destructor runs after a
    // throwing constructor, so the connection is closed here.
    try {
        // Tables come first: a statement naming a missing table cannot be prepared.
        createTables();
        prepareWrites();
        m_checkpointer = std::make_unique<DevCheckpointer>(m_db, QFile::encodeName(path).toStdString());
    } catch (...) {
        // Finalizing null does nothing, so this serves whichever step threw. The connection would
        // not close with a statement still open.
        sqlite3_finalize(m_upsert);
        sqlite3_finalize(m_erase);
        sqlite3_finalize(m_stamp);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

void DevStore::createTables() const
{
    exec("PRAGMA journal_mode = WAL");
    // The pair as primary key is what lets INSERT OR REPLACE overwrite a row's earlier version.
    exec("CREATE TABLE IF NOT EXISTS ligne (nom_table TEXT NOT NULL, uuid TEXT NOT NULL, contenu TEXT NOT NULL, "
         "PRIMARY KEY (nom_table, uuid))");
    exec("CREATE TABLE IF NOT EXISTS etat (cle TEXT PRIMARY KEY, valeur INTEGER NOT NULL)");
}

void DevStore::prepareWrites()
{
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&m_upsert, "INSERT OR REPLACE INTO ligne (nom_table, uuid, contenu) VALUES (?, ?, ?)"},
        {&m_erase, "DELETE FROM ligne WHERE nom_table = ? AND uuid = ?"},
        {&m_stamp, "INSERT OR REPLACE INTO etat (cle, valeur) VALUES ('dernier_sync', ?)"},
    };
    for (const auto& [statement, sql] : statements)
        if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
}

DevStore::~DevStore()
{
    // Its thread and connection end before the file's last connection closes, which then
    // copies what is left of the log.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset();
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_erase);
    sqlite3_finalize(m_stamp);
    sqlite3_close(m_db);
}

void DevStore::exec(const char* sql) const
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "sqlite3_exec";
        // SQLite allocated the message, so it is copied and then freed here.
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

void DevStore::write(const char* sql) const
{
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        refuse(code);
}

void DevStore::step(sqlite3_stmt* statement) const
{
    const int code = sqlite3_step(statement);
    // The message is read before the reset, since a later call on the connection may replace it.
    const std::string why = code == SQLITE_DONE ? std::string() : sqlite3_errmsg(m_db);
    sqlite3_reset(statement);
    // Drops the pointers to the caller's strings, which may be gone before the next use.
    sqlite3_clear_bindings(statement);
    // The low byte is the primary result code: 778, a write error, gives 10 and so is not taken
    // for a full disk.
    if (code != SQLITE_DONE)
        throw WriteRefused(why, (code & 0xff) == SQLITE_FULL);
}

void DevStore::refuse(int code) const
{
    throw WriteRefused(sqlite3_errmsg(m_db), (code & 0xff) == SQLITE_FULL);
}

void DevStore::forEachRow(const std::function<void(const std::string&, const std::string&, Json)>& visit) const
{
    Statement rows(m_db, "SELECT nom_table, uuid, contenu FROM ligne");
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        Json row = DevJsonReader::parse(columnText(rows.get(), 2), DevJsonReader::Width::whole);
        // A row that no longer reads as an object, or nests deeper than the server reads, is left
        // out rather than stopping the start.
        if (row.is_object())
            visit(columnText(rows.get(), 0), columnText(rows.get(), 1), std::move(row));
    }
}

qint64 DevStore::lastStamp() const
{
    Statement stamp(m_db, "SELECT valeur FROM etat WHERE cle = 'dernier_sync'");
    // A store that never saved a stamp answers 0.
    return sqlite3_step(stamp.get()) == SQLITE_ROW ? sqlite3_column_int64(stamp.get(), 0) : 0;
}

void DevStore::begin()
{
    // Takes the write lock at once, so a busy file is refused here and not midway through the
    // rows.
    write("BEGIN IMMEDIATE");
}

void DevStore::save(const std::string& table, const std::string& uuid, const Json& row)
{
    bindText(m_upsert, 1, table);
    bindText(m_upsert, 2, uuid);
    // Named so that it outlives the step, as it is bound without a copy. dump() throws on text
    // that is not valid UTF-8, and DevWriteBatch::commit() then rolls back.
    const std::string text = row.dump();
    bindText(m_upsert, 3, text);
    step(m_upsert);
}

void DevStore::remove(const std::string& table, const std::string& uuid)
{
    bindText(m_erase, 1, table);
    bindText(m_erase, 2, uuid);
    // Deleting a row the file never held still succeeds.
    step(m_erase);
}

void DevStore::saveLastStamp(qint64 lastStamp)
{
    sqlite3_bind_int64(m_stamp, 1, lastStamp);
    step(m_stamp);
}

void DevStore::commit()
{
    write("COMMIT");
}

// May follow a failed begin() too: with no transaction open, nothing is run.
void DevStore::rollback() noexcept
{
    // A failed COMMIT may have ended the transaction already.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
