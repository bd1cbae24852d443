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

} // namespace

std::optional<QStringList> RoleTables::tablesFor(const QString& roleName)
{
    for (const auto& [name, tables] : roleLists())
        if (name == roleName)
            return tables;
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
    for (const auto& entry : roleLists())
        names.append(entry.first);
    return names;
}

bool RoleTables::sendsChild(const QString& roleName)
{
    return roleName == QLatin1String("parent") || roleName == QLatin1String("tuteur");
}
