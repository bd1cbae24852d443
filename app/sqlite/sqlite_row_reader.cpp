/*
 * Reads one SELECT in pieces: the constructor prepares and binds a statement of its own, and each
 * next() goes on stepping it from where the previous call stopped, packing values by their storage
 * class. The statement is not reset between calls, so SQLite itself holds the position.
 */
#include "sqlite/sqlite_row_reader.h"

#include "sqlite/sqlite_database.h"
#include "sqlite/sqlite_error.h"

#include <sqlite3.h>

#include <string_view>

SqliteRowReader::SqliteRowReader(SqliteDatabase& db, const QString& sql, const QVariantList& args)
    : m_statement(db.prepareOwn(sql)), m_sql(sql)
{
    // The destructor does not run when a constructor throws, so a failed bind has to finalize the
    // statement here.
    try {
        db.bind(m_statement, args, sql);
    } catch (...) {
        sqlite3_finalize(m_statement);
        throw;
    }
    const int count = sqlite3_column_count(m_statement);
    for (int c = 0; c < count; ++c)
        m_columns.append(QString::fromUtf8(sqlite3_column_name(m_statement, c)));
}

SqliteRowReader::~SqliteRowReader()
{
    sqlite3_finalize(m_statement);
}

PackedRows SqliteRowReader::next(qsizetype count)
{
    PackedRows rows;
    const int columns = static_cast<int>(m_columns.size());
    // m_atEnd is tested first because stepping a finished statement again would restart the
    // SELECT. With 200 rows and a count of 100, the second call fills up before it sees the end;
    // the third gives no rows and sets m_atEnd.
    while (!m_atEnd && rows.rowCount() < count) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE) {
            m_atEnd = true;
            break;
        }
        if (rc != SQLITE_ROW)
            throw SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))), m_sql);
        rows.startRow();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_statement, c)) {
            case SQLITE_INTEGER:
                rows.appendInteger(sqlite3_column_int64(m_statement, c));
                break;
            case SQLITE_FLOAT:
                rows.appendReal(sqlite3_column_double(m_statement, c));
                break;
            case SQLITE_TEXT:
                rows.appendText(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(m_statement, c))));
                break;
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, c));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, c));
                // SQLite gives a null pointer for an empty blob; it still goes through appendText,
                // not appendNull.
                rows.appendText(size ? std::string_view(bytes, size) : std::string_view());
                break;
            }
            default:
                rows.appendNull();
                break;
            }
        }
    }
    return rows;
}
