/*
 * Reads a course's settings from a database row and takes the first two characters of its name, in
 * capitals, as its code.
 */
#include "screen_records/cours_item.h"

#include "database/sql_row.h"

#include <cmath>

std::optional<qint64> CoursItem::entier(const SqlRow& row, const QString& column)
{
    // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (const std::optional<double> value = row.real(column))
        return static_cast<qint64>(std::trunc(*value));
    return std::nullopt;
}

QString CoursItem::code() const
{
    return nom.left(2).toUpper();
}

void CoursItem::prendreReglages(const SqlRow& cours)
{
    nomProfesseur = cours.textOr(QStringLiteral("nom_professeur"));
    nombreHeureSemaine = static_cast<int>(entier(cours, QStringLiteral("nombre_heure_semaine")).value_or(0));
    // Cleared first, so an item filled again does not keep its earlier total.
    nombreHeureTotal.reset();
    if (const std::optional<qint64> total = entier(cours, QStringLiteral("nombre_heure_total")))
        nombreHeureTotal = static_cast<int>(*total);
}
