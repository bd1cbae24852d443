#pragma once

#include <functional>

// Runs the measured operation and its bare baseline in turn for a number of rounds, keeps the
// best time of each (the least disturbed by the machine) and prints them with their ratio.
class BestOfRounds {
public:
    BestOfRounds(int rows, int rounds);

    // Each side returns its time in milliseconds. On an error, prints it and returns false.
    bool run(const std::function<double()>& measured, const std::function<double()>& bare);
    // The labels are printed as given, padding included, before the times.
    void print(const char* measuredLabel, const char* bareLabel, double aim) const;
    // The best measured time over the best bare one.
    double ratio() const { return m_measured / m_bare; }

private:
    int m_rows;
    int m_rounds;
    double m_measured = 1e300;
    double m_bare = 1e300;
};
