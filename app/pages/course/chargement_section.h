#pragma once

#include "sqlite/sql_row.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class FloatingActionArea;
class QObject;
class QWidget;

// The list load of a course section: a load shows the loading state at once, only the newest
// one counts (an older one that ends later is dropped), and its end shows the rows or the failure.
class ChargementSection {
public:
    using Lecture = std::function<QCoro::Task<SqlRows>()>;

    struct Textes {
        QString echec;
        QString vide;
    };

    // `redraw` shows the section as it stands; `textes` stand in place of an empty list.
    ChargementSection(Textes textes, std::function<void()> redraw);

    bool isChargement() const { return m_chargement; }
    bool isEchec() const { return m_echec; }

    // Runs `lecture` (none when the course lacks what the list needs: the list is empty). While
    // `section` is still there and no newer load began, `appliquer` then takes the rows (none
    // after a failure) and the section is redrawn.
    QCoro::Task<void> charger(QObject* section, Lecture lecture, std::function<void(const SqlRows&)> appliquer);

    // Shows in `area` the loading state, the failure or empty text, or the `nombre` rows that
    // `ligne` builds from their positions.
    void afficher(FloatingActionArea* area, int nombre, const std::function<QWidget*(int)>& ligne) const;

private:
    Textes m_textes;
    std::function<void()> m_redraw;
    bool m_chargement = true;
    bool m_echec = false;
    std::shared_ptr<quint64> m_ticket = std::make_shared<quint64>(0);
};
