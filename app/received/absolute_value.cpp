/*
 * Spells out for the log the values that refused() tests, and the numbers beyond the integers, so
 * the wording must follow that test.
 */
#include "received/absolute_value.h"

QString AbsoluteValue::refusalLine(const QString& table, int count)
{
    return QStringLiteral("Table ") + table + QStringLiteral(" : ") + QString::number(count)
        + QStringLiteral(" ligne(s) reçue(s) refusée(s), id ou sync égal à -9223372036854775808, sans valeur absolue, "
                         "ou égal à 9223372036854775807 ou -9223372036854775807 ou au-delà des entiers, sans successeur.");
}
