#pragma once

#include <nlohmann/json.hpp>

#include <string>

struct sqlite3_stmt;

// A prepared statement of the bare side. Finalized explicitly so that a benchmark decides
// whether finalizing falls inside its timed part; the destructor only catches what is left.
class BareStatement {
public:
    explicit BareStatement(sqlite3_stmt* statement);
    ~BareStatement();
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;
    BareStatement(BareStatement&& other) noexcept;
    BareStatement& operator=(BareStatement&&) = delete;

    // The text must outlive the step: it is bound without a copy.
    void bindText(int index, const std::string& text);
    void bindInt64(int index, long long value);
    // Integers, reals and strings by their type, anything else as NULL; strings are copied.
    void bindJson(int index, const nlohmann::json& value);
    void bindJson(int index, const nlohmann::ordered_json& value);
    // Runs the statement once and makes it ready for the next bindings.
    void stepAndReset();
    void finalize();

private:
    sqlite3_stmt* m_statement;
};
