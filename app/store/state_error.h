#pragma once

#include "platform/core/app_error.h"

// A row or resource that an operation needs is missing or unusable.
class StateError : public AppError {
public:
    using AppError::AppError;
    QString displayText() const override { return QStringLiteral("Bad state: ") + message(); }
};
