/*
 * Declares the panel's interface as a loop through the page: the panel reports input through
 * Actions, the page updates its selection and passes an Etat back to actualiser(). The accessors
 * give out the inner controls, which remain owned by the panel.
 */
#pragma once

#include "pages/statistics/statistiques_selection.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

class BusyButton;
class FilterDropdown;
class PlainLabel;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The statistics list's search and filter panel. It keeps no state: the page hands it the
// values to show and receives every change through the actions.
class StatistiquesFiltres : public QFrame {
    Q_OBJECT

public:
    using Choix = std::function<void(std::optional<QString>)>;

    // The page's callbacks, taken once by the constructor and kept for the panel's lifetime. The
    // panel calls the plain ones without testing them, so they must all be filled. The Choix ones
    // are passed on to the dropdowns.
    struct Actions {
        std::function<void(const QString&)> rechercheModifiee;
        std::function<void()> effacerRecherche;
        std::function<void()> reinitialiser;
        Choix province;
        Choix provinceEducationnelle;
        Choix sousProvince;
        Choix typeEcole;
        Choix annee;
        Choix trimestre;
        std::function<void()> telecharger;
        std::function<void()> rapport;
        std::function<void()> nouvelleEcole;
        std::function<void()> envoyer;
    };

    // A full snapshot rather than a change: fields left at their defaults are shown as such, so
    // the page must fill in all of them on each call.
    struct Etat {
        StatistiquesSelection selection;
        int affiches = 0;
        int total = 0;
        bool telechargementEnCours = false;
        bool envoiGlobalEnCours = false;
    };

    StatistiquesFiltres(bool large, Actions actions, QWidget* parent = nullptr);

    // Must be called once after construction, since until then the count is blank and the
    // dropdowns have no choices.
    void actualiser(const Etat& etat);

    bool estLarge() const { return m_large; }
    static QString compteTexte(int affiches, int total);

    QLineEdit* recherche() const { return m_recherche; }
    QToolButton* effacer() const { return m_effacer; }
    QPushButton* reinitialiserBouton() const { return m_reinitialiser; }
    BusyButton* nouvelleEcoleBouton() const { return m_nouvelle; }
    BusyButton* envoyerBouton() const { return m_envoyer; }
    BusyButton* telechargerBouton() const { return m_telecharger; }
    BusyButton* rapportBouton() const { return m_rapport; }
    PlainLabel* compte() const { return m_compte; }
    const QList<FilterDropdown*>& listes() const { return m_listes; }
    // Null when no dropdown has this label.
    FilterDropdown* liste(const QString& label) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* construireEntete();
    QWidget* construireRecherche();
    void construireBoutons();
    void construireListes();
    void construireLarge();
    void construireHaut();
    // Block arrangement only; relies on the grids made by construireHaut().
    void placerHaut();

    // Set by the constructor and not changed afterwards; moving to the other arrangement takes a
    // new panel.
    bool m_large;
    Actions m_actions;
    PlainLabel* m_compte = nullptr;
    QPushButton* m_reinitialiser = nullptr;
    QWidget* m_champRecherche = nullptr;
    QLineEdit* m_recherche = nullptr;
    QToolButton* m_effacer = nullptr;
    BusyButton* m_nouvelle = nullptr;
    BusyButton* m_envoyer = nullptr;
    BusyButton* m_telecharger = nullptr;
    BusyButton* m_rapport = nullptr;
    // Six entries in a fixed order that actualiser() addresses by index.
    QList<FilterDropdown*> m_listes;
    // Top layout only.
    QWidget* m_blocRecherche = nullptr;
    QWidget* m_blocBoutons = nullptr;
    QGridLayout* m_grilleRecherche = nullptr;
    QGridLayout* m_grilleListes = nullptr;
    // Last column count placed, 1 to 3; 0 means nothing placed yet and forces the first placement.
    int m_colonnes = 0;
    // 1 when search and buttons share a row, 0 when stacked, -1 before the first placement.
    int m_rechercheEnLigne = -1;
};
