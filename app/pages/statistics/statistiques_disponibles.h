#pragma once

#include "sqlite/sql_row.h"

#include <QFrame>

class PlainLabel;
class QToolButton;
class StatistiquesPager;
class QStackedLayout;

// A card's pager over the sheet's pupil statistics rows, each shown with its period's staff row.
// The page index survives new rows as long as that page still exists.
class StatistiquesDisponibles : public QFrame {
    Q_OBJECT

public:
    explicit StatistiquesDisponibles(QWidget* parent = nullptr);

    void setLignes(const SqlRows& statistiques, const SqlRows& personnel);

    int index() const { return m_index; }
    int nombre() const { return static_cast<int>(m_statistiques.size()); }
    PlainLabel* entete() const { return m_entete; }
    PlainLabel* position() const { return m_position; }
    PlainLabel* vide() const { return m_vide; }
    QToolButton* precedent() const { return m_precedent; }
    QToolButton* suivant() const { return m_suivant; }
    StatistiquesPager* pager() const { return m_pager; }

private:
    void actualiserEntete();

    SqlRows m_statistiques;
    SqlRows m_personnel;
    int m_index = 0;
    PlainLabel* m_entete;
    PlainLabel* m_position;
    PlainLabel* m_vide;
    QToolButton* m_precedent;
    QToolButton* m_suivant;
    StatistiquesPager* m_pager;
};
