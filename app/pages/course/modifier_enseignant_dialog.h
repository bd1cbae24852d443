#pragma once

#include "pages/course/course_dialog_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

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
    static QCoro::Task<std::optional<Reponse>> ask(QWidget* parent, QString enseignant,
                                                   CourseDialogFrame::Ouvert ouvert = {});
    // The open dialog's field shows the store's name unless the user typed over it.
    static void suivre(LoadedForm& charge, const QString& enseignant);
};
