#pragma once

#include <QString>

#include <exception>

// The bottom messages of the course file.
class CoursMessages {
public:
    // A store write that failed: red, floating, with the error's text.
    static void echecEnregistrement(std::exception_ptr error);
    static QString texteEchec(std::exception_ptr error);
    // Any other failure the user must know of: red, floating.
    static void echec(const QString& text);
};
