#pragma once

#include <QList>
#include <QString>

#include <optional>

// One choice of the school page's filters: a year, section, class or room.
struct FilterOption {
    QString uuid;
    QString label;  // empty when the row has no name

    bool operator==(const FilterOption& other) const = default;
};

using FilterOptions = QList<FilterOption>;

// Whether the uuid is one of the options (a missing uuid never is).
inline bool containsOption(const FilterOptions& options, const std::optional<QString>& uuid)
{
    if (!uuid)
        return false;
    for (const FilterOption& option : options)
        if (option.uuid == *uuid)
            return true;
    return false;
}
