#pragma once

#include <QString>

#include <optional>

// A pupil's own fields, listed once for the record the screens pass (EleveItem) and for the new
// pupil and the edit the store takes (AppDatabase::NouvelEleve, AppDatabase::ModificationEleve).
// Each list calls champ(name) for every field, in this order; each record says how it holds
// them. The records stay flat, so that they are filled field by field, by name.
#define DORVEL_ELEVE_IDENTITE(champ) champ(nom) champ(postnom) champ(prenom) champ(sexe)
#define DORVEL_ELEVE_COORDONNEES(champ)                                                                \
    champ(lieuxNaissance) champ(adresse) champ(nomPere) champ(nomMere) champ(nomTuteur) champ(telephone1) \
        champ(telephone2) champ(emailTuteur) champ(matriculeEpst)

// How a field is held: a text, a text that may be missing, and in an edit, a change (unset keeps
// what the store holds by then) to a text or to a text that may be missing (none clears it).
#define DORVEL_ELEVE_TEXTE(name) QString name;
#define DORVEL_ELEVE_TEXTE_FACULTATIF(name) std::optional<QString> name;
#define DORVEL_ELEVE_CHANGEMENT(name) std::optional<QString> name;
#define DORVEL_ELEVE_CHANGEMENT_FACULTATIF(name) std::optional<std::optional<QString>> name;
