#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// "Modifier l'enseignant": answers the trimmed name (possibly empty) on "Enregistrer",
// nothing on "Annuler" or when dismissed.
class ModifierEnseignantDialog {
public:
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString enseignant);
};
