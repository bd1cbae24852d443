#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class DevCheckpointer;
struct sqlite3;
struct sqlite3_stmt;

// Where the development server keeps the rows it was sent, so that a restart finds them again:
// one SQLite file holding each row as JSON text under its table and uuid, and the last stamp.
class DevStore {
public:
    using Json = nlohmann::ordered_json;

    // A write the file refused; the transaction it was part of left nothing behind.
    class WriteRefused : public std::runtime_error {
    public:
        WriteRefused(const std::string& why, bool diskFull) : std::runtime_error(why), m_diskFull(diskFull) {}
        bool diskFull() const { return m_diskFull; }

    private:
        bool m_diskFull;
    };

    // Opens (or creates) the file, making its folder; throws std::runtime_error on failure.
    explicit DevStore(const QString& path);
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Every stored row, table by table.
    void forEachRow(const std::function<void(const std::string& table, const std::string& uuid, Json row)>& visit) const;
    qint64 lastStamp() const;

    // The writes between begin() and commit() reach the file together or not at all: each
    // throws WriteRefused, after which rollback() is the only call left.
    void begin();
    void save(const std::string& table, const std::string& uuid, const Json& row);
    void remove(const std::string& table, const std::string& uuid);
    void saveLastStamp(qint64 lastStamp);
    void commit();
    void rollback() noexcept;

private:
    void createTables() const;
    void prepareWrites();
    void exec(const char* sql) const;
    void write(const char* sql) const;
    void step(sqlite3_stmt* statement) const;
    [[noreturn]] void refuse(int code) const;

    sqlite3* m_db = nullptr;
    // Prepared once: a bulk of many rows binds them over and over.
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_erase = nullptr;
    sqlite3_stmt* m_stamp = nullptr;
    std::unique_ptr<DevCheckpointer> m_checkpointer;
};
