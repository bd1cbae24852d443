#include "dev_rows.h"

#include "services/role_tables.h"

#include <QString>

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
    return role == "parent" || role == "tuteur";
}

bool isManagerRole(const std::string& role)
{
    return role == "administrateur" || role == "promoteur";
}

const std::set<std::string>* pulledTables(const std::string& role)
{
    static const std::map<std::string, std::set<std::string>> lists = [] {
        std::map<std::string, std::set<std::string>> byRole;
        for (const QString& name : RoleTables::roleNames())
            for (const QString& table : RoleTables::tablesFor(name).value_or(QStringList()))
                byRole[name.toStdString()].insert(table.toStdString());
        return byRole;
    }();
    const auto found = lists.find(role);
    return found == lists.end() ? nullptr : &found->second;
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
