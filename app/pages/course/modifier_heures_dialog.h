#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// "Modifier les heures": answers the weekly hours (0 when the text is not a whole number) and
// the total hours (none when not a whole number) on "Enregistrer", nothing otherwise.
class ModifierHeuresDialog {
public:
    struct Heures {
        int parSemaine = 0;
        std::optional<int> total;
    };

    static QCoro::Task<std::optional<Heures>> ask(QWidget* parent, int heuresParSemaine, std::optional<int> heuresTotal);
    static std::optional<int> wholeNumber(const QString& text);
};
