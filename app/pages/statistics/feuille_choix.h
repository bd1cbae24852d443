#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// A list of choices rising from the bottom of the window, under a drag handle; answers the
// chosen position, or nothing when dismissed.
class FeuilleChoix {
public:
    struct Choix {
        QIcon icone;
        QString titre;
        QString sousTitre;
    };

    static QCoro::Task<std::optional<int>> choisir(QWidget* parent, QList<Choix> choix);
};
