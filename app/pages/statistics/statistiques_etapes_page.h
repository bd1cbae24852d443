#pragma once

#include "pages/statistics/statistiques_stepper.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class BusyButton;
class PlainLabel;
class QGridLayout;
class QStackedWidget;
class ResponsiveScaffold;

// The frame shared by the statistics entry pages: a banner "Étape n sur N", a stepper whose
// headers navigate, the step shown, and an action bar with "Précédent" and a forward button
// that becomes the final action on the last step. The save action also answers Ctrl+S and
// Meta+S. A page that saved something says so with enregistre() just before it closes.
class StatistiquesEtapesPage : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString titre;
        QList<StatistiquesStepper::Etape> etapes;
        QIcon iconeBanniere;
        int largeurTitres = 1000;
        int largeurBarreEtroite = 700;
        // The form keeps "Précédent" on the left; the entries put both buttons on the right.
        bool precedentAGauche = false;
        QString libelleFinal;
        QIcon iconeFinale;
    };

    int etape() const { return m_etape; }
    bool enregistrementEnCours() const { return m_enregistrement; }
    BusyButton* precedentBouton() const { return m_precedent; }
    BusyButton* suivantBouton() const { return m_suivant; }
    StatistiquesStepper* stepper() const { return m_stepper; }
    PlainLabel* banniereSousTitre() const { return m_sousTitre; }
    QWidget* pageEtape(int etape) const;
    ResponsiveScaffold* scaffold() const { return m_scaffold; }

Q_SIGNALS:
    void enregistre();

protected:
    explicit StatistiquesEtapesPage(QWidget* parent = nullptr);

    // Builds the frame around the step pages; extra buttons stand beside the two.
    void construire(Config config, const QList<QWidget*>& etapes, const QList<BusyButton*>& extras = {},
                    QWidget* actionBarre = nullptr);
    void afficherEtape(int etape);
    void setEnregistrement(bool enCours);
    // After a save: the opener is told, then the page closes.
    void fermerApresEnregistrement();
    void message(const QString& text) const;
    // Whether figures that disagree may go on: yes when the same figures (their `signature`)
    // were accepted before under `cle`; otherwise the user is asked with `texte`, and a yes is
    // remembered.
    QCoro::Task<bool> accepterIncoherence(int cle, QString signature, QString texte);
    // What the page's fields hold as it opens: leaving it, or closing the window, with them
    // changed since asks first, naming them with `perdu` ("des statistiques …"). Leaving without
    // a save stores nothing all the same.
    void retenirSaisieOuverte(QString perdu, std::function<SqlRow()> saisie);
    // The width the page body gets: the window's, capped.
    int largeurCorps() const;

    virtual QString banniereTitre() const = 0;
    virtual QString banniereTexte() const = 0;
    virtual void surEntete(int etape) = 0;
    virtual void surSuivant() = 0;
    virtual void surEnregistrer() = 0;
    virtual void surEtapeAffichee() {}

    void resizeEvent(QResizeEvent* event) override;

private:
    void actualiserCadre();
    void placerBarre();

    Config m_config;
    int m_etape = 0;
    bool m_enregistrement = false;
    ResponsiveScaffold* m_scaffold = nullptr;
    QWidget* m_corps = nullptr;
    PlainLabel* m_titre = nullptr;
    PlainLabel* m_sousTitre = nullptr;
    StatistiquesStepper* m_stepper = nullptr;
    QStackedWidget* m_pile = nullptr;
    BusyButton* m_precedent = nullptr;
    BusyButton* m_suivant = nullptr;
    QList<BusyButton*> m_extras;
    QWidget* m_barre = nullptr;
    QGridLayout* m_grilleBarre = nullptr;
    int m_barreEtroite = -1;
    QString m_libelleSuivant = QStringLiteral("Étape suivante");
    QMap<int, QString> m_signaturesAcceptees;
};
