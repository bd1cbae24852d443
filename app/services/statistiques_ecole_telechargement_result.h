#pragma once

// The outcome of a statistics download: rows received, and how many of them were applied locally.
struct StatistiquesEcoleTelechargementResult {
    int recus = 0;
    int appliques = 0;

    bool operator==(const StatistiquesEcoleTelechargementResult&) const = default;
};
