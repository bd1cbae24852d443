#pragma once

#include "pages/student/frais_calcul.h"
#include "sqlite/sql_row.h"

#include <QFrame>

#include <functional>

class PlainLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One fee of the student's payments section: what it costs, what was paid and reduced, and,
// once opened, its reductions, its payments (each leading to its receipt) and the payment action.
// For a role that does not receive the payments, only what the fee costs: neither a figure it
// cannot know nor an entry.
class FraisEleveCard : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> reductions;
        std::function<void()> ajouterPaiement;
        std::function<void(const SqlRow& paiement)> recu;
    };

    FraisEleveCard(SqlRow frais, QString devise, SqlRows paiements, SqlRows reductions, Actions actions,
                   bool paiementsConnus = true, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    const FraisCalcul::Etat& etat() const { return m_etat; }
    QString subtitle() const;
    QString resteChip() const;  // empty when there is none
    QString reductionText() const;
    QString reductionDetail() const;
    QStringList paiementLines() const;
    // None when the payments are not known here.
    QPushButton* reductionButton() const { return m_reductionButton; }
    QPushButton* actionButton() const { return m_action; }
    QList<QPushButton*> paiementButtons() const { return m_paiementButtons; }

    // "raison: montant devise" for one reduction.
    static QString texteReduction(const SqlRow& reduction, const QString& devise);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void addSubtitle(QVBoxLayout* texts);

    SqlRow m_frais;
    QString m_devise;
    SqlRows m_paiements;
    SqlRows m_reductions;
    Actions m_actions;
    bool m_paiementsConnus;
    FraisCalcul::Etat m_etat;
    bool m_expanded = false;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    QToolButton* m_arrow = nullptr;
    PlainLabel* m_subtitle = nullptr;
    PlainLabel* m_chip = nullptr;
    PlainLabel* m_reductionText = nullptr;
    PlainLabel* m_reductionDetail = nullptr;
    QPushButton* m_reductionButton = nullptr;
    QPushButton* m_action = nullptr;
    QList<QPushButton*> m_paiementButtons;
};
