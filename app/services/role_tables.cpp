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

// What each role's screens write. Every role of the school page (all but the families) adds a
// room to a class, gives a room to a pupil who has none, and in a pupil's record changes the
// pupil and its photo, reports an absence or a conduct, writes to the parents, takes payments
// and grants reductions with their reasons; the roles of the courses tab write lessons,
// evaluations with their types and marks, and a course's teacher and hours for a room; the
// managers also write fees and their costs (the fees tab) and a new school's sections. The
// prefect and the pupil, whose schools are never pulled, find no section, class, pupil nor room
// of their school on their screens: nothing there to write to.
const QList<std::pair<QString, QStringList>>& screenLists()
{
    static const QStringList schoolPage =
        prefixed({"salle", "eleve", "eleve_salle_annee", "message", "paiement", "raison_reduction", "reduction"});
    static const QStringList courses =
        schoolPage + prefixed({"lecon", "type_evaluation", "evaluation", "cote", "cours_salle_annee"});
    static const QStringList management = courses + prefixed({"section_ecole", "frais", "cout_frais"});
    static const QStringList childPage = prefixed({"message"});
    static const QList<std::pair<QString, QStringList>> lists = {
        {QStringLiteral("administrateur"), management},
        {QStringLiteral("promoteur"), management},
        {QStringLiteral("enseignant"), courses},
        {QStringLiteral("inspecteur"), courses},
        {QStringLiteral("directeur des études"), courses},
        {QStringLiteral("directeur des etudes"), courses},
        {QStringLiteral("directeur de discipline"), courses},
        {QStringLiteral("caissier"), schoolPage},
        {QStringLiteral("parent"), childPage},
        {QStringLiteral("tuteur"), childPage},
    };
    return lists;
}

// Written on the managers' screens only, or on none: the tables other roles pull but leave alone.
bool managersOnly(const QString& table)
{
    static const QStringList tables =
        prefixed({"section_ecole", "frais", "cout_frais", "personnel", "fonction", "personnel_fonction"});
    return tables.contains(table);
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
    for (const auto& lists : {roleLists(), screenLists()})
        for (const auto& entry : lists)
            if (!names.contains(entry.first))
                names.append(entry.first);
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
    // A family reads its children's rows only.
    const QStringList* pulled = sendsChild(roleName) ? nullptr : listOf(roleLists(), roleName);
    if (pulled && pulled->contains(table) && (isManager(roleName) || !managersOnly(table)))
        return Write::anyRow;
    const QStringList* screens = listOf(screenLists(), roleName);
    return screens && screens->contains(table) ? Write::ownRows : Write::none;
}
