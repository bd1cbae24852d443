#pragma once

#include <QList>
#include <QString>

// The outcome of a student import.
struct ImportElevesResult {
    // A student imported without a birth date, for the file's text was no date.
    struct DateNonReconnue {
        QString nomComplet;  // nom, postnom and prenom, as read, joined by single blanks
        QString texte;       // the birth date's text, trimmed
    };

    int inseres = 0;    // rows imported: a new student, or an existing one newly enrolled
    int doublons = 0;   // already enrolled in that year, school, class and room
    int manquants = 0;  // a blank nom, postnom or prenom
    QList<DateNonReconnue> datesNonReconnues;  // among the rows imported, in file order
};
