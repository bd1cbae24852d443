#include "dev_rows.h"

#include <QString>

#include <mutex>
#include <utility>

namespace DevRows {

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

std::string textOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::string();
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isApproved(const Json& affectation)
{
    return !textOf(affectation, "date_affectation").empty() && textOf(affectation, "date_revocation").empty()
        && integerOf(affectation.value("id", Json())) >= 0;
}

std::string roleName(const Json& affectation, const Json& droits)
{
    const std::string droit = textOf(affectation, "droit_uuid");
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
    // Asked for every row of a bulk: each pair is worked out once.
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, RoleTables::Write> known;
    const std::lock_guard lock(mutex);
    const auto found = known.find({role, table});
    if (found != known.end())
        return found->second;
    const RoleTables::Write write = RoleTables::writeOf(QString::fromStdString(role), QString::fromStdString(table));
    known.emplace(std::make_pair(role, table), write);
    return write;
}

bool isEnrolled(const Tables& tables, const std::string& pupil, const std::string& school)
{
    const auto enrolments = tables.find("dorvel_eleve_salle_annee");
    if (pupil.empty() || enrolments == tables.end())
        return false;
    for (const auto& [uuid, enrolment] : enrolments->second)
        if (textOf(enrolment, "eleve_uuid") == pupil && textOf(enrolment, "ecole_uuid") == school
            && integerOf(enrolment.value("id", Json())) >= 0)
            return true;
    return false;
}

const Json* find(const Tables& tables, const std::string& table, const std::string& uuid)
{
    const auto rows = tables.find(table);
    if (rows == tables.end() || uuid.empty())
        return nullptr;
    const auto row = rows->second.find(uuid);
    return row == rows->second.end() ? nullptr : &row->second;
}

} // namespace DevRows
