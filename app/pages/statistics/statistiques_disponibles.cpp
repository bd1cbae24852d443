/*
 * Shows pupil statistics rows one page at a time under a header with counts and previous and next
 * buttons. setLignes() stores both lists, builds a page for each pupil row and hands the pages to
 * the pager. The buttons only ask the pager to move; its indexChange signal then updates m_index
 * and the header, so both follow the page the pager reports.
 */
#include "pages/statistics/statistiques_disponibles.h"

#include "pages/statistics/statistique_resume.h"
#include "pages/statistics/statistiques_filtrage.h"
#include "pages/statistics/statistiques_pager.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

StatistiquesDisponibles::StatistiquesDisponibles(QWidget* parent)
    : QFrame(parent), m_entete(nullptr), m_position(nullptr), m_vide(nullptr), m_pager(new StatistiquesPager(this))
{
    setObjectName(QStringLiteral("statistiquesDisponibles"));
    StatistiquesStyle::cadre(this, Theme::colors().surfaceContainerLow, 12);
    const ColorScheme& c = Theme::colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* icone = new QLabel(this);
    icone->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::barChart, c.primary, 20));
    row->addWidget(icone);
    QFont bold = Theme::bodyMedium();
    bold.setBold(true);
    m_entete = StatistiquesStyle::texte(QString(), bold, c.onSurface, this);
    m_entete->setObjectName(QStringLiteral("enteteStatistiques"));
    m_entete->setWordWrap(true);
    m_entete->setMinimumWidth(60);
    row->addWidget(m_entete, 1);
    m_precedent = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::chevronLeft, c.onSurfaceVariant),
                                                 QStringLiteral("Statistique précédente"), this);
    m_position = StatistiquesStyle::texte(QString(), Theme::bodySmall(), c.onSurfaceVariant, this);
    m_position->setObjectName(QStringLiteral("positionStatistique"));
    m_suivant = StatistiquesStyle::boutonIcone(MaterialIcon::icon(MaterialIcon::Kind::chevronRight, c.onSurfaceVariant),
                                               QStringLiteral("Statistique suivante"), this);
    row->addWidget(m_precedent);
    row->addWidget(m_position);
    row->addWidget(m_suivant);
    column->addLayout(row);
    m_vide = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), c.onSurfaceVariant, this);
    m_vide->setObjectName(QStringLiteral("videStatistiques"));
    m_vide->setWordWrap(true);
    column->addWidget(m_vide);
    m_pager->setFixedHeight(350);
    column->addWidget(m_pager);
    // The target is not range-checked here. actualiserEntete() disables each button at its end of
    // the list, which keeps m_index - 1 and m_index + 1 within the pages.
    connect(m_precedent, &QToolButton::clicked, this, [this] { m_pager->animerVers(m_index - 1); });
    connect(m_suivant, &QToolButton::clicked, this, [this] { m_pager->animerVers(m_index + 1); });
    connect(m_pager, &StatistiquesPager::indexChange, this, [this](int index) {
        m_index = index;
        actualiserEntete();
    });
    // Must come last: it writes to the labels, buttons and pager set up above, and puts the card
    // in its empty state.
    setLignes({}, {});
}

void StatistiquesDisponibles::setLignes(const SqlRows& statistiques, const SqlRows& personnel)
{
    m_statistiques = statistiques;
    m_personnel = personnel;
    const int n = nombre();
    // Keeps the current page if it still exists, else falls back to the last one. At index 4, six
    // rows leave it at 4, three rows move it to 2, and no rows reset it to 0.
    const bool auDela = m_index > 0 && m_index >= n;
    if (n == 0)
        m_index = 0;
    else if (auDela)
        m_index = n - 1;
    // A page does not update itself, so each call builds a new set. The staff row may be absent
    // for a period, and the page still shows its pupil figures.
    QList<QWidget*> pages;
    for (const SqlRow& row : m_statistiques)
        pages.append(new StatistiqueResume(row, StatistiquesFiltrage::_trouverStatistiquePersonnel(row, m_personnel)));
    m_pager->setPages(pages);
    // Comes after setPages() because m_index was adjusted to the new list.
    m_pager->sauterVers(m_index);
    // Staff rows without pupil rows mean that something was entered, so the message then points to
    // the filters instead of saying there are no entries.
    m_vide->setText(m_personnel.isEmpty() ? QStringLiteral("Aucune saisie trimestrielle")
                                          : QStringLiteral("Aucune saisie élèves pour les filtres courants"));
    m_vide->setVisible(n == 0);
    m_pager->setVisible(n > 0);
    // Called directly because the counts can change while the index stays the same.
    actualiserEntete();
}

// Depends on m_statistiques, m_personnel and m_index, so it must run after a change to any of
// them. With three rows at index 0 it shows "1/3" and disables the previous button. Below two rows
// the navigation is hidden, which also hides the "1/0" of an empty list.
void StatistiquesDisponibles::actualiserEntete()
{
    const int n = nombre();
    m_entete->setText(QStringLiteral("Statistiques élèves (%1) · Personnel (%2)").arg(n).arg(m_personnel.size()));
    const bool plusieurs = n >= 2;
    m_precedent->setVisible(plusieurs);
    m_suivant->setVisible(plusieurs);
    m_position->setVisible(plusieurs);
    m_precedent->setEnabled(m_index >= 1);
    m_suivant->setEnabled(m_index < n - 1);
    m_position->setText(QStringLiteral("%1/%2").arg(m_index + 1).arg(n));
}
