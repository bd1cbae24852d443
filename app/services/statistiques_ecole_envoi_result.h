#pragma once

// The outcome of a statistics send: rows found waiting, and how many of them the server confirmed.
struct StatistiquesEcoleEnvoiResult {
    int total = 0;
    int envoyes = 0;

    bool operator==(const StatistiquesEcoleEnvoiResult&) const = default;
};
