#include "pages/school/tab_area.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Hiding the focused widget hands the focus on to the next one in the chain, often the app
// bar's back button, which then wears its focus circle; the tab's place keeps it instead.
void garderFocus(QWidget* quitte, QWidget* place)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == quitte || quitte->isAncestorOf(focused)))
        place->setFocus(Qt::OtherFocusReason);
}

} // namespace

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
    if (index >= 0 && index < m_emplacements.size())
        mettreAJour(m_emplacements[index]);
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void TabArea::liberer(int index)
{
    if (index < 0 || index >= m_emplacements.size())
        return;
    Emplacement& quitte = m_emplacements[index];
    if (quitte.vue) {
        garderFocus(quitte.vue, quitte.hote);
        quitte.vue->hide();
        quitte.vue->deleteLater();
    }
    quitte.vue = nullptr;
    quitte.contenu = Contenu::aucun;
}

void TabArea::mettreAJour(Emplacement& emplacement)
{
    const Contenu voulu = m_fabrique.voulu(emplacement.onglet);
    if (emplacement.vue && emplacement.contenu == voulu) {
        m_fabrique.mettreAJour(emplacement.vue, voulu);
        return;
    }
    if (emplacement.vue) {
        garderFocus(emplacement.vue, emplacement.hote);
        emplacement.vue->hide();
        emplacement.hote->layout()->removeWidget(emplacement.vue);
        emplacement.vue->deleteLater();
    }
    emplacement.vue = m_fabrique.construire(emplacement.onglet, voulu);
    emplacement.contenu = voulu;
    emplacement.hote->layout()->addWidget(emplacement.vue);
}

QWidget* TabArea::contenu(OngletConfig::Onglet onglet) const
{
    for (const Emplacement& emplacement : m_emplacements)
        if (emplacement.onglet == onglet)
            return emplacement.vue;
    return nullptr;
}
