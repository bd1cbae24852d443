#pragma once

#include "services/json.h"

#include <QString>

#include <optional>

// Reads the token out of the server's answer to a code verification, for the start-up refresh
// and the code-validation page alike.
class VerifiedToken {
public:
    // The "data" "token" text when "verified" is exactly true; a type error when that token is
    // not a text; nothing in every other case.
    static std::optional<QString> _extractVerifiedToken(const std::optional<Json>& answer);
};
