#pragma once

#include "pages/school/onglet_config.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

// Where the school page's tabs show: one place per tab, the current one holding its list or a
// screen shown in the list's place. A view is built again only when what its tab shows changes
// kind; otherwise it takes the page's new arguments. A screen shown in a list's place stays,
// out of sight, while another tab is shown, follows the page there as it does in sight, and
// reads the store again when its tab comes back.
class TabArea : public QStackedWidget {
    Q_OBJECT

public:
    enum class Contenu { aucun, liste, ajoutEleve, importEleves, detailEleve, detailCours };
    struct Fabrique {
        std::function<Contenu(OngletConfig::Onglet)> voulu;
        std::function<QWidget*(OngletConfig::Onglet, Contenu)> construire;
        std::function<void(QWidget*, Contenu)> mettreAJour;
        // A kept screen comes back into sight: it reads again what the store holds, which a
        // write made meanwhile on another tab may have changed.
        std::function<void(QWidget*, Contenu)> revenir;
    };

    TabArea(const QList<OngletConfig>& onglets, Fabrique fabrique, QWidget* parent = nullptr);

    // Brings the tab's view up to date and shows it.
    void montrer(int index);
    // The tab went out of sight: its list goes, and starts afresh when the tab comes back; a
    // screen shown in the list's place is kept as it was left, typing included.
    void liberer(int index);
    // The view of the tab, none while it has none or the role has no such tab.
    QWidget* contenu(OngletConfig::Onglet onglet) const;

private:
    struct Emplacement {
        OngletConfig::Onglet onglet;
        QWidget* hote = nullptr;
        QPointer<QWidget> vue;
        Contenu contenu = Contenu::aucun;
    };

    // Whether the view was kept, taking the page's new arguments, rather than built anew.
    bool mettreAJour(Emplacement& emplacement);
    // A screen kept out of sight takes the page's new arguments, or goes once the page closed it.
    void suivreHorsDeVue(Emplacement& emplacement);
    void retirer(Emplacement& emplacement);

    Fabrique m_fabrique;
    QList<Emplacement> m_emplacements;
};
