#pragma once

#include "pages/statistics/statistiques_etapes_page.h"
#include "sqlite/sql_row.h"

#include <QMap>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class BusyButton;
class ChampListe;
class GrilleChamps;
class PlainLabel;
class QVBoxLayout;
class TextFormField;

// One pupil statistics row of a sheet: the period and level, the rooms of each class, then the
// pupils of the level and of each class. A draft saves at once without checks; "Terminer"
// checks that everything is typed and warns when the totals disagree.
class SaisieStatistiquesEcolePage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    using Triple = std::array<TextFormField*, 3>;

    SaisieStatistiquesEcolePage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent = nullptr);

    // The per-class columns: one value a class label, joined by "|"; a class's pupils as
    // "total;boys;girls". NULL without a level.
    static QVariant encoderSalles(const QStringList& valeurs);
    static QVariant encoderParClasse(const QList<QStringList>& triples);
    // The i-th stored value for the i-th label, an empty one when missing; extras are ignored.
    static QStringList lireSalles(const QVariant& stored, int nombre);
    static QList<QStringList> lireParClasse(const QVariant& stored, int nombre);

    TextFormField* total(const QString& cle) const { return m_controleursTotaux.value(cle); }
    const QList<TextFormField*>& salles() const { return m_controleursSalles; }
    const QList<Triple>& elevesParClasse() const { return m_controleursElevesParClasse; }
    ChampListe* liste(const QString& label) const;
    BusyButton* brouillonBouton() const { return m_brouillon; }
    BusyButton* reconduireBouton() const { return m_reconduire; }

    std::optional<QString> _signatureIncoherence(int etape) const;
    bool _peutReconduire() const;
    SqlRow _valeurs(bool terminee) const;

    QCoro::Task<void> _allerEtape(int etape);
    QCoro::Task<void> _continuer();
    QCoro::Task<void> _enregistrer();
    QCoro::Task<void> _enregistrerBrouillon();
    QCoro::Task<void> _ecrire(bool terminee, QString echec);
    QCoro::Task<void> _reconduire();

protected:
    QString banniereTitre() const override;
    QString banniereTexte() const override;
    void surEntete(int etape) override;
    void surSuivant() override;
    void surEnregistrer() override;
    void surEtapeAffichee() override;

private:
    struct ChampManquant {
        int etape;
        TextFormField* champ;
    };

    QWidget* construireContexte();
    QWidget* construireSalles();
    QWidget* construireEleves();
    void actualiserListes();
    void choisirNiveau(const QString& niveau);
    void reconstruireSalles(const QStringList& valeurs);
    void reconstruireParClasse(const QList<QStringList>& triples);
    QStringList labels() const;
    void actualiserNiveau();
    QCoro::Task<bool> _confirmerIncoherence(int etape);
    bool _champsRemplis() const;
    std::optional<ChampManquant> premierChampManquant() const;

    SqlRow m_ecole;
    std::optional<QString> m_uuid;
    std::optional<QString> m_anneeScolaire;
    std::optional<QString> m_trimestre;
    std::optional<QString> m_niveauOption;
    bool m_reconductionEnCours = false;
    QMap<QString, TextFormField*> m_controleursTotaux;
    QList<TextFormField*> m_controleursSalles;
    QList<Triple> m_controleursElevesParClasse;
    QList<ChampListe*> m_listes;
    GrilleChamps* m_grilleSalles = nullptr;
    QVBoxLayout* m_blocsClasses = nullptr;
    QList<QWidget*> m_blocs;
    QList<PlainLabel*> m_lignesNiveau;
    BusyButton* m_brouillon = nullptr;
    BusyButton* m_reconduire = nullptr;
};
