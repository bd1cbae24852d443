/*
 * Reads JSON rows leniently, so that a missing or mistyped value becomes zero or empty text rather
 * than an error, and builds the answers about assignments and roles on those readings. Rows live
 * in maps keyed by table, then uuid, which the caller passes in; nothing here changes them. What a
 * role pulls or writes comes from RoleTables, copied on first use into constant maps keyed by
 * standard strings, so repeated questions need no QString conversion.
 */
#include "dev_rows.h"

#include "dev_json_reader.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace DevRows {

// Decimals lose their fraction towards zero (2.9 gives 2, -0.5 gives 0), and text that is not
// wholly a number, such as "12abc", gives 0, as do null and absent values passed as null.
qint64 integerOf(const Json& value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_float())
        return static_cast<qint64>(value.get<double>());
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLongLong();
    return 0;
}

namespace {

// Whether the value, when it is a number, is one a 64-bit integer holds. A number past them
// reads as an unsigned integer up to 2^64, and as a double from there.
bool holdsAs64BitInteger(const Json& value)
{
    // 9223372036854775807 passes; 9223372036854775808 still parses as unsigned but is refused,
    // since integerOf would turn it negative.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // -2^63 is the smallest; 2^63 itself is past the largest.
        return number >= -9223372036854775808.0 && number < 9223372036854775808.0;
    }
    // Text and null pass: integerOf reads text too large for 64 bits as 0, not as a rounded
    // number.
    return true;
}

} // namespace

std::optional<std::string> refusalOfValues(const Json& row)
{
    // No refusal here does not mean the value is a usable row: anything but an object passes
    // unexamined.
    if (!row.is_object())
        return std::nullopt;
    for (const char* key : {"id", "sync"})
        if (const auto value = row.find(key); value != row.end() && !holdsAs64BitInteger(*value))
            return "Ligne refusée : son " + std::string(key) + " dépasse les entiers de 64 bits.";
    for (auto column = row.begin(); column != row.end(); ++column)
        if (column->is_string() && DevJsonReader::nestsDeeperThan(column->get_ref<const std::string&>(), DevJsonReader::kMaxBodyDepth))
            return "Ligne refusée : le texte JSON de sa colonne " + column.key() + " est imbriqué sur plus de "
                + std::to_string(DevJsonReader::kMaxBodyDepth) + " niveaux.";
    return std::nullopt;
}

std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::string();
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isApproved(const Json& affectation)
{
    // The dates come first because textOf accepts any value, while value() throws on one that is
    // not an object. A missing id reads as 0 and so still counts as approved; only a negative one
    // does not.
    return !textOf(affectation, "date_affectation").empty() && textOf(affectation, "date_revocation").empty()
        && integerOf(affectation.value("id", Json())) >= 0;
}

std::string roleName(const Json& affectation, const Json& droits)
{
    const std::string droit = textOf(affectation, "droit_uuid");
    // Lower-casing goes through QString so that accented letters are folded too. A role absent
    // from the list gives empty text.
    for (const Json& row : droits)
        if (textOf(row, "uuid") == droit)
            return QString::fromStdString(textOf(row, "nom")).toLower().toStdString();
    return std::string();
}

bool isFamilyRole(const std::string& role)
{
    return RoleTables::sendsChild(QString::fromStdString(role));
}

bool isManagerRole(const std::string& role)
{
    return RoleTables::isManager(QString::fromStdString(role));
}

// A role whose list is absent or empty never gets an entry, so it yields nullptr, not an empty
// set. The pointer stays valid until the program ends.
const std::set<std::string>* pulledTables(const std::string& role)
{
    static const std::map<std::string, std::set<std::string>> lists = [] {
        std::map<std::string, std::set<std::string>> byRole;
        for (const QString& name : RoleTables::roleNames())
            if (const std::optional<QStringList> tables = RoleTables::tablesFor(name))
                for (const QString& table : *tables)
                    byRole[name.toStdString()].insert(table.toStdString());
        return byRole;
    }();
    const auto found = lists.find(role);
    return found == lists.end() ? nullptr : &found->second;
}

RoleTables::Write writeOf(const std::string& role, const std::string& table)
{
    // Asked for every row of a bulk: the writes of every role of a list and table some role pulls
    // are worked out once; any other pair is asked as it comes.
    using Writes = std::map<std::string, std::map<std::string, RoleTables::Write>>;
    static const Writes writes = [] {
        std::set<QString> tables;
        for (const QString& name : RoleTables::roleNames())
            if (const std::optional<QStringList> pulled = RoleTables::tablesFor(name))
                tables.insert(pulled->begin(), pulled->end());
        Writes byRole;
        for (const QString& name : RoleTables::roleNames())
            for (const QString& pulled : tables)
                byRole[name.toStdString()][pulled.toStdString()] = RoleTables::writeOf(name, pulled);
        return byRole;
    }();
    if (const auto ofRole = writes.find(role); ofRole != writes.end())
        if (const auto found = ofRole->second.find(table); found != ofRole->second.end())
            return found->second;
    // Same source as the map, so a pair missing from it gets the same kind of answer, only more
    // slowly.
    return RoleTables::writeOf(QString::fromStdString(role), QString::fromStdString(table));
}

// The pointer refers into the map itself: adding other rows leaves it valid, erasing this row does
// not.
const Json* find(const Tables& tables, const std::string& table, const std::string& uuid)
{
    const auto rows = tables.find(table);
    if (rows == tables.end() || uuid.empty())
        return nullptr;
    const auto row = rows->second.find(uuid);
    return row == rows->second.end() ? nullptr : &row->second;
}

} // namespace DevRows
