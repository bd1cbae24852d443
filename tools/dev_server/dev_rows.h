#pragma once

#include "services/role_tables.h"

#include <nlohmann/json.hpp>

#include <QtGlobal>

#include <map>
#include <optional>
#include <set>
#include <string>

// The reading of stored rows that the server's answers and its write rules share.
namespace DevRows {

using Json = nlohmann::ordered_json;
using Rows = std::map<std::string, Json>;     // uuid -> row
using Tables = std::map<std::string, Rows>;   // table -> rows

qint64 integerOf(const Json& value);
// Why a row sent is not kept for what its values hold, or nothing: an id or a stamp no 64-bit
// integer holds (read past that, it would be kept as a rounded number), or a column's JSON text
// nested deeper than a body may be (a family's pull reads and writes the marks text again).
std::optional<std::string> refusalOfValues(const Json& row);
std::string textOf(const Json& object, const char* key);
// Dated, not revoked and not a tombstone.
bool isApproved(const Json& affectation);
// The name of the assignment's role in the reference list, lower-cased.
std::string roleName(const Json& affectation, const Json& droits);
bool isFamilyRole(const std::string& role);
// Administrators and promoteurs: they manage the school and its members.
bool isManagerRole(const std::string& role);
// The school tables the application pulls for the role; none for a role it pulls nothing for
// (the pupil, the prefect, an unknown role), which then reads nothing of the school.
const std::set<std::string>* pulledTables(const std::string& role);
// How the role writes the table in a school where it holds it (the application's role tables).
RoleTables::Write writeOf(const std::string& role, const std::string& table);
// The stored row, or nullptr.
const Json* find(const Tables& tables, const std::string& table, const std::string& uuid);

} // namespace DevRows
