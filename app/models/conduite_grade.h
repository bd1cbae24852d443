#pragma once

#include <QString>

// The conduct grade of a score out of 100 (scores below 0 included).
class ConduiteGrade {
public:
    static QString label(int score);
};
