#pragma once

#include <QList>
#include <QString>

#include <optional>

// One choice of a filter: the value it stands for (a year's, section's, class's or room's uuid,
// or a name) and what it shows.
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
