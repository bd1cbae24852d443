/*
 * Keeps the state of a wizard in one widget: a step index that starts at 0, two search texts, the
 * chosen school, role and pupils, and a sending flag. The accessors expose that state for reading,
 * while the selecting and stepping methods are where it is meant to change.
 */
#pragma once

#include "models/ecole_avec_role.h"
#include "models/eleve_resume.h"
#include "models/role_utilisateur.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class JoinWizardBottomBar;
class JoinWizardStepper;
class QVBoxLayout;
class ResponsiveScaffold;

// Asks to join a school the server knows: the school, the role wanted there and, for a
// parent, the children; the request is written locally, sent at once, and its stamps stored.
class RejoindrEcolePage : public QWidget {
    Q_OBJECT

public:
    explicit RejoindrEcolePage(QWidget* parent = nullptr);

    int etape() const { return _etape; }
    bool envoi() const { return _envoi; }
    std::optional<EcoleAvecRole> ecoleSelectionnee() const { return _ecoleSelectionnee; }
    std::optional<RoleUtilisateur> roleSelectionne() const { return _roleSelectionne; }
    // Gives a reference to the live list, so copy it if it must outlast a later change of the
    // selection or the page.
    const QList<EleveResume>& elevesSelectionnes() const { return _elevesSelectionnes; }
    QString rechercheEcole() const { return _rechercheEcole; }
    QString rechercheEleve() const { return _rechercheEleve; }

    bool _roleEstParent() const;
    int _totalEtapes() const;
    bool _peutSuivre() const;

    void _suivant();
    void _precedent();
    // A QCoro task starts running at the call and hands control back at its first suspension, so a
    // caller that needs the outcome has to co_await it.
    QCoro::Task<void> _soumettre();

    QWidget* currentStepView() const { return m_stepView; }
    JoinWizardStepper* stepper() const { return m_stepper; }
    JoinWizardBottomBar* bottomBar() const { return m_bottomBar; }
    ResponsiveScaffold* scaffold() const { return m_scaffold; }

private:
    void selectEcole(const EcoleAvecRole& ecole);
    void selectRole(RoleUtilisateur role);
    void toggleEleve(const EleveResume& eleve);
    void goTo(int etape);
    void _buildEtapeActuelle();
    void refreshChrome();
    void setEnvoi(bool envoi);
    // Hides QWidget::close() inside this class; a call through a QWidget pointer still reaches the
    // base version.
    void close();

    int _etape = 0;
    QString _rechercheEcole;
    std::optional<EcoleAvecRole> _ecoleSelectionnee;
    std::optional<RoleUtilisateur> _roleSelectionne;
    QString _rechercheEleve;
    QList<EleveResume> _elevesSelectionnes;
    bool _envoi = false;

    ResponsiveScaffold* m_scaffold;
    JoinWizardStepper* m_stepper;
    JoinWizardBottomBar* m_bottomBar;
    QVBoxLayout* m_stepHolder;
    // Becomes null by itself when the step widget is destroyed, so currentStepView() can return
    // null.
    QPointer<QWidget> m_stepView;
};
