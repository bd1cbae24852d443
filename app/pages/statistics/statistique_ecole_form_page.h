#pragma once

#include "pages/statistics/statistiques_etapes_page.h"
#include "sqlite/sql_row.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class BusyButton;
class ChampListe;
class GrilleChamps;
class QVBoxLayout;
class TextFormField;

// A school information sheet: its place in the province tree and its regime, GPS position,
// identity, up to three photos and the levels it organises. The steps may be visited in any
// order; everything is validated at once on save.
class StatistiqueEcoleFormPage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    explicit StatistiqueEcoleFormPage(std::optional<SqlRow> ecole, QWidget* parent = nullptr);

    static const QStringList& clesIdentite();
    static const QStringList& clesGps();
    // Accent-free, case-free order; a trailing number compares as a number.
    static int _comparerAlphabetiquement(const QString& a, const QString& b);
    static QStringList _provinces();
    static QStringList _provincesEducationnelles(const QString& province);
    static QStringList _sousProvincesPour(const std::optional<QString>& province,
                                          const std::optional<QString>& provinceEducationnelle);
    // The dropdown's choices: the list with the current value, without repeats, sorted.
    static QStringList choixListe(QStringList choix, const std::optional<QString>& valeur);
    // A GPS text: trimmed, "," read as "."; nothing when blank; an error when not a finite number.
    static std::optional<double> lireGps(const QString& text, bool* valide);

    QStringList _niveauxAEnregistrer() const;
    void _changerSelection(const QString& item, bool coche);
    const QSet<QString>& niveauxSelectionnes() const { return m_niveauxSelectionnes; }
    TextFormField* champ(const QString& cle) const { return m_controleurs.value(cle); }
    ChampListe* liste(const QString& label) const;
    const std::array<QByteArray, 3>& photos() const { return m_photos; }
    void setPhoto(int slot, const QByteArray& bytes);
    BusyButton* enregistrerBarre() const { return m_enregistrerBarre; }

    QCoro::Task<void> _enregistrer();
    QCoro::Task<void> _choisirSourcePhoto(int slot);

protected:
    QString banniereTitre() const override;
    QString banniereTexte() const override;
    void surEntete(int etape) override;
    void surSuivant() override;
    void surEnregistrer() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* construireLocalisation();
    QWidget* construireEtablissement();
    QWidget* construireNiveaux();
    void actualiserListes();
    void actualiserPhotos();
    void actualiserNiveaux();
    bool validerEtape(int etape);
    void montrerPremiereErreur(int etape);
    SqlRow valeurs() const;

    std::optional<SqlRow> m_ecole;
    bool m_modification;
    QMap<QString, TextFormField*> m_controleurs;
    std::array<QByteArray, 3> m_photos;
    QSet<QString> m_niveauxSelectionnes;
    std::optional<QString> m_province;
    std::optional<QString> m_provinceEducationnelle;
    std::optional<QString> m_sousProvinceEduc;
    std::optional<QString> m_typeEcole;
    QList<ChampListe*> m_listes;
    GrilleChamps* m_grillePhotos = nullptr;
    QWidget* m_niveaux = nullptr;
    QVBoxLayout* m_niveauxColonne = nullptr;
    int m_niveauxLarge = -1;
    BusyButton* m_enregistrerBarre = nullptr;
};
