#pragma once

#include "pages/statistics/statistiques_etapes_page.h"
#include "sqlite/sql_row.h"

#include <QMap>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ChampListe;
class TextFormField;

// One staff statistics row of a sheet: the period, then teachers, administrative staff and
// workers, each as a total, men and women. Moving forward checks the step left; the final
// save checks everything again and writes the row as finished.
class SaisieStatistiquesPersonnelPage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    struct Categorie {
        QString label;
        QString titreEtape;
        QString total;
        QString hommes;
        QString femmes;
    };
    static const QList<Categorie>& categories();
    static QStringList clesNombres();

    SaisieStatistiquesPersonnelPage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent = nullptr);

    TextFormField* champ(const QString& cle) const { return m_controleurs.value(cle); }
    ChampListe* listeAnnee() const { return m_annee; }
    ChampListe* listeTrimestre() const { return m_trimestre; }

    std::optional<QString> _signatureIncoherence(int categorie) const;

    QCoro::Task<void> _allerEtape(int etape);
    QCoro::Task<void> _continuer();
    QCoro::Task<void> _enregistrer();

protected:
    QString banniereTitre() const override;
    QString banniereTexte() const override;
    void surEntete(int etape) override;
    void surSuivant() override;
    void surEnregistrer() override;

private:
    QWidget* construireContexte();
    QWidget* construireCategorie(const Categorie& categorie);
    void actualiserListes();
    bool _champsRemplis(const QStringList& cles) const;
    QCoro::Task<bool> _confirmerIncoherence(int categorie);
    QCoro::Task<bool> _validerEtape(int etape);

    SqlRow m_ecole;
    std::optional<QString> m_uuid;
    std::optional<QString> m_anneeScolaire;
    std::optional<QString> m_trimestreChoisi;
    QMap<QString, TextFormField*> m_controleurs;
    ChampListe* m_annee = nullptr;
    ChampListe* m_trimestre = nullptr;
};
