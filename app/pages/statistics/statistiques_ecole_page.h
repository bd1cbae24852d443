/*
 * Declares the page that lists the school sheets and keeps its state between the coroutines.
 * Handlers change the selection and the busy fields, redessiner turns them into widgets, and
 * charger replaces the loaded list. The getters give read access to that state, while filtres and
 * grille return the live widgets.
 */
#pragma once

#include "pages/statistics/resume_ecole.h"
#include "pages/statistics/statistiques_selection.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QBoxLayout;
class QStackedWidget;
class PlainLabel;
class StatistiquesEtapesPage;
class StatistiquesFiltres;
class StatistiquesGrid;

// The school information sheets with their pupil and staff statistics: search and filters,
// one card per sheet, sending, downloading and deleting, and the entry pages.
class StatistiquesEcolePage : public QWidget {
    Q_OBJECT

public:
    // Measured on m_corps: from this width on the filters stand beside the cards, below it they
    // stand above them.
    static constexpr int largeurPanneau = 950;

    explicit StatistiquesEcolePage(QWidget* parent = nullptr);

    static QCoro::Task<QList<ResumeEcole>> _chargerStatistiques();
    void _actualiser();

    QCoro::Task<void> _envoyerEcole(ResumeEcole resume);
    QCoro::Task<void> _envoyerToutes();
    QCoro::Task<void> _telecharger();
    QCoro::Task<void> _confirmerSuppression(ResumeEcole resume);
    QCoro::Task<void> _ouvrirFormulaire(std::optional<ResumeEcole> resume);
    QCoro::Task<void> _ouvrirSaisieStatistiques(ResumeEcole resume);
    QCoro::Task<void> _ouvrirSaisiePersonnel(ResumeEcole resume);
    // The report over the sheets shown; a plain page stands in for it for now.
    QCoro::Task<void> _ouvrirRapport(QList<ResumeEcole> resumes);

    bool enChargement() const { return m_enChargement; }
    std::optional<QString> erreur() const { return m_erreur; }
    // Refers to the member itself, whose content the next load replaces.
    const QList<ResumeEcole>& resumesCharges() const { return m_charges; }
    QList<ResumeEcole> resumesAffiches() const;
    const StatistiquesSelection& selection() const { return m_selection; }
    bool telechargementEnCours() const { return m_telechargementEnCours; }
    bool envoiGlobalEnCours() const { return m_envoiGlobalEnCours; }
    const QSet<QString>& ecolesEnEnvoi() const { return m_ecolesEnEnvoi; }
    // Valid only until the layout mode changes, which deletes the panel and builds another; fetch
    // it anew instead of keeping it.
    StatistiquesFiltres* filtres() const { return m_filtres; }
    StatistiquesGrid* grille() const { return m_grille; }
    QWidget* contenuAffiche() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> charger();
    QWidget* construireContenu();
    void disposer();
    void redessiner();
    void choisir(std::optional<QString> StatistiquesSelection::*champ, std::optional<QString> valeur);
    QCoro::Task<bool> ouvrirPage(StatistiquesEtapesPage* page);
    QCoro::Task<std::optional<int>> choisirLigne(const SqlRows& rows, bool personnel);
    QCoro::Task<std::optional<SqlRows>> lireLignes(QCoro::Task<SqlRows> lecture);

    StatistiquesSelection m_selection;
    QList<ResumeEcole> m_charges;
    std::optional<QString> m_utilisateurLocal;
    // True from the start, so that the first display is the waiting state and not the empty one.
    bool m_enChargement = true;
    std::optional<QString> m_erreur;
    // Number of the latest load; a load holding a lower ticket drops its result.
    quint64 m_chargement = 0;
    bool m_demarre = false;
    bool m_telechargementEnCours = false;
    bool m_envoiGlobalEnCours = false;
    // The guards in the sending methods keep this at one uuid at most, and empty during a global
    // sending.
    QSet<QString> m_ecolesEnEnvoi;

    QWidget* m_corps;
    QBoxLayout* m_disposition = nullptr;
    // -1 before the first layout, then 1 for side by side and 0 for stacked.
    int m_large = -1;
    StatistiquesFiltres* m_filtres = nullptr;
    // Holder around m_filtres, a column or a row depending on the layout. The drawn line is
    // m_ligne, which stays null when stacked.
    QWidget* m_separateur = nullptr;
    QWidget* m_ligne = nullptr;
    QStackedWidget* m_contenu = nullptr;
    QWidget* m_attente = nullptr;
    PlainLabel* m_erreurTexte = nullptr;
    QWidget* m_defilement = nullptr;
    StatistiquesGrid* m_grille = nullptr;
    QWidget* m_vide = nullptr;
};
