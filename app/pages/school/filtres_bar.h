#pragma once

#include "pages/school/filter_state.h"

#include <QWidget>

class QToolButton;

// The school page's filter bar in its narrow layout: two rows of compact drop-downs, the last
// one with the add-room button.
class FiltresBar : public QWidget {
    Q_OBJECT

public:
    explicit FiltresBar(FilterState filtres, QWidget* parent = nullptr);

    QToolButton* addRoomButton() const { return m_addRoom; }

private:
    FilterState m_filtres;
    QToolButton* m_addRoom = nullptr;
};
