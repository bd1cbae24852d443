#pragma once

// The outcome of a student import.
struct ImportElevesResult {
    int inseres = 0;    // rows imported: a new student, or an existing one newly enrolled
    int doublons = 0;   // already enrolled in that year, school, class and room
    int manquants = 0;  // a blank nom, postnom or prenom
};
