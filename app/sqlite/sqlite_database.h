#pragma once

#include "sqlite/sql_row.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQLite connection, used synchronously. Only the database worker thread touches it;
// the rest of the application goes through SqlExecutor.
class SqliteDatabase {
public:
    explicit SqliteDatabase(const QString& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    QString path() const { return m_path; }

    SqlRows query(const QString& sql, const QVariantList& args = {});
    // The row a query stands on, each value read only when asked for (columns count from 0).
    class RowView {
    public:
        QVariant value(int column) const;
        // The text's UTF-8 bytes, valid until the next row; empty for none.
        std::string_view text(int column) const;

    private:
        friend class SqliteDatabase;
        explicit RowView(sqlite3_stmt* statement) : m_statement(statement) {}
        sqlite3_stmt* m_statement;
    };
    // Each row handed over where it stands, no row of names or values built: for many small
    // rows read once. A SELECT only.
    void queryEach(const QString& sql, const QVariantList& args, const std::function<void(const RowView&)>& take);
    void execute(const QString& sql, const QVariantList& args = {});
    // Runs several statements without parameters (a script).
    void executeScript(const QString& sql);
    qint64 lastInsertRowId() const;
    int changes() const;
    // Rows written through this connection since it opened.
    qint64 totalChanges() const;

    // Generic writes of a row given as column -> value. Column names are checked against the
    // table's columns and quoted; unknown ones are dropped. Answers the rowid / changed rows.
    qint64 insert(const QString& table, const SqlRow& values, const QString& conflict = {});
    int update(const QString& table, const SqlRow& values, const QString& where,
               const QVariantList& whereArgs = {});
    SqlRow knownColumnsOnly(const QString& table, const SqlRow& values);

    QStringList columnsOf(const QString& table);
    bool tableExists(const QString& table);

    // BEGIN IMMEDIATE ... COMMIT around body; ROLLBACK and rethrow the first error on failure,
    // a failed COMMIT included. Called inside a transaction, the body simply joins it.
    void transaction(const std::function<void()>& body);
    // Ends an open transaction, keeping quiet about a ROLLBACK that fails in its turn.
    void rollbackQuietly() noexcept;
    bool inTransaction() const;

    void close();

    static QString quoteIdentifier(const QString& name);

private:
    friend class SqliteStatement;
    friend class SqliteRowReader;

    sqlite3_stmt* prepare(const QString& sql);
    // A statement of its own, not one of the cached ones: its owner finalizes it.
    sqlite3_stmt* prepareOwn(const QString& sql);
    void bind(sqlite3_stmt* statement, const QVariantList& args, const QString& sql);
    // A text is encoded into textBuffer, which SQLite copies from. Answers SQLite's code.
    static int bindValue(sqlite3_stmt* statement, int index, const QVariant& value, std::vector<char>& textBuffer);
    struct ResultColumns {
        QStringList names;
        bool unique = true;
    };
    static ResultColumns resultColumns(sqlite3_stmt* statement);
    static SqlRow readRow(sqlite3_stmt* statement, const ResultColumns& columns);
    [[noreturn]] void fail(int code, const QString& sql) const;
    void forgetSchemaCaches();

    QString m_path;
    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
    QHash<QString, QStringList> m_columns;
    std::vector<char> m_textBuffer;
};
