/*
 * Shows the user's schools as a scrolling page, with a header of counts above a grid of cards. The
 * constructor creates the cards once; relayout then only moves them between columns and adjusts
 * the margins. Each resize goes through relayout, which remembers the last margin and column count
 * and skips the work when they have not changed.
 */
#include "pages/schools/dashboard.h"

#include "pages/schools/ecole_card.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

SchoolsDashboard::SchoolsDashboard(QList<EcoleAvecRole> ecoles, bool syncing, SchoolsHeader::Actions actions,
                                   QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("schoolsDashboard"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    m_column = new QVBoxLayout(canvas);
    m_column->setSpacing(16);
    m_header = new SchoolsHeader(countsOf(ecoles), syncing, std::move(actions), canvas);
    m_column->addWidget(m_header);
    m_grid = new QGridLayout;
    m_grid->setSpacing(16);
    for (const EcoleAvecRole& ecole : ecoles)
        m_cards << new EcoleCard(ecole, canvas);
    m_column->addLayout(m_grid);
    m_column->addStretch(1);
    setWidget(canvas);
    // m_margin starts at -1 and m_columns at 0, values no width yields, so this first call always
    // sets the margins and places the cards.
    relayout(width());
}

int SchoolsDashboard::columnsFor(int width)
{
    if (width >= 1040)
        return 3;
    if (width >= 700)
        return 2;
    return 1;
}

int SchoolsDashboard::sideMarginFor(int width)
{
    return width >= 820 ? 24 : 16;
}

SchoolsHeader::Counts SchoolsDashboard::countsOf(const QList<EcoleAvecRole>& ecoles)
{
    // Schools are counted, not cards: one school may show once for each of the user's roles. A
    // school counts once: approved when one of its roles is, pending only when none is yet.
    QSet<QString> toutes;
    QSet<QString> approuvees;
    for (const EcoleAvecRole& ecole : ecoles) {
        toutes.insert(ecole.uuid);
        if (ecole.approuve)
            approuvees.insert(ecole.uuid);
    }
    SchoolsHeader::Counts counts;
    counts.total = static_cast<int>(toutes.size());
    counts.approuvees = static_cast<int>(approuvees.size());
    // A school held as an approved parent and a pending teacher gives total 1, approved 1, pending
    // 0.
    counts.enAttente = counts.total - counts.approuvees;
    return counts;
}

void SchoolsDashboard::setSyncing(bool syncing, std::function<void()> synchroniser)
{
    m_header->setSyncing(syncing, std::move(synchroniser));
}

void SchoolsDashboard::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The scroll area hears of its viewport here; the layout follows the whole body width.
    relayout(width());
}

void SchoolsDashboard::relayout(int width)
{
    const int margin = sideMarginFor(width);
    if (margin != m_margin) {
        m_margin = margin;
        m_column->setContentsMargins(margin, 16, margin, 24);
    }
    const int columns = columnsFor(width);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (EcoleCard* card : m_cards)
        m_grid->removeWidget(card);
    // Covers all 3 possible columns: going from 3 to 2, the third must drop to 0 or it would keep
    // its share of the width.
    for (int column = 0; column < 3; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
    for (int index = 0; index < m_cards.size(); ++index)
        m_grid->addWidget(m_cards[index], index / columns, index % columns);
}
