#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The wizard's action bar: "Précédent" when going back is offered, then the main button
// ("Suivant", or "Enregistrer" / "Enregistrement…" at the last step).
class NouvelleEcoleActionBar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        bool peutSuivre = true;
        bool enregistrement = false;
        std::function<void()> precedent;
        std::function<void()> suivant;
        std::function<void()> soumettre;
    };

    explicit NouvelleEcoleActionBar(Actions actions, QWidget* parent = nullptr);

    QPushButton* backButton() const { return m_back; }
    QPushButton* mainButton() const { return m_main; }

private:
    Actions m_actions;
    QPushButton* m_back = nullptr;
    QPushButton* m_main = nullptr;
};
