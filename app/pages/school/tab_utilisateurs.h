#pragma once

#include "platform/ui/pending_list.h"
#include "sqlite/sql_row.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class LazyCardGrid;
class QVBoxLayout;

// The users tab: the users assigned to the school with their role and whether it is approved;
// pending assignments can be approved or refused.
class TabUtilisateurs : public QWidget {
    Q_OBJECT

public:
    TabUtilisateurs(QString ecoleUuid, bool estAdmin, QWidget* parent = nullptr);

    // "n utilisateur" for 0 and 1, "n utilisateurs" from 2 on.
    static QString compte(int n);
    // The colour of a role by its exact stored name; grey for any other.
    static QColor couleurRole(const QString& roleNom);
    static int columnsFor(int width);
    // For a parent's or tutor's assignment that names a child: "NOM Postnom Prénom, classe" as
    // the store holds them, or "Élève inconnu" for a pupil it does not hold; nothing otherwise.
    static std::optional<QString> enfantConcerne(const SqlRow& row);

    void _charger();
    QCoro::Task<void> _approuver(QString affectationUuid);
    QCoro::Task<void> _refuser(QString affectationUuid);

    bool enChargement() const { return m_chargement; }
    const SqlRows& utilisateurs() const { return m_utilisateurs; }
    QWidget* body() const { return m_body; }
    // The list of cards, none while there is no user to show.
    LazyCardGrid* grille() const;

private:
    QCoro::Task<void> afficher();
    void redraw();
    QWidget* _buildHeader(int n);
    QWidget* _buildUtilisateurCard(const SqlRow& row);

    QString m_ecoleUuid;
    bool m_estAdmin;
    PendingList<SqlRows> m_loads;
    bool m_chargement = true;
    std::optional<QString> m_echec;  // why the users could not be read
    SqlRows m_utilisateurs;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
};
