/*
 * Copies a course row's teacher and hour counts into its record, reading the hours as reals so a
 * fraction is cut toward zero (2.75 gives 2).
 */
#include "store/cours_row.h"

#include "models/cours_item.h"
#include "sqlite/sql_row.h"

#include <cmath>

std::optional<qint64> CoursRow::entier(const SqlRow& row, const QString& column)
{
    if (const std::optional<double> value = row.real(column))
        return static_cast<qint64>(std::trunc(*value));
    return std::nullopt;
}

void CoursRow::prendreReglages(CoursItem& item, const SqlRow& cours)
{
    item.nomProfesseur = cours.textOr(QStringLiteral("nom_professeur"));
    item.nombreHeureSemaine = static_cast<int>(entier(cours, QStringLiteral("nombre_heure_semaine")).value_or(0));
    // Cleared first, so a reused record keeps no earlier total when this row has none.
    item.nombreHeureTotal.reset();
    if (const std::optional<qint64> total = entier(cours, QStringLiteral("nombre_heure_total")))
        item.nombreHeureTotal = static_cast<int>(*total);
}
