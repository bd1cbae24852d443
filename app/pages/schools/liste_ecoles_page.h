#pragma once

#include "models/ecole_avec_role.h"
#include "platform/ui/pending_list.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class ProgressRing;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class SchoolsDashboard;
class TappableTitle;

// The schools home: the user's schools with his role in each, the periodic synchronisation
// while it exists, the manual one, the wizards, the statistics, and the one-way switch from
// demonstration to production.
class ListeEcolesPage : public QWidget {
    Q_OBJECT

public:
    enum class _MenuAction { nouvelle, rejoindre, statistiques };

    static constexpr int kMessageMs = 3000;

    explicit ListeEcolesPage(QWidget* parent = nullptr);
    ~ListeEcolesPage() override;

    static QString menuActionText(_MenuAction action);
    static RoleUtilisateur _parseRole(const std::optional<QString>& nom);
    static QCoro::Task<QList<EcoleAvecRole>> _chargerEcoles();

    QCoro::Task<void> _onAjouterEcole();
    QCoro::Task<void> _onRattacherEcole();
    void _onStatistiquesEcole();
    QCoro::Task<void> _onSyncManuel();
    void _onTitleTap();
    QCoro::Task<void> _confirmerPassageProduction();

    bool isLoading() const { return m_loading; }
    bool isSyncing() const { return m_syncing; }
    int titleTapCount() const { return m_titleTaps; }
    const QList<EcoleAvecRole>& ecoles() const { return m_ecoles; }
    // The body shown now: the progress ring, the empty view or the dashboard.
    QWidget* body() const { return m_body; }
    QToolButton* syncButton() const { return m_syncButton; }
    TappableTitle* title() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildAppBar();
    void runMenuAction(_MenuAction action);
    QCoro::Task<void> openWizard(QWidget* wizard);
    QCoro::Task<void> reload();
    // The list read again and shown in place of the one shown, without the loading ring.
    QCoro::Task<void> relire();
    void redrawBody();
    void redrawSyncState();
    void setBody(QWidget* body);

    int m_titleTaps = 0;
    PendingList<QList<EcoleAvecRole>> m_loads;
    QList<EcoleAvecRole> m_ecoles;
    bool m_loading = true;
    std::optional<QString> m_echec;  // why the schools could not be read
    bool m_syncing = false;
    bool m_started = false;
    int m_modeListener = 0;
    TappableTitle* m_title = nullptr;
    QToolButton* m_syncButton = nullptr;
    ProgressRing* m_syncRing = nullptr;
    QVBoxLayout* m_bodyHost = nullptr;
    QPointer<QWidget> m_body;
};
