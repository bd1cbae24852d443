#include "database/sqlite_error.h"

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
