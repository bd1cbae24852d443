#pragma once

#include "database/app_error.h"

// A failure reported by the SQLite library.
class SqliteError : public AppError {
public:
    SqliteError(int code, const QString& message, const QString& sql = {});
    int code() const { return m_code; }
    QString displayText() const override;

private:
    int m_code;
    QString m_sql;
};
