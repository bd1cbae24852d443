/*
 * Lays fields out row by row in a grid and lays them out again when the width calls for another
 * number of columns. ajouter forces a new layout, while a resize causes one only if that number
 * changes.
 */
#include "pages/statistics/grille_champs.h"

#include <QGridLayout>

GrilleChamps::GrilleChamps(Colonnes colonnes, int espace, QWidget* parent)
    : QWidget(parent), m_colonnes(std::move(colonnes)), m_grille(new QGridLayout(this))
{
    m_grille->setContentsMargins(0, 0, 0, 0);
    m_grille->setHorizontalSpacing(espace);
    m_grille->setVerticalSpacing(12);
}

void GrilleChamps::ajouter(QWidget* champ)
{
    champ->setParent(this);
    m_champs.append(champ);
    placer(true);
}

void GrilleChamps::vider()
{
    for (QWidget* champ : std::as_const(m_champs)) {
        m_grille->removeWidget(champ);
        // deleteLater acts only back in the event loop, so the field is hidden to vanish at once.
        champ->hide();
        champ->deleteLater();
    }
    m_champs.clear();
}

void GrilleChamps::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placer(false);
}

void GrilleChamps::placer(bool force)
{
    // At least one column, since the number divides the positions below.
    const int nombre = qMax(1, m_colonnes(width()));
    if (!force && nombre == m_nombre)
        return;
    m_nombre = nombre;
    for (QWidget* champ : std::as_const(m_champs))
        m_grille->removeWidget(champ);
    // Columns no longer used go back to stretch 0, or they would keep their share of the width.
    // Three is the most that troisDeuxUne asks for.
    for (int i = 0; i < 3; ++i)
        m_grille->setColumnStretch(i, i < nombre ? 1 : 0);
    for (int i = 0; i < m_champs.size(); ++i) {
        // With 3 columns, the field at position 4 goes to row 1, column 1.
        m_grille->addWidget(m_champs[i], i / nombre, i % nombre);
        m_champs[i]->show();
    }
}
