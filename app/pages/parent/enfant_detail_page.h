#pragma once

#include "models/absence_item.h"
#include "models/comportement_item.h"
#include "models/eleve_item.h"
#include "models/evaluation_item.h"
#include "models/paiement_eleve_item.h"
#include "models/point_retranche_item.h"
#include "pages/parent/enfant_tab_bar.h"
#include "pages/parent/message_ecole_sheet.h"
#include "platform/ui/pending_list.h"
#include "sqlite/sql_row.h"
#include "widgets/responsive_scaffold.h"

#include <QList>
#include <QStackedWidget>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

// A parent's view of one child in one school and year: payments, absences, behaviour,
// deducted points and results in five tabs, and a message to the school.
class EnfantDetailPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int ongletsCount = 5;

    EnfantDetailPage(EleveItem eleve, QString ecoleUuid, std::optional<QString> anneeUuid, QString anneeLabel,
                     QWidget* parent = nullptr);
    ~EnfantDetailPage() override;

    // (Re)loads every list; the page comes back on its first tab.
    QCoro::Task<void> _chargerDonnees();
    // yyyy-MM-dd (a time after "T" dropped) as dd/MM/yyyy; "—" for nothing; any other text as is.
    static QString _formatIsoDateToDisplay(const std::optional<QString>& text);
    // Opens the message form and returns at once.
    void _envoyerMessage();

    static PaiementEleveItem _paiementDepuis(const SqlRow& row, const QString& devise);
    // By the points a message deducts.
    static QString _gravite(qint64 points);

    const EleveItem& eleve() const { return m_eleve; }
    const QString& ecoleUuid() const { return m_ecoleUuid; }
    const std::optional<QString>& anneeUuidDemandee() const { return m_anneeUuidDemandee; }
    bool isLoading() const { return m_chargement; }
    const std::optional<QString>& erreur() const { return m_erreur; }
    const std::optional<QString>& anneeUuid() const { return m_anneeUuid; }
    const QString& anneeLabel() const { return m_anneeLabel; }
    const QList<PaiementEleveItem>& paiements() const { return m_paiements; }
    const QList<AbsenceItem>& absences() const { return m_absences; }
    const QList<ComportementItem>& comportements() const { return m_comportements; }
    const QList<PointRetrancheItem>& pointsRetranches() const { return m_pointsRetranches; }
    const QList<EvaluationItem>& resultats() const { return m_resultats; }

    // The view shown now: the loading page, or the frame of the error or of the tabs.
    QWidget* view() const { return m_view; }
    ResponsiveScaffold* scaffold() const { return m_scaffold; }
    EnfantTabBar* tabBar() const { return m_tabBar; }
    QStackedWidget* tabs() const { return m_tabs; }
    int currentTab() const { return m_ongletCourant; }
    void selectTab(int index);
    MessageEcoleSheet* sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Donnees;
    // Reads every list and shows them, on the first tab or on the one shown; a newer reading
    // replaces this one.
    QCoro::Task<void> _relire(bool premierOnglet);
    QCoro::Task<Donnees> _lire(std::optional<QString> annee, QString label);
    QCoro::Task<void> _onEnvoyer(QPointer<MessageEcoleSheet> sheet);
    void redraw();
    QWidget* _buildChargement();
    QWidget* _buildErreur();
    QWidget* _buildOnglets();
    QWidget* _buildAppBar();
    QWidget* _buildMessageButton();
    void setView(QWidget* view);

    EleveItem m_eleve;
    QString m_ecoleUuid;
    std::optional<QString> m_anneeUuidDemandee;
    QString m_anneeLabelDemande;

    bool m_chargement = true;
    std::optional<QString> m_erreur;
    std::optional<QString> m_anneeUuid;
    QString m_anneeLabel;
    QList<PaiementEleveItem> m_paiements;
    QList<AbsenceItem> m_absences;
    QList<ComportementItem> m_comportements;
    QList<PointRetrancheItem> m_pointsRetranches;
    QList<EvaluationItem> m_resultats;

    bool m_started = false;
    PendingList<Donnees> m_lectures;
    int m_ongletCourant = 0;
    QVBoxLayout* m_host;
    QPointer<QWidget> m_view;
    QPointer<ResponsiveScaffold> m_scaffold;
    QPointer<EnfantTabBar> m_tabBar;
    QPointer<QStackedWidget> m_tabs;
    QPointer<MessageEcoleSheet> m_sheet;
};
