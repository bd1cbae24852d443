#include "dev_store.h"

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
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    void text(int index, const std::string& value)
    {
        sqlite3_bind_text(m_statement, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void done(sqlite3* db)
    {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

} // namespace

DevStore::DevStore(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK) {
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "sqlite3_open";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error(why);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // A file that is no store opens but refuses its first statement: no destructor runs after a
    // throwing constructor, so the connection is closed here.
    try {
        createTables();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

void DevStore::createTables() const
{
    exec("PRAGMA journal_mode = WAL");
    exec("CREATE TABLE IF NOT EXISTS ligne (nom_table TEXT NOT NULL, uuid TEXT NOT NULL, contenu TEXT NOT NULL, "
         "PRIMARY KEY (nom_table, uuid))");
    exec("CREATE TABLE IF NOT EXISTS etat (cle TEXT PRIMARY KEY, valeur INTEGER NOT NULL)");
}

DevStore::~DevStore()
{
    sqlite3_close(m_db);
}

void DevStore::exec(const char* sql) const
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "sqlite3_exec";
        sqlite3_free(error);
        throw std::runtime_error(why);
    }
}

void DevStore::forEachRow(const std::function<void(const std::string&, const std::string&, Json)>& visit) const
{
    Statement rows(m_db, "SELECT nom_table, uuid, contenu FROM ligne");
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        Json row = Json::parse(columnText(rows.get(), 2), nullptr, false);
        // A row that no longer reads as an object is left out rather than stopping the start.
        if (row.is_object())
            visit(columnText(rows.get(), 0), columnText(rows.get(), 1), std::move(row));
    }
}

qint64 DevStore::lastStamp() const
{
    Statement stamp(m_db, "SELECT valeur FROM etat WHERE cle = 'dernier_sync'");
    return sqlite3_step(stamp.get()) == SQLITE_ROW ? sqlite3_column_int64(stamp.get(), 0) : 0;
}

void DevStore::save(const std::string& table, const std::string& uuid, const Json& row, qint64 lastStamp)
{
    exec("BEGIN");
    try {
        Statement upsert(m_db, "INSERT OR REPLACE INTO ligne (nom_table, uuid, contenu) VALUES (?, ?, ?)");
        upsert.text(1, table);
        upsert.text(2, uuid);
        upsert.text(3, row.dump());
        upsert.done(m_db);
        Statement stamp(m_db, "INSERT OR REPLACE INTO etat (cle, valeur) VALUES ('dernier_sync', ?)");
        sqlite3_bind_int64(stamp.get(), 1, lastStamp);
        stamp.done(m_db);
        exec("COMMIT");
    } catch (...) {
        exec("ROLLBACK");
        throw;
    }
}

void DevStore::remove(const std::string& table, const std::string& uuid)
{
    Statement erase(m_db, "DELETE FROM ligne WHERE nom_table = ? AND uuid = ?");
    erase.text(1, table);
    erase.text(2, uuid);
    erase.done(m_db);
}
