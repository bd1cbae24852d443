/*
 * Shows one course as a file view with a summary card, a period filter and three sections, or
 * swaps that whole view for a lesson or evaluation form. The two form flags, the edited items,
 * m_section and m_periodeUuid hold the state; showCurrentView builds a fresh view from them and
 * setView puts it in place of the old one. Store reads and lesson writes are coroutines that copy
 * what they need before waiting and check that their target still exists afterwards. Widget
 * pointers go null when their view leaves, so the refresh methods test them first.
 */
#include "pages/course/cours_detail_page.h"

#include "pages/course/cours_messages.h"
#include "pages/course/cours_resume_card.h"
#include "pages/course/course_buttons.h"
#include "pages/course/course_header.h"
#include "pages/course/nouvelle_evaluation_page.h"
#include "pages/course/nouvelle_lecon_page.h"
#include "pages/course/sideways_scroll.h"
#include "pages/course/tab_evaluations.h"
#include "pages/course/tab_info_cours.h"
#include "pages/course/tab_lecons.h"
#include "platform/ui/back_on_escape.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "services/stored_rows_notice.h"
#include "store/app_database.h"
#include "store/cours_row.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDropdownWidth = 260;

struct SectionLook {
    MaterialIcon::Kind icon;
    QString label;
};

// The position in this list is the section number: it must follow the Section enum and the order
// in which buildSections adds its pages. A look added here without a matching page would give a
// button that selects nothing of its own.
const QList<SectionLook>& sectionLooks()
{
    static const QList<SectionLook> looks{{MaterialIcon::Kind::book, QStringLiteral("Leçons")},
                                          {MaterialIcon::Kind::assignment, QStringLiteral("Évaluations")},
                                          {MaterialIcon::Kind::info, QStringLiteral("Informations")}};
    return looks;
}

// Gives a section button its selected or outlined look. An empty style sheet removes the outlined
// look, so a selected button falls back to the style around it. ensurePolished comes before
// sizeHint so that the padding of the style just set counts in the minimum width.
void styleSectionButton(QPushButton* button, const SectionLook& look, bool selected)
{
    const ColorScheme& c = Theme::colors();
    button->setIcon(MaterialIcon::icon(look.icon, selected ? c.onPrimary : c.primary, 18));
    button->setProperty("selected", selected);
    if (selected)
        button->setStyleSheet(QString());
    else
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                             " border-radius: 20px; padding: 9px 20px; }"
                                             "QPushButton:hover { background: %3; }")
                                  .arg(Theme::css(c.primary), Theme::css(c.outline), Theme::css(c.primaryContainer)));
    // The row scrolls sideways rather than squeeze the labels: a button is never narrower than
    // its icon and text in the look it has now.
    button->ensurePolished();
    button->setMinimumWidth(button->sizeHint().width());
}

} // namespace

// The view is built before the periods are requested, so _chargerPeriodes finds a bar and sections
// to refresh when it ends. Until then m_periodes is empty and refreshBar keeps the period filter
// hidden.
CoursDetailPage::CoursDetailPage(CoursItem cours, bool integre, std::function<void()> onRetour,
                                 std::function<void()> onCoursModifie, QWidget* parent)
    : QWidget(parent), m_cours(std::move(cours)), m_onRetour(std::move(onRetour)),
      m_onCoursModifie(std::move(onCoursModifie)), m_root(new QVBoxLayout(this))
{
    Q_UNUSED(integre);
    setObjectName(QStringLiteral("coursDetailPage"));
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    showCurrentView();
    UnawaitedTask::start(_chargerPeriodes());
    connect(&StoredRowsNotice::instance(), &StoredRowsNotice::rowsStored, this, &CoursDetailPage::suivreLeStore);
}

// While a form is open the card and the sections are null, so only m_cours changes; the file view
// built when the form closes then starts from the new record.
void CoursDetailPage::setCours(const CoursItem& cours)
{
    m_cours = cours;
    redrawResume();
    pushConfigToSections();
    if (m_info)
        m_info->setCours(m_cours);
}

void CoursDetailPage::relireSections()
{
    if (m_leconsKey)
        UnawaitedTask::start(m_leconsKey->_rechargerLecons());
    if (m_evaluationsKey)
        UnawaitedTask::start(m_evaluationsKey->_rechargerEvaluations());
}

// Sections and forms are not on screen together: setView nulls the section pointers when a form
// takes over, and the form pointers when the file returns. So relireSections does nothing under a
// form, and the two form branches do nothing under the file.
void CoursDetailPage::suivreLeStore()
{
    relireSections();
    UnawaitedTask::start(_suivreReglages());
    if (m_formLecon)
        UnawaitedTask::start(_suivreLecon());
    if (m_formEvaluation)
        UnawaitedTask::start(m_formEvaluation->suivreLeStore());
}

// Finds this course among those of its class and year by cc_uuid and takes over its settings.
// Without the three identifiers there is nothing to look up, and when no row matches, m_cours and
// the widgets stay as they are.
QCoro::Task<void> CoursDetailPage::_suivreReglages()
{
    const CoursItem cours = m_cours;
    if (!cours.ccUuid || !cours.classeUuid || !cours.anneeUuid)
        co_return;
    // Made before the wait and tested after it, because the page can be closed while the read runs
    // and m_cours is touched next.
    const StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getCoursByClasseAndAnnee(
        {.anneeScolaireUuid = *cours.anneeUuid, .classeUuid = *cours.classeUuid, .salleUuid = cours.salleUuid});
    if (!shown)
        co_return;
    for (const SqlRow& row : rows) {
        if (row.text(QStringLiteral("cc_uuid")) != cours.ccUuid)
            continue;
        CoursRow::prendreReglages(m_cours, row);
        redrawResume();
        if (m_info)
            m_info->suivre(m_cours);
        co_return;
    }
}

// Offers an open lesson form the stored row of the lesson it edits. It applies only to an existing
// lesson: when one is being added, m_leconEditee is empty and the coroutine ends at once.
QCoro::Task<void> CoursDetailPage::_suivreLecon()
{
    const CoursItem cours = m_cours;
    const std::optional<LeconItem> editee = m_leconEditee;
    if (!editee || !editee->uuid || !cours.coursUuid || !cours.classeUuid || !cours.anneeUuid)
        co_return;
    // Holds the form that was open when the read began. If that one is deleted meanwhile, nothing
    // happens, even if another form has been opened since. No member of the page is used after the
    // wait, so this pointer is the only check needed.
    const QPointer<NouvelleLeconPage> form = m_formLecon;
    const SqlRows rows = co_await AppDatabase::instance().getLeconsByCours({.anneeScolaireUuid = *cours.anneeUuid,
                                                                             .classeUuid = *cours.classeUuid,
                                                                             .coursUuid = *cours.coursUuid,
                                                                             .ecoleUuid = cours.ecoleUuid.value_or(QString()),
                                                                             .salleUuid = cours.salleUuid});
    if (!form)
        co_return;
    for (const SqlRow& row : rows)
        if (row.text(QStringLiteral("uuid")) == editee->uuid) {
            // The number comes from the lesson as it was opened, not from the row's place in this
            // result.
            form->suivre(TabLecons::leconFromRow(row, editee->numero));
            co_return;
        }
}

// The card takes its content in its constructor, so a change of course means a new card in the
// same layout slot. Nothing is done while a form is shown, as m_card is then null.
void CoursDetailPage::redrawResume()
{
    if (!m_card)
        return;
    auto* card = new CoursResumeCard(m_cours);
    // The layout hands back the old card's item, which is then ours to delete.
    delete m_card->parentWidget()->layout()->replaceWidget(m_card, card);
    m_card->deleteLater();
    m_card = card;
}

void CoursDetailPage::_onInfoModifiee()
{
    // The settings just stored are the course's from now on: the summary card shows them, and
    // so do the sections built again once a form closes.
    m_cours.nomProfesseur = m_info->enseignant();
    m_cours.nombreHeureSemaine = m_info->heuresParSemaine();
    m_cours.nombreHeureTotal = m_info->heuresTotal();
    redrawResume();
    if (m_onCoursModifie)
        m_onCoursModifie();
}

// Reads the periods once, from the constructor. A failed read ends like an empty one: the list is
// cleared, m_periodesChargees still becomes true, and the filter stays hidden.
QCoro::Task<void> CoursDetailPage::_chargerPeriodes()
{
    const StillShown shown(this);
    Periodes periodes;
    try {
        const SqlRows rows = co_await AppDatabase::instance().getPeriodes();
        for (const SqlRow& row : rows)
            periodes << Periode{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("nom"))};
    } catch (...) {
        // Without periods there is no filter and nothing can be added.
        periodes.clear();
    }
    if (!shown)
        co_return;
    m_periodes = periodes;
    m_periodesChargees = true;
    // A selected period that the new list lacks would filter by something the user can't see in
    // the dropdown, so the selection goes back to no period. This has to follow the assignment of
    // m_periodes, which _periodeNom searches.
    if (m_periodeUuid && !_periodeNom(m_periodeUuid))
        m_periodeUuid.reset();
    refreshBar();
    pushConfigToSections();
}

// Answers nothing both for no period and for an identifier that m_periodes doesn't hold;
// _chargerPeriodes relies on the second case to drop a stale selection.
std::optional<QString> CoursDetailPage::_periodeNom(const std::optional<QString>& periodeUuid) const
{
    if (!periodeUuid)
        return std::nullopt;
    for (const Periode& periode : m_periodes)
        if (periode.uuid == *periodeUuid)
            return periode.nom;
    return std::nullopt;
}

// The new period is stored first, because refreshBar selects the dropdown entry from m_periodeUuid
// and pushConfigToSections passes it on to the lessons and evaluations.
void CoursDetailPage::_onPeriodeChanged(const std::optional<QString>& periodeUuid)
{
    m_periodeUuid = periodeUuid;
    refreshBar();
    pushConfigToSections();
}

void CoursDetailPage::_setSection(int section)
{
    // Out-of-range values are clamped to the nearest section: -1 becomes 0 (lessons) and 5 becomes
    // 2 (information). With a form open only m_section changes, and buildSections uses it when the
    // file returns.
    m_section = qBound(0, section, 2);
    if (m_sections)
        m_sections->setCurrentIndex(m_section);
    refreshBar();
}

void CoursDetailPage::_ouvrirAjoutLeconIntegre()
{
    m_formulaireLecon = true;
    // An empty m_leconEditee means a new lesson: _enregistrerLeconIntegree reads it to choose
    // between insert and update, so a lesson left from an earlier edit must be cleared here.
    m_leconEditee.reset();
    showCurrentView();
}

void CoursDetailPage::_ouvrirModificationLeconIntegre(const LeconItem& lecon)
{
    m_formulaireLecon = true;
    // Copied before showCurrentView, which discards the section the lesson came from.
    m_leconEditee = lecon;
    showCurrentView();
}

void CoursDetailPage::_ouvrirAjoutEvaluationIntegre()
{
    m_formulaireEvaluation = true;
    m_evaluationEditee.reset();
    showCurrentView();
}

void CoursDetailPage::_ouvrirModificationEvaluationIntegre(const EvaluationItem& evaluation)
{
    m_formulaireEvaluation = true;
    m_evaluationEditee = evaluation;
    showCurrentView();
}

// The state is reset before the rebuild because showCurrentView decides by the flag; the file then
// returns with the section and period that were selected before.
void CoursDetailPage::_fermerFormulaireLecon()
{
    m_formulaireLecon = false;
    m_leconEditee.reset();
    showCurrentView();
}

void CoursDetailPage::_fermerFormulaireEvaluation()
{
    m_formulaireEvaluation = false;
    m_evaluationEditee.reset();
    showCurrentView();
}

// Inserts when no lesson is being edited, otherwise updates the edited one. It answers false only
// when the store throws, in which case the form is left open; after a write it closes the form and
// then tells the owner.
QCoro::Task<bool> CoursDetailPage::_enregistrerLeconIntegree(LeconItem lecon, NouvelleLeconPage::Modifications modifiee)
{
    const StillShown shown(this);
    // The course and the edited lesson are copied before any wait, since both members can change
    // while the store works.
    const CoursItem cours = m_cours;
    const std::optional<LeconItem> editee = m_leconEditee;
    // The store gets exactly slotCount entries: a slot without a medium is sent as no value, and
    // any beyond slotCount are left out. A lesson with one medium gives that one first and no
    // value in the rest.
    AppDatabase::MediasLecon medias;
    for (int i = 0; i < NouvelleLeconPage::slotCount; ++i)
        medias << (i < lecon.medias.size() ? std::optional<QString>(lecon.medias.at(i)) : std::nullopt);
    // An empty text counts as not given, so a new lesson's blank fields are sent as no value
    // rather than as empty strings.
    const auto given = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    try {
        if (!editee) {
            if (cours.coursUuid && cours.classeUuid && cours.anneeUuid)
                co_await AppDatabase::instance().insertLecon(
                    {.anneeScolaireUuid = *cours.anneeUuid,
                     .classeUuid = *cours.classeUuid,
                     .contennu = given(lecon.contennu),
                     .coursUuid = *cours.coursUuid,
                     .date = given(lecon.date),
                     .ecoleUuid = cours.ecoleUuid.value_or(QString()),
                     .medias = medias,
                     .periodeUuid = lecon.periodeUuid ? lecon.periodeUuid : m_periodeUuid,
                     .resume = given(lecon.resume),
                     .salleUuid = cours.salleUuid,
                     .titre = lecon.titre});
        } else if (editee->uuid && cours.anneeUuid) {
            // Only what the form changed: the rest keeps what the store holds by then. A text
            // cleared is written empty.
            co_await AppDatabase::instance().updateLecon(
                {.anneeScolaireUuid = *cours.anneeUuid,
                 .contennu = modifiee.contennu,
                 .date = modifiee.date ? given(lecon.date) : std::nullopt,
                 .ecoleUuid = cours.ecoleUuid.value_or(QString()),
                 .leconUuid = *editee->uuid,
                 .medias = modifiee.medias ? medias : AppDatabase::MediasLecon(),
                 .periodeUuid = modifiee.periode ? lecon.periodeUuid : std::nullopt,
                 .resume = modifiee.resume,
                 .salleUuid = cours.salleUuid,
                 .titre = modifiee.titre});
        }
    } catch (...) {
        // The form stays open with what was typed.
        if (shown)
            CoursMessages::echecEnregistrement(std::current_exception());
        co_return false;
    }
    // The write has succeeded even if the page is gone, so the answer is true, but the page's own
    // members must no longer be touched.
    if (!shown)
        co_return true;
    _fermerFormulaireLecon();
    if (m_onCoursModifie)
        m_onCoursModifie();
    co_return true;
}

void CoursDetailPage::_enregistrerEvaluationIntegree(const EvaluationItem& evaluation)
{
    Q_UNUSED(evaluation);
    _fermerFormulaireEvaluation();
    if (m_onCoursModifie)
        m_onCoursModifie();
}

// Swaps the page's single visible view. Pointers to the widgets of the new view must be set before
// this call: the checks below compare m_view with them, and anything not belonging to the new view
// is nulled.
void CoursDetailPage::setView(QWidget* view)
{
    if (m_view) {
        // Later: the button that closes a view may be one of its own.
        m_view->hide();
        m_root->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = view;
    m_root->addWidget(view);
    // What the leaving view held is out of reach from now on, even before it is deleted: a
    // closed form among them, though its deletion may come only later.
    if (m_view != m_formLecon)
        m_formLecon = nullptr;
    if (m_view != m_formEvaluation)
        m_formEvaluation = nullptr;
    // m_sections stands for the whole file view. If the new view doesn't contain it, a form has
    // taken over and the pointers into the file view are dropped together; if it does, they
    // already point to the new widgets and are kept.
    if (!m_view->isAncestorOf(m_sections)) {
        m_leconsKey = nullptr;
        m_evaluationsKey = nullptr;
        m_info = nullptr;
        m_sections = nullptr;
        m_card = nullptr;
        m_dropdown = nullptr;
        m_dropdownHolder = nullptr;
        m_barRow = nullptr;
        m_back = nullptr;
    }
}

// Builds the view that the flags ask for; the lesson form wins if both flags are set. Views are
// not reused, so whatever must outlive a switch has to be in the page's members.
void CoursDetailPage::showCurrentView()
{
    // The buttons are plain pointers that don't go null on deletion. The list is emptied before
    // the old view goes, so refreshBar can't style dead buttons; buildBar fills it again.
    m_sectionButtons.clear();
    if (m_formulaireLecon) {
        // An edited lesson keeps its own period; a new one, or one without a period, starts from
        // the period selected in the filter.
        const std::optional<QString> periode =
            m_leconEditee && m_leconEditee->periodeUuid ? m_leconEditee->periodeUuid : m_periodeUuid;
        m_formLecon = new NouvelleLeconPage(
            m_leconEditee, m_cours, periode, _periodeNom(periode), m_periodes, true, [this] { _fermerFormulaireLecon(); },
            [this](LeconItem lecon, NouvelleLeconPage::Modifications modifiee) {
                return _enregistrerLeconIntegree(std::move(lecon), modifiee);
            });
        setView(m_formLecon);
        return;
    }
    if (m_formulaireEvaluation) {
        const std::optional<QString> periode =
            m_evaluationEditee && m_evaluationEditee->periodeUuid ? m_evaluationEditee->periodeUuid : m_periodeUuid;
        m_formEvaluation = new NouvelleEvaluationPage(
            {.evaluation = m_evaluationEditee,
             .ecoleUuid = m_cours.ecoleUuid,
             .classeUuid = m_cours.classeUuid,
             .anneeUuid = m_cours.anneeUuid,
             .salleUuid = m_cours.salleUuid,
             .cours = m_cours,
             .periodeUuid = periode,
             .periodeNom = _periodeNom(periode),
             .periodes = m_periodes,
             .integre = true,
             .onAnnuler = [this] { _fermerFormulaireEvaluation(); },
             .onEnregistre = [this](const EvaluationItem& evaluation) { _enregistrerEvaluationIntegree(evaluation); }});
        setView(m_formEvaluation);
        return;
    }
    setView(buildFileView());
}

// The order matters: buildHeader sets m_back before Escape is bound to it, and refreshBar comes
// last because it fills the dropdown and styles the buttons that buildBar has just made.
QWidget* CoursDetailPage::buildFileView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("coursFileView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    BackOnEscape::bind(view, m_back);
    auto* card = new CoursResumeCard(m_cours);
    m_card = card;
    column->addWidget(card);
    column->addWidget(buildBar());
    column->addWidget(buildSections(), 1);
    refreshBar();
    return view;
}

QWidget* CoursDetailPage::buildHeader()
{
    auto* header = new CourseHeader({.backTooltip = QStringLiteral("Retour à la liste"),
                                     .backName = QStringLiteral("retourListe"),
                                     .title = m_cours.nom,
                                     .titleName = QStringLiteral("headerNom"),
                                     .elidedTitle = true,
                                     .subtitle = QStringLiteral("Dossier cours"),
                                     .onBack = [this] {
                                         if (m_onRetour)
                                             m_onRetour();
                                     }});
    m_back = header->backButton();
    return header;
}

// Makes one button per entry of sectionLooks, and each passes its index to _setSection. The
// buttons get their style and the dropdown its entries only in refreshBar.
QWidget* CoursDetailPage::buildBar()
{
    auto* content = new CoursBarRow(buildPeriodeDropdown());
    for (int section = 0; section < sectionLooks().size(); ++section) {
        auto* button = new QPushButton(sectionLooks().at(section).label, content);
        button->setObjectName(QStringLiteral("sectionButton%1").arg(section));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, section] { _setSection(section); });
        m_sectionButtons << button;
        content->addButton(button);
    }
    auto* scroll = new SidewaysScroll(content, 0);
    scroll->setObjectName(QStringLiteral("coursBar"));
    content->followWidthOf(scroll->viewport());
    m_barRow = content;
    return scroll;
}

QWidget* CoursDetailPage::buildPeriodeDropdown()
{
    const ColorScheme& c = Theme::colors();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("periodeFilter"));
    holder->setFixedWidth(kDropdownWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new PlainLabel(QStringLiteral("Période"), holder);
    label->setFont(Theme::bodySmall());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(c.onSurfaceVariant)));
    column->addWidget(label);
    m_dropdown = new QComboBox(holder);
    m_dropdown->setObjectName(QStringLiteral("periodeDropdown"));
    m_dropdown->setAccessibleName(QStringLiteral("Période"));
    // With this policy the width hint follows the minimum length of 8 characters, not the longest
    // period name, so long names don't press on the fixed-width holder.
    m_dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_dropdown->setMinimumContentsLength(8);
    CourseButtons::dressCombo(m_dropdown);
    column->addWidget(m_dropdown);
    // activated comes only from a choice by the user, so the clearing and refilling in refreshBar
    // doesn't call back here. The data is copied out first because _onPeriodeChanged empties this
    // very box.
    connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_dropdown->itemData(index);
        // The first entry, for all periods, carries no data, and its invalid value is what becomes
        // no period.
        _onPeriodeChanged(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    m_dropdownHolder = holder;
    return holder;
}

// Pages are added in the order of the Section enum, as m_section is used directly as the stack
// index. The callbacks capture the page, which owns these widgets once the view is in its layout.
QWidget* CoursDetailPage::buildSections()
{
    m_sections = new QStackedWidget;
    m_sections->setObjectName(QStringLiteral("coursSections"));
    auto* lecons = new TabLecons({.cours = m_cours,
                                  .periodeUuid = m_periodeUuid,
                                  .periodeNom = [this](const std::optional<QString>& uuid) { return _periodeNom(uuid); },
                                  .onAjouter = [this] { _ouvrirAjoutLeconIntegre(); },
                                  .onModifier = [this](LeconItem lecon) { _ouvrirModificationLeconIntegre(lecon); }});
    m_leconsKey = lecons;
    auto* evaluations =
        new TabEvaluations({.cours = m_cours,
                            .periodeUuid = m_periodeUuid,
                            .onAjouter = [this] { _ouvrirAjoutEvaluationIntegre(); },
                            .onModifier = [this](EvaluationItem evaluation) {
                                _ouvrirModificationEvaluationIntegre(evaluation);
                            }});
    m_evaluationsKey = evaluations;
    m_info = new TabInfoCours(m_cours, [this] { _onInfoModifiee(); });
    m_sections->addWidget(lecons);
    m_sections->addWidget(evaluations);
    m_sections->addWidget(m_info);
    m_sections->setCurrentIndex(m_section);
    return m_sections;
}

// Brings the dropdown, the buttons and the row's layout in line with the state. It can be called
// at any time: with a form open the pointers are null and the button list is empty.
void CoursDetailPage::refreshBar()
{
    if (m_dropdown) {
        m_dropdown->clear();
        m_dropdown->addItem(QStringLiteral("Toutes les périodes"));
        for (const Periode& periode : m_periodes)
            m_dropdown->addItem(periode.nom, periode.uuid);
        // findData gives -1 for a period that isn't in the list, and qMax turns that into 0, the
        // entry for all periods.
        m_dropdown->setCurrentIndex(m_periodeUuid ? qMax(0, m_dropdown->findData(*m_periodeUuid)) : 0);
    }
    // The information section isn't filtered by period, and a filter with no periods would offer
    // no choice, so the holder is hidden in both cases.
    if (m_dropdownHolder)
        m_dropdownHolder->setVisible(m_section != informations && !m_periodes.isEmpty());
    for (int section = 0; section < m_sectionButtons.size(); ++section)
        styleSectionButton(m_sectionButtons.at(section), sectionLooks().at(section), section == m_section);
    // Last, because the loop above may have changed the buttons' minimum widths and the line
    // before it whether the filter takes up room.
    if (m_barRow)
        m_barRow->fit();
}

// Passes the current course and period to the lessons and evaluations without rebuilding them. The
// callbacks repeat those of buildSections, so a change to one set must be made in the other too.
// The information section is updated separately by setCours and _suivreReglages.
void CoursDetailPage::pushConfigToSections()
{
    if (m_leconsKey)
        m_leconsKey->setConfig({.cours = m_cours,
                                .periodeUuid = m_periodeUuid,
                                .periodeNom = [this](const std::optional<QString>& uuid) { return _periodeNom(uuid); },
                                .onAjouter = [this] { _ouvrirAjoutLeconIntegre(); },
                                .onModifier = [this](LeconItem lecon) { _ouvrirModificationLeconIntegre(lecon); }});
    if (m_evaluationsKey)
        m_evaluationsKey->setConfig({.cours = m_cours,
                                     .periodeUuid = m_periodeUuid,
                                     .onAjouter = [this] { _ouvrirAjoutEvaluationIntegre(); },
                                     .onModifier = [this](EvaluationItem evaluation) {
                                         _ouvrirModificationEvaluationIntegre(evaluation);
                                     }});
}
