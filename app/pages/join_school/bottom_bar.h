/*
 * Declares the wizard's button bar, driven one way by setState and answering through three click
 * signals.
 */
#pragma once

#include <QWidget>

class BusyButton;
class QPushButton;

// The wizard's action bar: "Précédent" on the left, "Suivant" or "Soumettre" on the right.
class JoinWizardBottomBar : public QWidget {
    Q_OBJECT

public:
    // Filled by position in RejoindrEcolePage::refreshChrome, so the order of these fields
    // matters.
    struct State {
        bool peutSuivre = false;
        // True while the request is being sent; shows the submit button as busy.
        bool envoi = false;
        bool offersBack = false;
        bool offersNext = false;
        bool offersSubmit = false;
    };

    explicit JoinWizardBottomBar(QWidget* parent = nullptr);

    void setState(const State& state);
    QPushButton* precedentButton() const { return m_precedent; }
    QPushButton* suivantButton() const { return m_suivant; }
    BusyButton* soumettreButton() const { return m_soumettre; }

Q_SIGNALS:
    void precedentClicked();
    void suivantClicked();
    void soumettreClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // All three are children of the bar, which deletes them.
    QPushButton* m_precedent;
    QPushButton* m_suivant;
    BusyButton* m_soumettre;
};
