#pragma once

#include "pages/course/course_dialog_frame.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LoadedForm;
class QWidget;

// "Modifier les heures": answers, on "Enregistrer", the figures the user changed: the weekly
// hours (0 when the text is not a whole number) and the total hours (none inside when cleared
// or not a whole number); nothing otherwise.
class ModifierHeuresDialog {
public:
    enum Champ { champSemaine, champTotal };
    struct Heures {
        std::optional<int> parSemaine;
        std::optional<std::optional<int>> total;
    };
    static QCoro::Task<std::optional<Heures>> ask(QWidget* parent, int heuresParSemaine, std::optional<int> heuresTotal,
                                                  CourseDialogFrame::Ouvert ouvert = {});
    // The open dialog's fields show the store's hours unless the user typed over them.
    static void suivre(LoadedForm& charge, int heuresParSemaine, std::optional<int> heuresTotal);
    static std::optional<int> wholeNumber(const QString& text);
    // The texts the two fields show for those hours.
    static QString texteSemaine(int heuresParSemaine);
    static QString texteTotal(std::optional<int> heuresTotal);
};
