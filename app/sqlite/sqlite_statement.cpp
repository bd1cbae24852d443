/*
 * Runs one prepared statement many times: values are bound by index, then run() steps to the end
 * and leaves the statement reset for the next round. A failed bind or run throws a SqliteError
 * carrying the statement's text. Bindings do not carry over, so a parameter not bound again counts
 * as NULL.
 */
#include "sqlite/sqlite_statement.h"

#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_error.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(SqliteDatabase& db, const QString& sql)
    : m_statement(db.prepareOwn(sql)), m_sql(sql)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))), m_sql);
}

void SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_statement, index));
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_statement, index, value));
}

void SqliteStatement::bindReal(int index, double value)
{
    check(sqlite3_bind_double(m_statement, index, value));
}

void SqliteStatement::bindText(int index, std::string_view utf8)
{
    // Never a null pointer: it would bind NULL instead of the empty text.
    check(sqlite3_bind_text64(m_statement, index, utf8.empty() ? "" : utf8.data(), utf8.size(), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void SqliteStatement::bindText(int index, const QString& text)
{
    // This buffer dies when the method returns, hence SQLITE_TRANSIENT: SQLite takes its own copy
    // during the call.
    const QByteArray utf8 = text.toUtf8();
    check(sqlite3_bind_text64(m_statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindBlob(int index, QByteArrayView bytes)
{
    // Never a null pointer either: an empty blob stays a blob.
    check(sqlite3_bind_blob64(m_statement, index, bytes.empty() ? "" : bytes.data(),
                              static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC));
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    check(SqliteDatabase::bindValue(m_statement, index, value, m_textBuffer));
}

int SqliteStatement::run()
{
    int rc = sqlite3_step(m_statement);
    // Rows, such as a RETURNING clause gives, are dropped; the statement has run to its end only
    // at SQLITE_DONE.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(m_statement);
    sqlite3* const db = sqlite3_db_handle(m_statement);
    // Read before the reset, because the message belongs to the connection and a later call may
    // replace it.
    const QString failure = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    // Done before the throw, so that a failed round also leaves the statement ready for other
    // values.
    sqlite3_reset(m_statement);
    // Bound texts are not copied: no value may stay bound once their owner may be gone.
    sqlite3_clear_bindings(m_statement);
    if (rc != SQLITE_DONE)
        throw SqliteError(rc, failure, m_sql);
    // SQLite updates this count for INSERT, UPDATE and DELETE only; after another statement it
    // still tells of an earlier write.
    return sqlite3_changes(db);
}
