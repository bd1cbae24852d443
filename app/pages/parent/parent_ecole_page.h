#pragma once

#include "models/ecole_avec_role.h"
#include "models/eleve_item.h"
#include "platform/ui/pending_list.h"
#include "sqlite/sql_row.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class EnfantCard;
class QVBoxLayout;

// A parent's or tutor's page of one school: the children linked to him there, one school
// year at a time; a child's card opens the child's page.
class ParentEcolePage : public QWidget {
    Q_OBJECT

public:
    // One school year offered by the selector.
    struct AnneeOption {
        QString uuid;
        QString annee;
    };

    explicit ParentEcolePage(EcoleAvecRole ecole, QWidget* parent = nullptr);

    const EcoleAvecRole& ecole() const { return m_ecole; }

    // Loads the years and the children; the wanted year when it still exists, else the one
    // shown, else the newest.
    QCoro::Task<void> _chargerDonnees(std::optional<QString> anneeUuid = std::nullopt);
    static QList<EleveItem> _mapEnfants(const SqlRows& rows);
    QString _labelAnneeSelectionnee() const;

    bool isLoading() const { return m_chargement; }
    const std::optional<QString>& erreur() const { return m_erreur; }
    const QList<AnneeOption>& annees() const { return m_annees; }
    const std::optional<QString>& anneeUuid() const { return m_anneeUuid; }
    const QList<EleveItem>& enfants() const { return m_enfants; }
    // The body shown now: the progress ring, the error text or the children's column.
    QWidget* body() const { return m_body; }
    QComboBox* anneeBox() const { return m_anneeBox; }
    QList<EnfantCard*> cards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The years, the one chosen and its children, as read together.
    struct Lecture {
        QList<AnneeOption> annees;
        std::optional<QString> annee;
        SqlRows enfants;
    };

    // Reads the years and the children and shows them, the wanted year when it still exists;
    // a newer reading replaces this one.
    QCoro::Task<void> _lire(std::optional<QString> voulue);
    static QCoro::Task<Lecture> _lireEcole(QString ecoleUuid, std::optional<QString> voulue);
    void redraw();
    QWidget* _buildContenu();
    QWidget* _buildEntete();
    QWidget* _buildSelecteurAnnee();
    QWidget* _buildListe();
    void _ouvrirEnfant(const EleveItem& eleve);
    void setBody(QWidget* body);

    EcoleAvecRole m_ecole;
    bool m_chargement = true;
    std::optional<QString> m_erreur;
    QList<AnneeOption> m_annees;
    std::optional<QString> m_anneeUuid;
    QList<EleveItem> m_enfants;
    bool m_started = false;
    // The year last asked for, shown or still being read.
    std::optional<QString> m_anneeDemandee;
    PendingList<Lecture> m_lectures;
    QVBoxLayout* m_bodyHost = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QComboBox> m_anneeBox;
};
