/*
 * Times two operations alternately, keeps the lowest time of each and prints both with their
 * ratio: bests of 30 ms and 20 ms give 1.50.
 */
#include "common/best_of_rounds.h"

#include <algorithm>
#include <cstdio>
#include <exception>

BestOfRounds::BestOfRounds(int rows, int rounds) : m_rows(rows), m_rounds(rounds) {}

bool BestOfRounds::run(const std::function<double()>& measured, const std::function<double()>& bare)
{
    try {
        for (int round = 0; round < m_rounds; ++round) {
            // The first time always replaces the huge starting value. An exception from either
            // side ends the remaining rounds.
            m_measured = std::min(m_measured, measured());
            m_bare = std::min(m_bare, bare());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return false;
    }
    return true;
}

void BestOfRounds::print(const char* measuredLabel, const char* bareLabel, double aim) const
{
    std::printf("rows: %d (best of %d rounds)\n", m_rows, m_rounds);
    std::printf("%s%.1f ms\n", measuredLabel, m_measured);
    std::printf("%s%.1f ms\n", bareLabel, m_bare);
    std::printf("ratio: %.2f (aim: within %g)\n", ratio(), aim);
}
