/*
 * Runs SQL on one SQLite connection and turns failures into SqliteError. query() and queryEach()
 * take a statement from prepare(), bind and step it, and StatementReset readies it for reuse on
 * every way out. execute() is query() with its rows dropped; insert() and update() filter their
 * values through columnsOf(), build SQL with placeholders and go through execute(). The statement
 * cache, the column cache and the text buffer are unguarded members, so one thread must make the
 * calls.
 */
#include "sqlite/sqlite_database.h"

#include "sqlite/sqlite_error.h"

#include <QStringEncoder>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace {

constexpr int kStatementCacheLimit = 256;

// Read in place: it runs for every statement, and copies of each text would cost more than it.
bool changesSchema(const QString& sql)
{
    const QStringView head = QStringView(sql).trimmed();
    for (const QLatin1String word : {QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP")})
        if (head.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// Readies a cached statement for its next run when the scope ends. Reset alone would keep the old
// bindings. When fail() throws, the message is copied before unwinding reaches this destructor, so
// the reset cannot alter it.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementReset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    sqlite3_stmt* m_statement;
};

} // namespace

SqliteDatabase::SqliteDatabase(const QString& path) : m_path(path)
{
    // Only the worker thread ever uses a connection: SQLite's own lock around each call, taken
    // for every value bound or read, would guard nothing.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    // A failed open usually still yields a handle; it carries the message and has to be closed
    // here, since no destructor runs after a constructor throws.
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("open failed");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError(rc, message + QStringLiteral(" (") + path + QStringLiteral(")"));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

// Calling it again does nothing, as the caches are empty and m_db is null; prepare() throws from
// then on.
void SqliteDatabase::close()
{
    // The file stays in WAL mode: closing its last connection copies the journal into it and
    // removes the -wal and -shm files, so what stays on disk is one self-contained file that can
    // be renamed or copied, and the next open has no journal mode to switch (and sync) again.
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    m_columns.clear();
    if (m_db) {
        // Statements from prepareOwn() are not in the cache. If one is still open, close_v2 puts
        // off the real close until it is finalized, where sqlite3_close would refuse with
        // SQLITE_BUSY.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// The name a"b becomes "a""b", which SQL reads as one identifier.
QString SqliteDatabase::quoteIdentifier(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Reads the connection's latest message, so call it before another SQLite call replaces that
// message.
void SqliteDatabase::fail(int code, const QString& sql) const
{
    throw SqliteError(code, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database closed"), sql);
}

// Caches by exact text, so a change in spacing makes a second entry. The cache owns the statement;
// callers must not finalize it.
sqlite3_stmt* SqliteDatabase::prepare(const QString& sql)
{
    if (!m_db)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("database closed"), sql);
    if (auto it = m_statements.constFind(sql); it != m_statements.constEnd())
        return it.value();
    // With 256 entries stored, the next new text empties the whole cache and becomes its sole
    // entry.
    if (m_statements.size() >= kStatementCacheLimit) {
        for (sqlite3_stmt* statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    if (!statement)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
    m_statements.insert(sql, statement);
    return statement;
}

// Compiles like prepare() but skips the cache, so the statement is the caller's to finalize, and
// clearing the cache leaves it alone.
sqlite3_stmt* SqliteDatabase::prepareOwn(const QString& sql)
{
    if (!m_db)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("database closed"), sql);
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
        throw SqliteError(rc, message, sql);
    }
    if (!statement)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
    return statement;
}

void SqliteDatabase::bind(sqlite3_stmt* statement, const QVariantList& args, const QString& sql)
{
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != args.size())
        throw SqliteError(SQLITE_RANGE,
                          QStringLiteral("%1 values for %2 parameters").arg(args.size()).arg(expected), sql);
    for (int i = 0; i < args.size(); ++i)
        if (const int rc = bindValue(statement, i + 1, args.at(i), m_textBuffer); rc != SQLITE_OK)
            fail(rc, sql);
}

int SqliteDatabase::bindValue(sqlite3_stmt* statement, int index, const QVariant& v, std::vector<char>& textBuffer)
{
    // In Qt 6 a variant holding a null QString is not itself null, so it goes on and binds as
    // empty text, not NULL.
    if (v.isNull())
        return sqlite3_bind_null(statement, index);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        // Encoded into one reused buffer: SQLite copies the text, so no new copy is made per value.
        const QString& text = *static_cast<const QString*>(v.constData());
        QStringEncoder encoder(QStringConverter::Utf8);
        // Never empty: a null pointer would bind NULL instead of the empty text.
        const qsizetype room = std::max<qsizetype>(1, encoder.requiredSpace(text.size()));
        if (static_cast<qsizetype>(textBuffer.size()) < room)
            textBuffer.resize(static_cast<size_t>(room));
        // The room asked for is a worst case; the bound length is what was written. "é" binds 2
        // bytes however large the buffer is.
        const char* end = encoder.appendToBuffer(textBuffer.data(), text);
        return sqlite3_bind_text64(statement, index, textBuffer.data(),
                                   static_cast<sqlite3_uint64>(end - textBuffer.data()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

namespace {

QVariant columnValue(sqlite3_stmt* statement, int c)
{
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, c);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                 sqlite3_column_bytes(statement, c));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, c));
        return QByteArray(data, sqlite3_column_bytes(statement, c));
    }
    default:
        return QVariant();
    }
}

} // namespace

SqliteDatabase::ResultColumns SqliteDatabase::resultColumns(sqlite3_stmt* statement)
{
    ResultColumns columns;
    const int count = sqlite3_column_count(statement);
    for (int c = 0; c < count; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        // One repeated name clears the flag for the whole result, and both copies stay in the list
        // so positions match the statement's columns.
        columns.unique = columns.unique && !columns.names.contains(name);
        columns.names.append(name);
    }
    return columns;
}

// The names are made once per query and shared by its rows.
SqlRow SqliteDatabase::readRow(sqlite3_stmt* statement, const ResultColumns& columns)
{
    SqlRow row;
    row.reserve(columns.names.size());
    for (int c = 0; c < columns.names.size(); ++c) {
        // A name given twice keeps its first place and takes the later value.
        if (columns.unique)
            row.append(columns.names.at(c), columnValue(statement, c));
        else
            row.insert(columns.names.at(c), columnValue(statement, c));
    }
    return row;
}

SqlRows SqliteDatabase::query(const QString& sql, const QVariantList& args)
{
    sqlite3_stmt* statement = prepare(sql);
    StatementReset reset(statement);
    bind(statement, args, sql);
    SqlRows rows;
    std::optional<ResultColumns> columns;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            // Names are read after the first step, because SQLite may recompile a cached statement
            // there when the schema has changed, and SELECT * can then have other columns.
            if (!columns)
                columns = resultColumns(statement);
            rows.append(readRow(statement, *columns));
        } else if (rc == SQLITE_DONE) {
            break;
        } else {
            fail(rc, sql);
        }
    }
    if (changesSchema(sql))
        forgetSchemaCaches();
    return rows;
}

QVariant SqliteDatabase::RowView::value(int column) const
{
    return columnValue(m_statement, column);
}

// SQLite owns the bytes, and the next step invalidates them, so copy what must outlast the
// callback. Numbers are converted: integer 42 reads as "42". NULL gives a view whose data pointer
// is null.
std::string_view SqliteDatabase::RowView::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                 : std::string_view();
}

// Holds one row at a time, unlike query(). RowView follows the statement, so it is useful only
// inside take(); an exception from take() ends the loop and the statement is still reset. Column
// lists are not forgotten here.
void SqliteDatabase::queryEach(const QString& sql, const QVariantList& args,
                               const std::function<void(const RowView&)>& take)
{
    sqlite3_stmt* statement = prepare(sql);
    StatementReset reset(statement);
    bind(statement, args, sql);
    const RowView row(statement);
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail(rc, sql);
        take(row);
    }
}

void SqliteDatabase::execute(const QString& sql, const QVariantList& args)
{
    query(sql, args);
}

void SqliteDatabase::executeScript(const QString& sql)
{
    if (!m_db)
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("database closed"), sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Done before the check, since a script that fails midway may already have changed the schema.
    forgetSchemaCaches();
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString();
        sqlite3_free(error);
        throw SqliteError(rc, message, sql);
    }
}

// Prepared statements stay cached: SQLite recompiles them itself after a schema change.
void SqliteDatabase::forgetSchemaCaches()
{
    m_columns.clear();
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 SqliteDatabase::totalChanges() const
{
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

QStringList SqliteDatabase::columnsOf(const QString& table)
{
    if (auto it = m_columns.constFind(table); it != m_columns.constEnd())
        return it.value();
    QStringList names;
    const SqlRows rows = query(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'));
    for (const SqlRow& row : rows)
        names.append(row.value(QStringLiteral("name")).toString());
    // An unknown table gives an empty list, which is cached too; a CREATE run through query() or
    // executeScript() clears it.
    m_columns.insert(table, names);
    return names;
}

bool SqliteDatabase::tableExists(const QString& table)
{
    return !columnsOf(table).isEmpty();
}

// Drops values whose column the table lacks, without an error. The match is case-sensitive: Name
// is dropped when the table has name.
SqlRow SqliteDatabase::knownColumnsOnly(const QString& table, const SqlRow& values)
{
    const QStringList known = columnsOf(table);
    if (known.isEmpty())
        throw SqliteError(SQLITE_ERROR, QStringLiteral("no such table: ") + table);
    SqlRow kept;
    for (const auto& [column, value] : values)
        if (known.contains(column))
            kept.insert(column, value);
    return kept;
}

// conflict goes into the SQL as written, so it must be a keyword: REPLACE with columns a and b
// gives INSERT OR REPLACE INTO "t" ("a", "b") VALUES (?, ?).
qint64 SqliteDatabase::insert(const QString& table, const SqlRow& values, const QString& conflict)
{
    const SqlRow kept = knownColumnsOnly(table, values);
    QString sql = QStringLiteral("INSERT ");
    if (!conflict.isEmpty())
        sql += QStringLiteral("OR ") + conflict + QLatin1Char(' ');
    sql += QStringLiteral("INTO ") + quoteIdentifier(table);
    QVariantList args;
    if (kept.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names;
        QStringList marks;
        for (const auto& [column, value] : kept) {
            names.append(quoteIdentifier(column));
            marks.append(QStringLiteral("?"));
            args.append(value);
        }
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    execute(sql, args);
    // If IGNORE skipped the row, this is still the id of an earlier insert.
    return lastInsertRowId();
}

int SqliteDatabase::update(const QString& table, const SqlRow& values, const QString& where,
                           const QVariantList& whereArgs)
{
    const SqlRow kept = knownColumnsOnly(table, values);
    // SET needs at least one assignment, so with no known column nothing runs.
    if (kept.isEmpty())
        return 0;
    QStringList assignments;
    QVariantList args;
    for (const auto& [column, value] : kept) {
        assignments.append(quoteIdentifier(column) + QStringLiteral(" = ?"));
        args.append(value);
    }
    QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ")
        + assignments.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Plain ? marks are numbered left to right: with two values, the first mark in where is
    // parameter 3, so its arguments follow the values.
    args.append(whereArgs);
    execute(sql, args);
    return changes();
}

bool SqliteDatabase::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void SqliteDatabase::transaction(const std::function<void()>& body)
{
    // Inside a transaction already: the body joins it, and the outer one decides.
    if (inTransaction()) {
        // Nothing is undone here if the body throws; its earlier writes stay until the outer
        // transaction commits or rolls back.
        body();
        return;
    }
    // IMMEDIATE takes the write lock now, so a busy database fails here and not midway through the
    // body. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        // A COMMIT that fails (a deferred constraint, a full disk) leaves the transaction open:
        // it is rolled back like any other failure, or every later BEGIN would fail.
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

void SqliteDatabase::rollbackQuietly() noexcept
{
    // SQLite ends the transaction itself after some errors, a full disk among them, and a ROLLBACK
    // would then fail.
    if (!inTransaction())
        return;
    // The error that made the rollback necessary is the one to report, not the rollback's own.
    try {
        // executeScript() also forgets the column lists, which matters when the rollback undoes a
        // CREATE or ALTER.
        executeScript(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}
