#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <string>

struct sqlite3;

// Where the development server keeps the rows it was sent, so that a restart finds them again:
// one SQLite file holding each row as JSON text under its table and uuid, and the last stamp.
class DevStore {
public:
    using Json = nlohmann::ordered_json;

    // Opens (or creates) the file, making its folder; throws std::runtime_error on failure.
    explicit DevStore(const QString& path);
    ~DevStore();
    DevStore(const DevStore&) = delete;
    DevStore& operator=(const DevStore&) = delete;

    // Every stored row, table by table.
    void forEachRow(const std::function<void(const std::string& table, const std::string& uuid, Json row)>& visit) const;
    qint64 lastStamp() const;

    void save(const std::string& table, const std::string& uuid, const Json& row, qint64 lastStamp);
    void remove(const std::string& table, const std::string& uuid);

private:
    void createTables() const;
    void exec(const char* sql) const;

    sqlite3* m_db = nullptr;
};
