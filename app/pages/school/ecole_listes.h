#pragma once

#include "pages/school/liste_eleves.h"
#include "platform/ui/pending_list.h"
#include "sqlite/sql_row.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

// The lists the school page's filters select: its students, courses and fees. Each shows the
// result of its latest load only; an older load that answers late is dropped.
class EcoleListes : public QObject {
    Q_OBJECT

public:
    // "Date inconnue" for nothing; a-b-c (before any "T") becomes c/b/a; anything else unchanged.
    static QString formaterDate(const std::optional<QString>& date);

    QCoro::Task<void> afficherEleves(QCoro::Task<ListeEleves> chargement);
    QCoro::Task<void> afficherCours(QCoro::Task<SqlRows> chargement);
    QCoro::Task<void> afficherFrais(QCoro::Task<SqlRows> chargement);

    bool elevesEnChargement() const { return m_elevesChargement; }
    bool coursEnChargement() const { return m_coursChargement; }
    bool fraisEnChargement() const { return m_fraisChargement; }
    const ListeEleves& eleves() const { return m_eleves; }
    const SqlRows& cours() const { return m_cours; }
    const SqlRows& frais() const { return m_frais; }
    // The error text of a list's latest load when it failed.
    const std::optional<QString>& elevesEchec() const { return m_elevesEchec; }
    const std::optional<QString>& coursEchec() const { return m_coursEchec; }
    const std::optional<QString>& fraisEchec() const { return m_fraisEchec; }

Q_SIGNALS:
    // Before the lists are drawn again with the new students.
    void elevesLus();
    // The fees of a load just read.
    void fraisLus();
    // A load started or ended.
    void changed();

private:
    PendingList<ListeEleves> m_elevesLoads;
    PendingList<SqlRows> m_coursLoads;
    PendingList<SqlRows> m_fraisLoads;
    bool m_elevesChargement = false;
    bool m_coursChargement = false;
    bool m_fraisChargement = false;
    ListeEleves m_eleves;
    SqlRows m_cours;
    SqlRows m_frais;
    std::optional<QString> m_elevesEchec;
    std::optional<QString> m_coursEchec;
    std::optional<QString> m_fraisEchec;
};
