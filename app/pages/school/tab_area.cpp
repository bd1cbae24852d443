/*
 * Holds one host widget per tab in the stack and fills it with a view when montrer shows that tab.
 * The factory says which kind of content a tab wants: a view of that kind is kept and updated, and
 * any other is replaced. The tabs out of sight are checked in the same pass, but nothing is built
 * for them. Lists are dropped by liberer, while other screens stay until their wanted kind
 * changes.
 */
#include "pages/school/tab_area.h"


#include <QVBoxLayout>

TabArea::TabArea(const QList<OngletConfig>& onglets, Fabrique fabrique, QWidget* parent)
    : QStackedWidget(parent), m_fabrique(std::move(fabrique))
{
    setObjectName(QStringLiteral("tabArea"));
    setAttribute(Qt::WA_StyledBackground, true);
    for (const OngletConfig& onglet : onglets) {
        auto* hote = new QWidget(this);
        hote->setObjectName(QStringLiteral("onglet_") + onglet.texte);
        auto* column = new QVBoxLayout(hote);
        column->setContentsMargins(0, 0, 0, 0);
        addWidget(hote);
        m_emplacements << Emplacement{onglet.onglet, hote, nullptr, Contenu::aucun};
    }
}

void TabArea::montrer(int index)
{
    // Read before the stack switches. The stack makes its first page current by itself, so an
    // opening montrer(0) does not count as a return.
    const bool revient = currentIndex() != index;
    for (int place = 0; place < m_emplacements.size(); ++place) {
        Emplacement& emplacement = m_emplacements[place];
        if (place != index) {
            suivreHorsDeVue(emplacement);
            continue;
        }
        // mettreAJour stands first so that it runs whatever the other conditions say. It gives
        // false for a view just built, which therefore skips revenir.
        if (mettreAJour(emplacement) && revient && emplacement.contenu != Contenu::liste && m_fabrique.revenir)
            m_fabrique.revenir(emplacement.vue, emplacement.contenu);
    }
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void TabArea::liberer(int index)
{
    if (index < 0 || index >= m_emplacements.size())
        return;
    Emplacement& quitte = m_emplacements[index];
    if (quitte.contenu == Contenu::liste)
        retirer(quitte);
}

bool TabArea::mettreAJour(Emplacement& emplacement)
{
    const Contenu voulu = m_fabrique.voulu(emplacement.onglet);
    if (emplacement.vue && emplacement.contenu == voulu) {
        m_fabrique.mettreAJour(emplacement.vue, voulu);
        return true;
    }
    retirer(emplacement);
    emplacement.vue = m_fabrique.construire(emplacement.onglet, voulu);
    emplacement.contenu = voulu;
    emplacement.hote->layout()->addWidget(emplacement.vue);
    return false;
}

void TabArea::suivreHorsDeVue(Emplacement& emplacement)
{
    // An unseen list is left alone here, because liberer is what removes it.
    if (!emplacement.vue || emplacement.contenu == Contenu::liste)
        return;
    const Contenu voulu = m_fabrique.voulu(emplacement.onglet);
    if (emplacement.contenu == voulu)
        m_fabrique.mettreAJour(emplacement.vue, voulu);
    else
        retirer(emplacement);
}

void TabArea::retirer(Emplacement& emplacement)
{
    if (emplacement.vue) {
        emplacement.vue->hide();
        // The deletion waits for the event loop, so the old view must leave the layout now, before
        // its successor is added.
        emplacement.hote->layout()->removeWidget(emplacement.vue);
        // Later: the button that closes a view may be one of its own.
        emplacement.vue->deleteLater();
    }
    emplacement.vue = nullptr;
    emplacement.contenu = Contenu::aucun;
}

QWidget* TabArea::contenu(OngletConfig::Onglet onglet) const
{
    for (const Emplacement& emplacement : m_emplacements)
        if (emplacement.onglet == onglet)
            return emplacement.vue;
    return nullptr;
}
