#pragma once

#include "platform/ui/bottom_sheet.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;

// A list of choices rising from the bottom of the main window over a scrim, under a drag
// handle; answers the chosen position, or nothing when dismissed (tap outside, Escape).
class FeuilleChoix : public BottomSheet {
    Q_OBJECT

public:
    struct Choix {
        QIcon icone;
        QString titre;
        QString sousTitre;
    };

    static QCoro::Task<std::optional<int>> choisir(QWidget* parent, QList<Choix> choix);

    FeuilleChoix(QList<Choix> choix, QWidget* window);

    void open();
    // Closes with the given answer (-1: none) and goes.
    void fermer(int position);

    const QList<QPushButton*>& entrees() const { return m_entrees; }

Q_SIGNALS:
    void termine(int position);

protected:
    int wantedHeight(int width) const override;
    void dismiss() override { fermer(-1); }

private:
    QPushButton* entree(const Choix& choix, int position);

    QList<QPushButton*> m_entrees;
    bool m_ferme = false;
};
