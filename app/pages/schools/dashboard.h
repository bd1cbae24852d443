#pragma once

#include "models/ecole_avec_role.h"
#include "pages/schools/header.h"

#include <QList>
#include <QScrollArea>

class EcoleCard;
class QGridLayout;
class QVBoxLayout;

// The schools home's body when the user has schools: the header, then a grid of cards whose
// column count follows the width.
class SchoolsDashboard : public QScrollArea {
    Q_OBJECT

public:
    SchoolsDashboard(QList<EcoleAvecRole> ecoles, bool syncing, SchoolsHeader::Actions actions, QWidget* parent = nullptr);

    static int columnsFor(int width);
    static int sideMarginFor(int width);
    static SchoolsHeader::Counts countsOf(const QList<EcoleAvecRole>& ecoles);

    void setSyncing(bool syncing, std::function<void()> synchroniser);
    int columns() const { return m_columns; }
    int sideMargin() const { return m_margin; }
    SchoolsHeader* header() const { return m_header; }
    QList<EcoleCard*> cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(int width);

    QVBoxLayout* m_column;
    SchoolsHeader* m_header;
    QGridLayout* m_grid;
    QList<EcoleCard*> m_cards;
    int m_columns = 0;
    int m_margin = -1;
};
