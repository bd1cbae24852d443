/*
 * Holds a fixed list of demonstration pupils, built on the first call and shared by later callers.
 */
#include "models/eleves_exemple.h"

namespace {

// Fills only the fields given here; uuid, room, class and year keys stay unset, so a sample cannot
// be matched to a stored pupil by key. fromUtf8 keeps accents such as the one in "Grâce".
EleveItem sample(const char* nom, const char* postnom, const char* prenom, const char* dateNaissance,
                 const char* classeNom, const char* sexe, int picture)
{
    EleveItem eleve;
    eleve.nom = QString::fromUtf8(nom);
    eleve.postnom = QString::fromUtf8(postnom);
    eleve.prenom = QString::fromUtf8(prenom);
    eleve.dateNaissance = QString::fromUtf8(dateNaissance);
    eleve.classeNom = QString::fromUtf8(classeNom);
    eleve.sexe = QString::fromUtf8(sexe);
    // The number picks a picture in the Qt resources: 11 gives ":/assets/exemple/eleve_11.png".
    eleve.photoUrl = QStringLiteral(":/assets/exemple/eleve_%1.png").arg(picture);
    return eleve;
}

} // namespace

const QList<EleveItem>& elevesExemple()
{
    static const QList<EleveItem> eleves{
        sample("Kabongo", "Mutombo", "Jean", "12/03/2010", "6ème A", "M", 11),
        sample("Mbuyi", "Kalala", "Grâce", "05/07/2010", "6ème A", "F", 21),
        sample("Tshibangu", "Ilunga", "Patrick", "23/01/2011", "6ème A", "M", 12),
        sample("Lukusa", "Ngalula", "Esther", "30/09/2010", "6ème A", "F", 22),
        sample("Kasongo", "Mwamba", "Didier", "14/11/2010", "6ème A", "M", 13),
        sample("Mbombo", "Tshiala", "Ruth", "08/02/2011", "6ème A", "F", 23),
        sample("Ngoy", "Kabeya", "Samuel", "19/06/2010", "6ème A", "M", 14),
        sample("Ilunga", "Mujinga", "Divine", "02/12/2010", "6ème A", "F", 24),
    };
    return eleves;
}
