#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LoadedForm;
class QWidget;

// "Modifier l'enseignant": answers on "Enregistrer" the trimmed name the user typed (empty when
// cleared; none when left alone); nothing on "Annuler" or when dismissed.
class ModifierEnseignantDialog {
public:
    struct Reponse {
        std::optional<QString> nom;
    };
    // Given what the dialog loaded once it is open, and none once it answers: the opener makes
    // an untouched field follow the store meanwhile.
    using Ouvert = std::function<void(LoadedForm*)>;

    static QCoro::Task<std::optional<Reponse>> ask(QWidget* parent, QString enseignant, Ouvert ouvert = {});
};
