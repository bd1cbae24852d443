#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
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
    // Given what the dialog loaded once it is open, and none once it answers.
    using Ouvert = std::function<void(LoadedForm*)>;

    static QCoro::Task<std::optional<Heures>> ask(QWidget* parent, int heuresParSemaine, std::optional<int> heuresTotal,
                                                  Ouvert ouvert = {});
    static std::optional<int> wholeNumber(const QString& text);
    // The texts the two fields show for those hours.
    static QString texteSemaine(int heuresParSemaine);
    static QString texteTotal(std::optional<int> heuresTotal);
};
