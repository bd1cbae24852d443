#pragma once

#include <QString>

// An evaluation type of the school.
struct TypeEval {
    QString uuid;
    QString nom;  // "" when the stored name is missing
};
