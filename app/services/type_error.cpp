/*
 * Builds the message of a TypeError from the kind of the JSON value met and the kind expected.
 */
#include "services/type_error.h"

namespace {
QString kindOf(const Json& value)
{
    if (value.is_boolean())
        return QStringLiteral("bool");
    if (value.is_number_integer())
        return QStringLiteral("int");
    // Tested after the integer check because is_number() also holds for integers: 3 gives "int",
    // 3.5 gives "double".
    if (value.is_number())
        return QStringLiteral("double");
    if (value.is_string())
        return QStringLiteral("String");
    if (value.is_array())
        return QStringLiteral("List<dynamic>");
    if (value.is_object())
        return QStringLiteral("_Map<String, dynamic>");
    return QStringLiteral("Null");
}
} // namespace

TypeError TypeError::notA(const Json& value, const QString& expected)
{
    return TypeError(QStringLiteral("type '") + kindOf(value) + QStringLiteral("' is not a subtype of type '") + expected
                     + QStringLiteral("'"));
}
