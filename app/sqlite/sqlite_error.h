#pragma once

#include "platform/core/app_error.h"

// A failure reported by the SQLite library.
class SqliteError : public AppError {
public:
    SqliteError(int code, const QString& message, const QString& sql = {});
    int code() const { return m_code; }
    // The file or its folder refuses writing (read-only, no room, cannot be created), as
    // opposed to a file that cannot be read as a database.
    bool refusesWriting() const;
    // What the user is told, in French, without the statement.
    QString displayText() const override;
    // SQLite's own words and the statement, for the debug output.
    QString technicalText() const override;

private:
    int m_code;
    QString m_sql;
};
