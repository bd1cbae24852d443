#pragma once

#include <QString>

// A student as the server's student search returns it.
struct EleveResume {
    QString uuid;
    QString nom;
    QString postnom;
    QString prenom;
    QString classeNom;

    // The three names with single blanks, trimmed at both ends.
    QString nomComplet() const;
};
