#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LoadedForm;
class QWidget;

// "Modifier les heures": answers the weekly hours (0 when the text is not a whole number) and
// the total hours (none when not a whole number) on "Enregistrer", with which of the two the
// user changed; nothing otherwise.
class ModifierHeuresDialog {
public:
    enum Champ { champSemaine, champTotal };
    struct Heures {
        int parSemaine = 0;
        std::optional<int> total;
        bool semaineModifiee = false;
        bool totalModifie = false;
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
