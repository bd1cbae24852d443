/*
 * Wraps one SQLite statement through its cycle of bind, step and reset, so a single prepared
 * statement can serve many rows. The object owns the handle, and a move passes that ownership on.
 */
#include "common/bare_statement.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

template <typename JsonValue>
void bindValue(sqlite3_stmt* statement, int index, const JsonValue& value)
{
    // The integer test comes first because is_number also holds for integers: 3 is bound as an
    // integer, 3.5 as a double, and true falls through to NULL.
    if (value.is_number_integer())
        sqlite3_bind_int64(statement, index, value.template get<sqlite3_int64>());
    else if (value.is_number())
        sqlite3_bind_double(statement, index, value.template get<double>());
    else if (value.is_string())
        sqlite3_bind_text(statement, index, value.template get_ref<const std::string&>().c_str(), -1,
                          SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

} // namespace

BareStatement::BareStatement(sqlite3_stmt* statement) : m_statement(statement) {}

BareStatement::~BareStatement()
{
    finalize();
}

BareStatement::BareStatement(BareStatement&& other) noexcept : m_statement(other.m_statement)
{
    // Without this, both objects would finalize the same handle.
    other.m_statement = nullptr;
}

void BareStatement::bindText(int index, const std::string& text)
{
    sqlite3_bind_text(m_statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BareStatement::bindInt64(int index, long long value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void BareStatement::bindJson(int index, const nlohmann::json& value)
{
    bindValue(m_statement, index, value);
}

void BareStatement::bindJson(int index, const nlohmann::ordered_json& value)
{
    bindValue(m_statement, index, value);
}

void BareStatement::stepAndReset()
{
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW && rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    // A reset keeps the bindings, so a parameter not bound again carries its value into the next
    // step.
    sqlite3_reset(m_statement);
}

void BareStatement::finalize()
{
    sqlite3_finalize(m_statement);
    // Finalizing a null handle does nothing, so the destructor may follow an explicit call.
    m_statement = nullptr;
}
