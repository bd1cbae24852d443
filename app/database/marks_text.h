#pragma once

#include "screen_records/evaluation_item.h"

#include <QString>

#include <optional>

// The marks of an evaluation as stored in dorvel_cote.cotes: a compact JSON object, keys in the
// order given, every mark written as a real number (12 as 12.0) and a missing mark as null.
class MarksText {
public:
    // Fails with a FormatError naming the first mark that is not a finite number.
    static void requireFinite(const Cotes& cotes);
    static QString encode(const Cotes& cotes);
    // A NULL column or a JSON null reads as no marks. Text that is not JSON, or JSON that is
    // not an object of numbers and nulls, fails with a FormatError.
    static Cotes decode(const std::optional<QString>& text);
};
