/*
 * Turns a SQLite result code into what the user reads and what the debug output gets. Both
 * displayText() and refusesWriting() sort by the primary code, then go back to the full extended
 * code where one family mixes several causes, as SQLITE_IOERR does. technicalText() keeps the full
 * code, SQLite's words and the statement.
 */
#include "sqlite/sqlite_error.h"

#include <sqlite3.h>

SqliteError::SqliteError(int code, const QString& message, const QString& sql)
    : AppError(message), m_code(code), m_sql(sql)
{
}

QString SqliteError::displayText() const
{
    // An extended code carries its primary code in the low byte: SQLITE_IOERR_READ is 266, and 266
    // & 0xFF gives 10, SQLITE_IOERR.
    switch (m_code & 0xFF) {
    case SQLITE_FULL:
        return QStringLiteral("Espace disque insuffisant : l'enregistrement n'a pas été fait.");
    case SQLITE_IOERR:
        // Tested before refusesWriting(), which counts this code as a refused write and would
        // blame the disk for a lack of memory.
        if (m_code == SQLITE_IOERR_NOMEM)
            return QStringLiteral("Mémoire insuffisante : l'opération n'a pas été faite.");
        if (!refusesWriting())
            return QStringLiteral("La base de données locale n'a pas pu être lue sur le disque.");
        return QStringLiteral("Le disque a refusé l'écriture (plein ou défaillant) : l'enregistrement n'a pas été fait.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return QStringLiteral("La base de données locale refuse l'écriture : l'enregistrement n'a pas été fait.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("La base de données locale est endommagée : l'opération n'a pas été faite.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("La base de données locale est occupée : réessayez dans un instant.");
    case SQLITE_NOMEM:
        return QStringLiteral("Mémoire insuffisante : l'opération n'a pas été faite.");
    case SQLITE_CONSTRAINT:
        // The rule's own words (a trigger's, or the column that a unique key names) say which.
        return QStringLiteral("L'enregistrement contredit une règle de la base de données locale (%1) : il n'a pas été "
                              "fait.")
            .arg(message());
    default:
        // SQLite's words stay: they are what tells one fault from another.
        return QStringLiteral("Erreur de la base de données locale (code %1) : %2").arg(m_code).arg(message());
    }
}

QString SqliteError::technicalText() const
{
    QString text = QStringLiteral("SqliteException(%1): %2").arg(m_code).arg(message());
    if (!m_sql.isEmpty())
        text += QStringLiteral(", sql: ") + m_sql;
    return text;
}

bool SqliteError::refusesWriting() const
{
    switch (m_code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_FULL:
        return true;
    case SQLITE_IOERR:
        // The full code decides here: apart from these two read failures, an I/O error counts as a
        // refused write, the plain SQLITE_IOERR included.
        return m_code != SQLITE_IOERR_READ && m_code != SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}
