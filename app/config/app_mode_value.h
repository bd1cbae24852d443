#pragma once

#include <QString>

// The two modes of an installation, in this order.
enum class AppModeValue { demo, production };

inline QString appModeValueText(AppModeValue value)
{
    return value == AppModeValue::production ? QStringLiteral("AppModeValue.production")
                                             : QStringLiteral("AppModeValue.demo");
}
