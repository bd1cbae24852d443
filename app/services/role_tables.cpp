#include "services/role_tables.h"

#include <QList>

#include <utility>

namespace {

QStringList prefixed(std::initializer_list<const char*> names)
{
    QStringList tables;
    for (const char* name : names)
        tables.append(QStringLiteral("dorvel_") + QLatin1String(name));
    return tables;
}

const QList<std::pair<QString, QStringList>>& roleLists()
{
    static const QStringList administration = prefixed(
        {"affectation", "section_ecole", "salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation",
         "evaluation", "cote", "personnel", "fonction", "frais", "cout_frais", "personnel_fonction", "paiement",
         "raison_reduction", "reduction", "message", "cours_classe", "cours_salle_annee"});
    static const QStringList supervision = prefixed(
        {"affectation", "section_ecole", "salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation",
         "evaluation", "cote", "personnel", "fonction", "frais", "cout_frais", "personnel_fonction", "message",
         "cours_classe", "cours_salle_annee"});
    static const QStringList family = prefixed(
        {"section_ecole", "salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation", "evaluation", "cote",
         "frais", "cout_frais", "paiement", "raison_reduction", "reduction", "message", "cours_classe",
         "cours_salle_annee"});
    static const QStringList teaching = prefixed(
        {"section_ecole", "salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation", "evaluation", "cote",
         "message", "cours_classe", "cours_salle_annee"});
    static const QStringList cashier = prefixed(
        {"section_ecole", "salle", "eleve", "eleve_salle_annee", "frais", "cout_frais", "paiement",
         "raison_reduction", "reduction"});
    static const QList<std::pair<QString, QStringList>> lists = {
        {QStringLiteral("administrateur"), administration},
        {QStringLiteral("enseignant"), teaching},
        {QStringLiteral("caissier"), cashier},
        {QStringLiteral("parent"), family},
        {QStringLiteral("tuteur"), family},
        {QStringLiteral("promoteur"), administration},
        {QStringLiteral("inspecteur"), supervision},
        {QStringLiteral("directeur des études"), supervision},
        {QStringLiteral("directeur des etudes"), supervision},
        {QStringLiteral("directeur de discipline"), supervision},
    };
    return lists;
}

// What each role writes in a school where it holds it, following its screens. Every role of the
// school page adds a room to a class, gives a room to a pupil, changes a pupil's record and photo
// and reports an absence or a conduct to the parents; the roles of the courses tab write lessons,
// evaluations with their types and marks, and a course's teacher and hours for a room; payments
// and reductions with their reasons are taken by the roles whose pupil record lists the pupil's
// payments (the managers and the cashier); the managers also write fees and their costs (the
// fees tab), a new school's sections, and the school's course links and staff. The cashier pulls
// no message: it sees only those it wrote. A family writes messages about its own children,
// judged by the child they name. The prefect and the pupil, whose schools are never pulled,
// write nothing.
using Writes = QList<std::pair<QString, RoleTables::Write>>;

Writes writesTo(RoleTables::Write write, std::initializer_list<const char*> names)
{
    Writes writes;
    for (const QString& table : prefixed(names))
        writes.append({table, write});
    return writes;
}

const QList<std::pair<QString, Writes>>& writeLists()
{
    using W = RoleTables::Write;
    static const Writes management = writesTo(
        W::anyRow, {"section_ecole", "salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation", "evaluation",
                    "cote", "personnel", "fonction", "frais", "cout_frais", "personnel_fonction", "paiement",
                    "raison_reduction", "reduction", "message", "cours_classe", "cours_salle_annee"});
    static const Writes courses = writesTo(W::anyRow, {"salle", "eleve", "eleve_salle_annee", "lecon", "type_evaluation",
                                                       "evaluation", "cote", "message", "cours_salle_annee"});
    static const Writes cashier =
        writesTo(W::anyRow, {"salle", "eleve", "eleve_salle_annee", "paiement", "raison_reduction", "reduction"})
        + writesTo(W::ownRows, {"message"});
    static const Writes family = writesTo(W::ownRows, {"message"});
    static const QList<std::pair<QString, Writes>> lists = {
        {QStringLiteral("administrateur"), management},
        {QStringLiteral("promoteur"), management},
        {QStringLiteral("enseignant"), courses},
        {QStringLiteral("inspecteur"), courses},
        {QStringLiteral("directeur des études"), courses},
        {QStringLiteral("directeur des etudes"), courses},
        {QStringLiteral("directeur de discipline"), courses},
        {QStringLiteral("caissier"), cashier},
        {QStringLiteral("parent"), family},
        {QStringLiteral("tuteur"), family},
    };
    return lists;
}

const QStringList* listOf(const QList<std::pair<QString, QStringList>>& lists, const QString& roleName)
{
    for (const auto& [name, tables] : lists)
        if (name == roleName)
            return &tables;
    return nullptr;
}

} // namespace

std::optional<QStringList> RoleTables::tablesFor(const QString& roleName)
{
    if (const QStringList* tables = listOf(roleLists(), roleName))
        return *tables;
    return std::nullopt;
}

QStringList RoleTables::requestedTables(const QStringList& roleTables)
{
    QStringList requested;
    for (const QString& table : roleTables)
        if (table != QLatin1String("dorvel_message") && table != QLatin1String("dorvel_cout_frais"))
            requested.append(table);
    return requested;
}

QStringList RoleTables::roleNames()
{
    QStringList names;
    for (const auto& [name, tables] : roleLists())
        names.append(name);
    for (const auto& [name, writes] : writeLists())
        if (!names.contains(name))
            names.append(name);
    return names;
}

bool RoleTables::sendsChild(const QString& roleName)
{
    return roleName == QLatin1String("parent") || roleName == QLatin1String("tuteur");
}

bool RoleTables::isManager(const QString& roleName)
{
    return roleName == QLatin1String("administrateur") || roleName == QLatin1String("promoteur");
}

bool RoleTables::receivesPayments(const QString& roleName)
{
    const QStringList* pulled = listOf(roleLists(), roleName);
    return pulled && pulled->contains(QStringLiteral("dorvel_paiement"));
}

RoleTables::Write RoleTables::writeOf(const QString& roleName, const QString& table)
{
    for (const auto& [written, write] : writesOf(roleName))
        if (written == table)
            return write;
    return Write::none;
}

QList<std::pair<QString, RoleTables::Write>> RoleTables::writesOf(const QString& roleName)
{
    for (const auto& [name, writes] : writeLists())
        if (name == roleName)
            return writes;
    return {};
}
