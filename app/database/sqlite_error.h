#pragma once

#include "database/app_error.h"

// A failure reported by the SQLite library.
class SqliteError : public AppError {
public:
    SqliteError(int code, const QString& message, const QString& sql = {});
    int code() const { return m_code; }
    // The file or its folder refuses writing (read-only, no room, cannot be created), as
    // opposed to a file that cannot be read as a database.
    bool refusesWriting() const;
    QString displayText() const override;

private:
    int m_code;
    QString m_sql;
};
