#pragma once

#include "pages/school/onglet_config.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

// Where the school page's tabs show: one place per tab, the current one holding its list or a
// screen shown in the list's place. A view is built again only when what its tab shows changes
// kind; otherwise it takes the page's new arguments.
class TabArea : public QStackedWidget {
    Q_OBJECT

public:
    enum class Contenu { aucun, liste, ajoutEleve, importEleves, detailEleve, detailCours };
    struct Fabrique {
        std::function<Contenu(OngletConfig::Onglet)> voulu;
        std::function<QWidget*(OngletConfig::Onglet, Contenu)> construire;
        std::function<void(QWidget*, Contenu)> mettreAJour;
    };

    TabArea(const QList<OngletConfig>& onglets, Fabrique fabrique, QWidget* parent = nullptr);

    // Brings the tab's view up to date and shows it.
    void montrer(int index);
    // The tab went out of sight: its view goes, and it starts afresh when the tab comes back.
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

    void mettreAJour(Emplacement& emplacement);

    Fabrique m_fabrique;
    QList<Emplacement> m_emplacements;
};
