#pragma once

#include "platform/core/app_error.h"

// A text or answer that does not have the expected shape.
class FormatError : public AppError {
public:
    using AppError::AppError;
    QString displayText() const override { return QStringLiteral("FormatException: ") + message(); }
};
