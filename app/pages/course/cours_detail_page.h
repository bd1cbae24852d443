#pragma once

#include "models/cours_item.h"
#include "models/evaluation_item.h"
#include "models/lecon_item.h"
#include "pages/course/cours_bar_row.h"
#include "pages/course/cours_resume_card.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/course/nouvelle_lecon_page.h"
#include "pages/course/periode.h"
#include "pages/course/tab_evaluations.h"
#include "pages/course/tab_info_cours.h"
#include "pages/course/tab_lecons.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

// The course file shown by the school page in place of its course list: summary card,
// period filter, and the lessons, evaluations and information sections. The lesson and
// evaluation forms replace the whole file while they are open.
class CoursDetailPage : public QWidget {
    Q_OBJECT

public:
    enum Section { lecons = 0, evaluations = 1, informations = 2 };

    CoursDetailPage(CoursItem cours, bool integre, std::function<void()> onRetour, std::function<void()> onCoursModifie,
                    QWidget* parent = nullptr);

    // A new record from the school page; the periods are not read again.
    void setCours(const CoursItem& cours);
    // The lessons and evaluations read again from the store (after a synchronisation); an open
    // form keeps what is typed.
    void relireSections();
    // After a cycle stored rows: the sections, the course's settings and an open form show
    // what the store holds, but for what the user typed.
    void suivreLeStore();

    std::optional<QString> _periodeNom(const std::optional<QString>& periodeUuid) const;
    void _onPeriodeChanged(const std::optional<QString>& periodeUuid);
    void _setSection(int section);
    void _ouvrirAjoutLeconIntegre();
    void _ouvrirModificationLeconIntegre(const LeconItem& lecon);
    void _ouvrirAjoutEvaluationIntegre();
    void _ouvrirModificationEvaluationIntegre(const EvaluationItem& evaluation);
    void _fermerFormulaireLecon();
    void _fermerFormulaireEvaluation();
    // Answers whether the lesson was written (or had nothing to write) and the form closed.
    QCoro::Task<bool> _enregistrerLeconIntegree(LeconItem lecon, NouvelleLeconPage::Modifications modifiee);
    void _enregistrerEvaluationIntegree(const EvaluationItem& evaluation);

    const CoursItem& cours() const { return m_cours; }
    int section() const { return m_section; }
    const Periodes& periodes() const { return m_periodes; }
    std::optional<QString> periodeUuid() const { return m_periodeUuid; }
    bool isPeriodesChargees() const { return m_periodesChargees; }
    TabLecons* tabLecons() const { return m_leconsKey; }
    TabEvaluations* tabEvaluations() const { return m_evaluationsKey; }
    TabInfoCours* tabInfoCours() const { return m_info; }
    NouvelleLeconPage* formulaireLecon() const { return m_formLecon; }
    NouvelleEvaluationPage* formulaireEvaluation() const { return m_formEvaluation; }
    QComboBox* periodeDropdown() const { return m_dropdown; }
    CoursResumeCard* resumeCard() const { return m_card; }
    QList<QPushButton*> sectionButtons() const { return m_sectionButtons; }
    CoursBarRow* barRow() const { return m_barRow; }
    // The file's back button; none while a form takes the file's place.
    QToolButton* backButton() const { return m_back; }

private:
    QCoro::Task<void> _chargerPeriodes();
    QCoro::Task<void> _suivreReglages();
    QCoro::Task<void> _suivreLecon();
    void redrawResume();
    void _onInfoModifiee();
    void showCurrentView();
    void setView(QWidget* view);
    QWidget* buildFileView();
    QWidget* buildHeader();
    QWidget* buildBar();
    QWidget* buildPeriodeDropdown();
    QWidget* buildSections();
    void refreshBar();
    void pushConfigToSections();

    CoursItem m_cours;
    std::function<void()> m_onRetour;
    std::function<void()> m_onCoursModifie;

    int m_section = lecons;
    Periodes m_periodes;
    bool m_periodesChargees = false;
    std::optional<QString> m_periodeUuid;
    bool m_formulaireLecon = false;
    bool m_formulaireEvaluation = false;
    std::optional<LeconItem> m_leconEditee;
    std::optional<EvaluationItem> m_evaluationEditee;

    QVBoxLayout* m_root;
    QPointer<QWidget> m_view;
    QPointer<TabLecons> m_leconsKey;
    QPointer<TabEvaluations> m_evaluationsKey;
    QPointer<TabInfoCours> m_info;
    QPointer<NouvelleLeconPage> m_formLecon;
    QPointer<NouvelleEvaluationPage> m_formEvaluation;
    QPointer<CoursResumeCard> m_card;
    QPointer<QWidget> m_dropdownHolder;
    QPointer<CoursBarRow> m_barRow;
    QPointer<QToolButton> m_back;
    QPointer<QComboBox> m_dropdown;
    QPointer<QStackedWidget> m_sections;
    QList<QPushButton*> m_sectionButtons;
};
