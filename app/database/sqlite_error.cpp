/*
 * Carries a SQLite result code with its message and statement, and sorts out the codes that mean a
 * refused write.
 */
#include "database/sqlite_error.h"

#include <sqlite3.h>

SqliteError::SqliteError(int code, const QString& message, const QString& sql)
    : AppError(message), m_code(code), m_sql(sql)
{
}

QString SqliteError::displayText() const
{
    QString text = QStringLiteral("SqliteException(%1): %2").arg(m_code).arg(message());
    if (!m_sql.isEmpty())
        text += QStringLiteral(", sql: ") + m_sql;
    return text;
}

bool SqliteError::refusesWriting() const
{
    // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xFF gives 10,
    // SQLITE_IOERR.
    switch (m_code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_FULL:
        return true;
    case SQLITE_IOERR:
        return m_code != SQLITE_IOERR_READ && m_code != SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}
