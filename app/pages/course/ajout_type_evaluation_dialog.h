#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// "Nouveau type d'évaluation": answers the trimmed name; "Enregistrer" with a blank name
// keeps the dialog open; "Annuler" and dismissing answer nothing.
class AjoutTypeEvaluationDialog {
public:
    static QCoro::Task<std::optional<QString>> ask(QWidget* parent);
};
