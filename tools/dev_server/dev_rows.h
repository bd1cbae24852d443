#pragma once

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <map>
#include <string>

// The reading of stored rows that the server's answers and its write rules share.
namespace DevRows {

using Json = nlohmann::ordered_json;
using Rows = std::map<std::string, Json>;     // uuid -> row
using Tables = std::map<std::string, Rows>;   // table -> rows

qint64 integerOf(const Json& value);
std::string textOf(const Json& object, const char* key);
// Dated, not revoked and not a tombstone.
bool isApproved(const Json& affectation);
// The name of the assignment's role in the reference list, lower-cased.
std::string roleName(const Json& affectation, const Json& droits);
bool isFamilyRole(const std::string& role);
// The stored row, or nullptr.
const Json* find(const Tables& tables, const std::string& table, const std::string& uuid);

} // namespace DevRows
