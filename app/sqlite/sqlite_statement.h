#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <string_view>
#include <vector>

class SqliteDatabase;
struct sqlite3_stmt;

// One statement prepared once and run many times, for writes repeated over a long list: values
// are bound as they are, with no QVariant in between. It is its own statement (not one of the
// connection's cached ones), so it stays valid whatever else runs meanwhile; it must not outlive
// its connection.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1.
    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    // UTF-8 bytes stored as they are. They are read when run() is called, not copied here:
    // they must stay alive until then. Same for bindBlob.
    void bindText(int index, std::string_view utf8);
    // Copied: the text may go away once bound.
    void bindText(int index, const QString& text);
    void bindBlob(int index, QByteArrayView bytes);
    // Copied, whatever the value holds, as a query binds it.
    void bind(int index, const QVariant& value);

    // Steps to the end, then resets and clears the values; answers the rows changed.
    int run();

private:
    void check(int rc) const;

    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
    std::vector<char> m_textBuffer;
};
