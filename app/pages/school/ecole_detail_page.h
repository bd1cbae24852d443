#pragma once

#include "models/cours_item.h"
#include "models/ecole_avec_role.h"
#include "models/eleve_item.h"
#include "pages/school/desktop_selection_panel.h"
#include "pages/school/ecole_filtres.h"
#include "pages/school/ecole_listes.h"
#include "pages/school/filter_state.h"
#include "pages/school/filtres_bar.h"
#include "pages/school/onglet_config.h"
#include "pages/school/tab_area.h"
#include "pages/school/tab_cours.h"
#include "pages/school/tab_eleves.h"
#include "pages/school/tab_frais.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class FraisDialog;
class QGridLayout;
class QVBoxLayout;
class ResponsiveScaffold;
class TabUtilisateurs;

// The workspace of one school for every role but parent and tutor: the tabs of the role, the
// cascading year, section, class and room filters, the lists they select, and the screens
// shown in place of a tab's list. Nothing is pushed from here; only dialogs open on top.
class EcoleDetailPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMessageMs = 4000;
    static constexpr int kSyncMessageMs = 3000;

    explicit EcoleDetailPage(EcoleAvecRole ecole, QWidget* parent = nullptr);

    const EcoleAvecRole& ecole() const { return m_ecole; }
    // Administrators and promoters manage the school.
    bool estGestionnaire() const;

    QList<OngletConfig> _ongletConfigs() const;
    int ongletCourant() const { return m_onglet; }
    void choisirOnglet(int index);
    bool isWide() const { return m_wide; }

    // ---- Filters ----
    bool chargementFiltres() const { return m_filtres.chargement(); }
    FilterState filterState();
    const std::optional<QString>& anneeUuid() const { return m_filtres.anneeUuid(); }
    const std::optional<QString>& sectionUuid() const { return m_filtres.sectionUuid(); }
    const std::optional<QString>& classeUuid() const { return m_filtres.classeUuid(); }
    const std::optional<QString>& salleUuid() const { return m_filtres.salleUuid(); }
    const FilterOptions& annees() const { return m_filtres.annees(); }
    const FilterOptions& sections() const { return m_filtres.sections(); }
    const FilterOptions& classes() const { return m_filtres.classes(); }
    const FilterOptions& salles() const { return m_filtres.salles(); }

    QCoro::Task<void> _initialiserFiltres();
    void _onAnneeChanged(std::optional<QString> uuid);
    QCoro::Task<void> _onSectionChanged(std::optional<QString> uuid);
    QCoro::Task<void> _onClasseChanged(std::optional<QString> uuid);
    void _onSalleChanged(std::optional<QString> uuid);
    QCoro::Task<void> _chargerClassesPourSection(QString sectionUuid);
    QCoro::Task<void> _chargerSallesPourClasse(std::optional<QString> classeUuid);

    // ---- Lists ----
    void _rechargerEleves();
    void _rechargerCours();
    void _rechargerFrais();
    bool elevesEnChargement() const { return m_listes.elevesEnChargement(); }
    bool coursEnChargement() const { return m_listes.coursEnChargement(); }
    bool fraisEnChargement() const { return m_listes.fraisEnChargement(); }
    const ListeEleves& eleves() const { return m_listes.eleves(); }
    const SqlRows& cours() const { return m_listes.cours(); }
    const SqlRows& frais() const { return m_listes.frais(); }
    // "Date inconnue" for nothing; a-b-c (before any "T") becomes c/b/a; anything else unchanged.
    static QString _formaterDate(const std::optional<QString>& date);

    bool synchronisationEnCours() const { return m_synchronisationEnCours; }
    QCoro::Task<void> _synchroniserDepuisPanneau();

    // ---- Screens shown in place of a tab's list ----
    bool ajoutEleveOuvert() const { return m_ajoutEleveOuvert; }
    bool importElevesOuvert() const { return m_importElevesOuvert; }
    const std::optional<EleveItem>& eleveSelectionne() const { return m_eleveSelectionne; }
    const std::optional<CoursItem>& coursSelectionne() const { return m_coursSelectionne; }

    QCoro::Task<void> _ouvrirAjoutEleve();
    QCoro::Task<void> _ouvrirImportEleves();
    void _ouvrirDetailEleve(const EleveItem& eleve);
    void _ouvrirDetailCours(const CoursItem& cours);
    QCoro::Task<void> _ouvrirAffectationSalle(EleveItem eleve);
    void _fermerAjoutEleve();
    QCoro::Task<void> _onEleveAjoute();
    void _fermerImportEleves();
    QCoro::Task<void> _onImportElevesTermine(bool importe);
    void _fermerDetailEleve();
    QCoro::Task<void> _onDetailEleveModifie();
    void _fermerDetailCours();
    static QString _labelFor(const FilterOptions& options, const std::optional<QString>& uuid);
    QCoro::Task<void> _ajouterSalle();

    // ---- Fees ----
    QCoro::Task<void> _ouvrirAjoutFrais();
    QCoro::Task<void> _ouvrirModificationFrais(SqlRow frais);

    // What is on screen now.
    DesktopSelectionPanel* panel() const { return m_panel; }
    FiltresBar* filtresBar() const { return m_bar; }
    QTabBar* tabBar() const { return m_tabBar; }
    ResponsiveScaffold* scaffold() const { return m_scaffold; }
    // The content of a tab (its list or the screen shown in its place), none when the role has
    // no such tab.
    QWidget* contenu(OngletConfig::Onglet onglet) const;
    TabEleves* tabEleves() const;
    TabCours* tabCours() const;
    TabFrais* tabFrais() const;
    TabUtilisateurs* tabUtilisateurs() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The students of the filters as they stand when it starts. Tests slow it down to race loads.
    virtual QCoro::Task<ListeEleves> _chargerEleves();

private:
    using Contenu = TabArea::Contenu;

    QWidget* _buildAjoutEleveIntegre();
    QWidget* _buildImportElevesIntegre();
    QWidget* _buildDetailEleveIntegre();
    QWidget* _buildDetailCoursIntegre();

    // Runs the change at once, or once the user agrees to drop what is typed in the screens it closes.
    QCoro::Task<void> apresAbandonDesModifications(std::function<void()> changement);
    void fermerEcransIntegres();
    void redraw();
    void redrawFilters();
    void redrawTabs();
    void redrawTabBar();
    Contenu contenuVoulu(OngletConfig::Onglet onglet) const;
    QWidget* construireContenu(OngletConfig::Onglet onglet, Contenu contenu);
    void mettreAJourContenu(QWidget* vue, Contenu contenu);
    void relireEleveSelectionne();
    // The open "Modifier le frais" dialog shows the fee as just read, but for what is typed.
    void suivreFraisOuvert();
    // Everything shown read again from the store, after a cycle that may have stored rows.
    void relireApresSynchronisation();
    // A record or course file kept in a tab shows what the store holds, but for what is typed.
    static void suivreLeStore(QWidget* vue);
    TabEleves::Config configEleves();
    TabCours::Config configCours();
    TabFrais::Config configFrais();
    void montrerMessage(const QString& texte, const QColor& couleur, int durationMs, bool floating);

    EcoleAvecRole m_ecole;
    EcoleFiltres m_filtres;
    EcoleListes m_listes;
    bool m_ajoutEleveOuvert = false;
    bool m_importElevesOuvert = false;
    bool m_synchronisationEnCours = false;
    std::optional<EleveItem> m_eleveSelectionne;
    quint64 m_chargementsEleves = 0;
    std::optional<CoursItem> m_coursSelectionne;
    QPointer<FraisDialog> m_fraisOuvert;
    QString m_fraisOuvertUuid;

    bool m_started = false;
    bool m_wide = false;
    int m_onglet = 0;
    ResponsiveScaffold* m_scaffold = nullptr;
    QGridLayout* m_grid = nullptr;
    QVBoxLayout* m_enTete = nullptr;
    QWidget* m_barDivider = nullptr;
    QWidget* m_panelDivider = nullptr;
    TabArea* m_tabArea = nullptr;
    QPointer<DesktopSelectionPanel> m_panel;
    QPointer<FiltresBar> m_bar;
    QPointer<QTabBar> m_tabBar;
};
