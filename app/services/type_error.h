#pragma once

#include "platform/core/app_error.h"
#include "services/json.h"

// A server answer member of an unexpected kind where a given kind is required.
class TypeError : public AppError {
public:
    using AppError::AppError;

    // "type 'int' is not a subtype of type 'String?'" for a number where a text was needed.
    static TypeError notA(const Json& value, const QString& expected);
};
