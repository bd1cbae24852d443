#pragma once

#include <QString>

// What a pupil's stored sex means. Imported lists keep the text of their file ("Féminin",
// "Fille", "f", "Masculin", "Garçon", "m"...), so every screen reads it here, by its meaning,
// rather than against "F" alone.
class SexeEleve {
public:
    // A girl for "F", "Fille", "Féminin", "Femme" and their short forms, in any case, with or
    // without accents, blanks or a closing dot; anything else is read as a boy.
    static bool estFille(const QString& sexe);
};
