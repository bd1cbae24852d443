/*
 * Derives a course's short code from its name: "Physique" gives "PH".
 */
#include "models/cours_item.h"

QString CoursItem::code() const
{
    return nom.left(2).toUpper();
}
