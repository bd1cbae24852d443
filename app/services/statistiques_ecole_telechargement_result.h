#pragma once

// The outcome of a statistics download: rows received, how many of them were applied locally,
// and how many were kept as they are because their local copy holds a change not yet sent.
struct StatistiquesEcoleTelechargementResult {
    int recus = 0;
    int appliques = 0;
    int conserves = 0;

    bool operator==(const StatistiquesEcoleTelechargementResult&) const = default;
};
