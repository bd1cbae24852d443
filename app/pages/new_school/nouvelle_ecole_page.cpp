/*
 * Leads the user through creating a school in three steps, counted by m_etape: 0 for the general
 * information, 1 for the sections, 2 for the rooms, then saves the whole. Changes of state end in
 * redraw(), which builds a new frame around the current step and deletes the old one. Typed text
 * survives because the information step and the room inputs are moved to a hidden holder before
 * each deletion. Actions raised inside a frame are queued, so that they run once the widget that
 * raised them has finished. Sections load on first show, classes on the way to step 2.
 */
#include "pages/new_school/nouvelle_ecole_page.h"

#include "pages/new_school/action_bar.h"
#include "pages/new_school/progress_panel.h"
#include "pages/new_school/salles_step.h"
#include "pages/new_school/section_tile.h"
#include "pages/new_school/sections_step.h"
#include "pages/new_school/step_bar.h"
#include "pages/new_school/wide_shell.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/cross_fade.h"
#include "platform/ui/navigator.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "platform/ui/unsaved_typing.h"
#include "store/app_database.h"
#include "widgets/responsive_scaffold.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

NouvelleEcolePage::NouvelleEcolePage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("nouvelleEcolePage"));
    // Parent of the widgets that must outlive the frames; they go with the page at the latest. The
    // explicit hide keeps the holder from appearing when the page is shown.
    m_holder = new QWidget(this);
    m_holder->hide();

    m_body = new QWidget(this);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_infos = new NouvelleEcoleInfosStep(m_holder);
    connect(m_infos, &NouvelleEcoleInfosStep::changed, this, &NouvelleEcolePage::redraw);
    // The wide panel names the school as it is typed, without a redraw under the cursor.
    for (TextFormField* field : {nomField(), sigleField()})
        connect(field->input(), &QLineEdit::textChanged, this, &NouvelleEcolePage::showNamesInPanel);

    auto* appBar = new AppBar(QStringLiteral("Nouvelle école"), this);
    ResponsiveScaffold::Config config;
    config.appBar = appBar;
    config.body = m_body;
    config.maxContentWidth = 1400;
    config.selectedIndex = 0;
    // This way of saving bypasses the action bar, so it repeats the conditions: last step only,
    // and not while a save is running.
    config.onSave = [this] {
        if (m_etape == 2 && !m_enregistrement)
            UnawaitedTask::start(_soumettre());
    };
    m_scaffold = new ResponsiveScaffold(config, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scaffold);
    UnsavedTyping::declare(this, [this] { return saisieEnCours(); });
    // The first frame needs the scaffold, the body's layout and the information step, so this call
    // comes after all of them.
    redraw();
}

// Anything entered counts: a field with more than spaces, a room added or half typed, a ticked
// section, a photo, a date or a province. Territory and sector need no test, because their lists
// load under a province and a change of province clears both. The result is a piece of a sentence,
// for instance « de la nouvelle école « ITK » », or nothing when the form is untouched.
std::optional<QString> NouvelleEcolePage::saisieEnCours() const
{
    const QList<TextFormField*> champs{nomField(), sigleField(), adresseField(), deviseField(), telephoneField()};
    const bool ecrit = std::any_of(m_sallesParClasse.begin(), m_sallesParClasse.end(),
                                   [](const QStringList& salles) { return !salles.isEmpty(); })
        || std::any_of(m_sallesCtrls.begin(), m_sallesCtrls.end(),
                       [](const QLineEdit* salle) { return !salle->text().trimmed().isEmpty(); })
        || std::any_of(champs.begin(), champs.end(),
                       [](const TextFormField* champ) { return !champ->text().trimmed().isEmpty(); });
    if (!ecrit && m_sectionsSelectionnees.isEmpty() && !photo() && !dateCreation() && !provinceId())
        return std::nullopt;
    const QString nom = nomField()->text().trimmed();
    return nom.isEmpty() ? QStringLiteral("de la nouvelle école") : QStringLiteral("de la nouvelle école « %1 »").arg(nom);
}

NouvelleEcolePage::~NouvelleEcolePage() = default;

void NouvelleEcolePage::setDateChooser(DateChooser chooser)
{
    NouvelleEcoleInfosStep::setDateChooser(std::move(chooser));
}

QString NouvelleEcolePage::classKey(const QString& sectionUuid, const QString& classeUuid)
{
    return NouvelleEcoleSallesStep::classKey(sectionUuid, classeUuid);
}

std::optional<QString> NouvelleEcolePage::_requis(const QString& value)
{
    return NouvelleEcoleInfosStep::_requis(value);
}

void NouvelleEcolePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; the flag limits the loading to the first.
    if (m_started)
        return;
    m_started = true;
    UnawaitedTask::start(_chargerSections());
    UnawaitedTask::start(m_infos->localisation()->_chargerProvinces());
}

void NouvelleEcolePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the width threshold rebuilds the frame. m_wideShown holds the layout last
    // drawn, so other resizes cost nothing here.
    if (isWide() != m_wideShown)
        redraw();
}

bool NouvelleEcolePage::isWide() const
{
    return width() >= ResponsiveScaffold::wideLayoutWidth;
}

// ---- Loading ----

QCoro::Task<void> NouvelleEcolePage::_chargerSections()
{
    // Set before the redraw, which then shows the progress ring in place of the tiles.
    m_chargementSections = true;
    redraw();
    StillShown shown(this);
    // A failure is put aside so that the loading flag still falls and the ring disappears, then
    // thrown again for whoever runs the task.
    std::exception_ptr failure;
    try {
        const SqlRows rows = co_await AppDatabase::instance().getSections();
        if (shown) {
            // The old lists are emptied only once the new rows are there, so a failed query leaves
            // them as they were.
            m_sections.clear();
            m_nomsSections.clear();
            for (const SqlRow& row : rows) {
                NouvelleEcoleDbItem item{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("nom")), std::nullopt};
                m_nomsSections.insert(item.uuid, item.nom);
                m_sections << item;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown) {
        m_chargementSections = false;
        redraw();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- Sections and navigation ----

void NouvelleEcolePage::_toggleSection(const QString& sectionUuid, bool coche)
{
    // The selection holds each section once, in the order of ticking. Unticking does not touch the
    // section's rooms: they are dropped by _syncSallesState() on the way to step 2, so a section
    // ticked again before that still has them.
    if (coche) {
        if (!m_sectionsSelectionnees.contains(sectionUuid))
            m_sectionsSelectionnees << sectionUuid;
    } else {
        m_sectionsSelectionnees.removeAll(sectionUuid);
    }
    redraw();
}

bool NouvelleEcolePage::_peutSuivre() const
{
    // Only an empty choice of sections blocks the way. Step 0 stays open even with invalid fields,
    // because it is pressing on that makes _suivant() show their errors.
    return !(m_etape == 1 && m_sectionsSelectionnees.isEmpty());
}

QCoro::Task<void> NouvelleEcolePage::_suivant()
{
    if (m_etape == 0) {
        if (m_infos->validate()) {
            m_etape = 1;
            redraw();
        } else {
            m_infos->showFirstFieldInError();
        }
        co_return;
    }
    // The call comes through the event queue, so the step and the selection are tested again here
    // and not only when the button was built.
    if (m_etape != 1 || m_sectionsSelectionnees.isEmpty())
        co_return;
    StillShown shown(this);
    // The rooms are brought in line with the selection before the step changes, so that the new
    // view is built from current classes. If the query throws, the page stays on step 1.
    co_await _syncSallesState();
    if (!shown)
        co_return;
    m_etape = 2;
    redraw();
}

void NouvelleEcolePage::_precedent()
{
    if (m_etape == 0)
        return;
    --m_etape;
    redraw();
}

// ---- Rooms ----

QCoro::Task<void> NouvelleEcolePage::_syncSallesState()
{
    StillShown shown(this);
    const SqlRows rows = co_await AppDatabase::instance().getClassesBySections(m_sectionsSelectionnees);
    if (!shown)
        co_return;
    // A list of pairs keeps the sections in the order in which the rows first name them, which a
    // map would lose. Rows of sections A, B, A give A with two classes, then B with one.
    QList<std::pair<QString, QList<NouvelleEcoleDbItem>>> grouping;
    for (const SqlRow& row : rows) {
        NouvelleEcoleDbItem classe{row.textOr(QStringLiteral("uuid")), row.textOr(QStringLiteral("nom")),
                                   row.textOr(QStringLiteral("section_uuid"))};
        auto group = std::find_if(grouping.begin(), grouping.end(),
                                  [&](const auto& entry) { return entry.first == *classe.sectionUuid; });
        if (group == grouping.end())
            grouping.append({*classe.sectionUuid, {classe}});
        else
            group->second << classe;
    }
    for (const auto& [sectionUuid, classes] : grouping) {
        for (const NouvelleEcoleDbItem& classe : classes) {
            const QString key = classKey(sectionUuid, classe.uuid);
            // Existing entries are left alone, so going back and forth between the steps does not
            // erase rooms already added.
            if (!m_sallesParClasse.contains(key))
                m_sallesParClasse.insert(key, {});
            if (!m_sallesCtrls.contains(key)) {
                // The input starts in the holder and is moved into the view when the rooms are
                // drawn. The handler captures the key by value, since the loop's own variable is
                // gone by the time Enter is pressed.
                auto* input = new QLineEdit(m_holder);
                input->setObjectName(QStringLiteral("salleInput"));
                input->setPlaceholderText(QStringLiteral("Nom de la salle…"));
                connect(input, &QLineEdit::returnPressed, this, [this, key] { _ajouterSalle(key); });
                m_sallesCtrls.insert(key, input);
            }
        }
    }
    // The loop removes entries from the map, so it walks a copy of the keys. Rooms and inputs
    // whose section is no longer ticked go here; taking the input out of the map also keeps
    // releaseRoomInputs() from handling it again.
    const QStringList keys = m_sallesParClasse.keys();
    for (const QString& key : keys) {
        if (m_sectionsSelectionnees.contains(NouvelleEcoleSallesStep::sectionOf(key)))
            continue;
        m_sallesParClasse.remove(key);
        if (QLineEdit* input = m_sallesCtrls.take(key))
            input->deleteLater();
    }
    m_classesParSection = grouping;
    redraw();
}

void NouvelleEcolePage::_ajouterSalle(const QString& key)
{
    QLineEdit* input = m_sallesCtrls.value(key);
    // The key may have lost its input by the time a queued request arrives.
    if (!input)
        return;
    const QString salle = input->text().trimmed();
    if (salle.isEmpty())
        return;
    // Rooms keep the order of entry; their position in this list is what _supprimerSalle() works
    // with.
    m_sallesParClasse[key] << salle;
    input->clear();
    redraw();
    // Ready for the next room, also when "+" was clicked.
    input->setFocus(Qt::OtherFocusReason);
}

void NouvelleEcolePage::_supprimerSalle(const QString& key, int position)
{
    auto rooms = m_sallesParClasse.find(key);
    // The request was queued with the position as drawn. An earlier removal may have shortened the
    // list since, so both key and position are checked before use.
    if (rooms == m_sallesParClasse.end() || position < 0 || position >= rooms->size())
        return;
    rooms->removeAt(position);
    redraw();
}

// ---- Submit ----

QCoro::Task<void> NouvelleEcolePage::_soumettre()
{
    // Raised before the redraw, so the new action bar is built with the saving state, and the
    // scaffold's save action refuses a second start.
    m_enregistrement = true;
    redraw();
    StillShown shown(this);
    // The record is filled completely before the wait, so typing during the save does not alter
    // what is stored.
    AppDatabase::NouvelleEcole ecole;
    ecole.nom = nomField()->text().trimmed();
    ecole.sigle = sigleField()->text().trimmed();
    ecole.adresse = adresseField()->text().trimmed();
    ecole.devise = deviseField()->text().trimmed();
    ecole.telephone = telephoneField()->text().trimmed();
    ecole.dateCreation = dateCreation();
    ecole.photo = photo();
    ecole.provinceId = provinceId();
    ecole.territoireId = territoireId();
    ecole.secteurId = secteurId();
    ecole.sectionUuids = m_sectionsSelectionnees;
    // A class without rooms is passed as well, with an empty list, because _syncSallesState()
    // gives every class an entry.
    for (auto it = m_sallesParClasse.cbegin(); it != m_sallesParClasse.cend(); ++it)
        ecole.salles.append({it.key(), it.value()});
    std::exception_ptr failure;
    try {
        co_await AppDatabase::instance().insertEcoleAvecSectionsEtSalles(ecole);
    } catch (...) {
        failure = std::current_exception();
    }
    // The saving state ends on success and on failure alike, so that after an error the user can
    // try again with everything still in place.
    if (shown) {
        m_enregistrement = false;
        redraw();
    }
    // Thrown before the message and the return, which therefore happen only after a successful
    // insert.
    if (failure)
        std::rethrow_exception(failure);
    if (!shown)
        co_return;
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar({QStringLiteral("École \"%1\" ajoutée.").arg(ecole.nom), std::nullopt, std::nullopt,
                                 3000, false});
    // Another page may have been opened on top during the save; popping then would close that page
    // instead of this one.
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->top() == this)
        navigator->pop();
}

// ---- Views ----

QWidget* NouvelleEcolePage::buildSectionsView()
{
    // The loading state is tested first, since the list is also empty before the first rows arrive
    // and would read as having no section.
    if (m_chargementSections) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("sectionsLoading"));
        auto* centre = new QVBoxLayout(loading);
        centre->addWidget(new ProgressRing(36, 4, Theme::colors().primary, loading), 0, Qt::AlignCenter);
        return loading;
    }
    if (m_sections.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Aucune section disponible."));
        empty->setObjectName(QStringLiteral("aucuneSection"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::css(Theme::colors().outline)));
        return empty;
    }
    // A redraw of the step starts each tile from the look it had, so that a change animates.
    const QStringList& dessinees = m_drawnEtape == 1 ? m_tilesDrawnTicked : m_sectionsSelectionnees;
    auto* step = new NouvelleEcoleSectionsStep(m_sections, m_sectionsSelectionnees, dessinees);
    connect(step, &NouvelleEcoleSectionsStep::sectionToggled, this, [this](const QString& uuid, bool checked) {
        // Called directly, _toggleSection() would delete the tile while its own signal is still
        // being delivered.
        QMetaObject::invokeMethod(this, [this, uuid, checked] { _toggleSection(uuid, checked); }, Qt::QueuedConnection);
    });
    // This must follow the construction of the step: on a redraw of step 1, dessinees refers to
    // this very list, and assigning earlier would erase the former look that the animation starts
    // from.
    m_tilesDrawnTicked = m_sectionsSelectionnees;
    return step;
}

QWidget* NouvelleEcolePage::buildSallesView()
{
    auto* step = new NouvelleEcoleSallesStep(m_classesParSection, m_nomsSections, m_sallesParClasse, m_sallesCtrls);
    connect(step, &NouvelleEcoleSallesStep::addRoomRequested, this, [this](const QString& key) {
        QMetaObject::invokeMethod(this, [this, key] { _ajouterSalle(key); }, Qt::QueuedConnection);
    });
    connect(step, &NouvelleEcoleSallesStep::removeRoomRequested, this, [this](const QString& key, int position) {
        QMetaObject::invokeMethod(this, [this, key, position] { _supprimerSalle(key, position); }, Qt::QueuedConnection);
    });
    return step;
}

// The persistent inputs leave the old views before these are destroyed, so that what was
// typed survives every redraw.
void NouvelleEcolePage::releaseRoomInputs()
{
    for (QLineEdit* input : std::as_const(m_sallesCtrls)) {
        input->hide();
        input->setParent(m_holder);
    }
    m_infos->setParent(m_holder);
}

NouvelleEcoleActionBar* NouvelleEcolePage::buildActionBar()
{
    NouvelleEcoleActionBar::Actions actions;
    // Actions are set only where they apply: step 0 has next, step 1 back and next, step 2 back
    // and save. Each one just posts the real call, since running it rebuilds the page and deletes
    // the bar that holds the button.
    actions.peutSuivre = _peutSuivre();
    actions.enregistrement = m_enregistrement;
    if (m_etape >= 1)
        actions.precedent = [this] { QMetaObject::invokeMethod(this, [this] { _precedent(); }, Qt::QueuedConnection); };
    if (m_etape <= 1)
        actions.suivant = [this] {
            QMetaObject::invokeMethod(this, [this] { UnawaitedTask::start(_suivant()); }, Qt::QueuedConnection);
        };
    if (m_etape == 2)
        actions.soumettre = [this] {
            QMetaObject::invokeMethod(this, [this] { UnawaitedTask::start(_soumettre()); }, Qt::QueuedConnection);
        };
    return new NouvelleEcoleActionBar(actions);
}

// Wide, the progress panel and the step's card hold the action bar; narrow, the step bar
// heads the view and the action bar sits at the bottom of the scaffold.
QWidget* NouvelleEcolePage::buildFrame()
{
    if (m_wideShown) {
        // The totals come from the last synchronisation plus the rooms added or removed since. Two
        // sections with 3 and 2 classes give 5; at step 1 the figures do not yet reflect a section
        // just ticked.
        int classes = 0;
        for (const auto& entry : std::as_const(m_classesParSection))
            classes += entry.second.size();
        int salles = 0;
        for (const QStringList& rooms : std::as_const(m_sallesParClasse))
            salles += rooms.size();
        auto* shell = new NouvelleEcoleWideShell({m_etape, nomField()->text().trimmed(), sigleField()->text().trimmed(),
                                                  int(m_sectionsSelectionnees.size()), classes, salles},
                                                 m_actionBar, m_stepView);
        m_scaffold->setBottomBar(nullptr);
        return shell;
    }
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new NouvelleEcoleStepBar(m_etape, frame));
    column->addWidget(m_stepView, 1);
    m_scaffold->setBottomBar(m_actionBar);
    return frame;
}

void NouvelleEcolePage::showNamesInPanel()
{
    // The narrow frame holds no progress panel, and before the first redraw there is no frame at
    // all; in both cases there is nothing to update.
    if (auto* panel = m_frame ? m_frame->findChild<NouvelleEcoleProgressPanel*>() : nullptr)
        panel->showNames(nomField()->text().trimmed(), sigleField()->text().trimmed());
}

void NouvelleEcolePage::redraw()
{
    // The focused widget may be deleted along with the old frame; the QPointer then becomes null
    // instead of dangling.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // A ticked tile is drawn anew: the keyboard stays on its section.
    const QString focusedSection = focused ? focused->property("sectionUuid").toString() : QString();
    // Only a change of step fades, and the effect has to be set up while the old view is still in
    // place, before its widgets are moved out.
    std::optional<CrossFade> fade;
    if (m_stepView && m_drawnEtape != m_etape)
        fade.emplace(m_stepView, this);
    m_infos->refresh();
    // Must come before the old frame is deleted, because a widget still inside would be deleted
    // with it.
    releaseRoomInputs();
    QWidget* oldFrame = m_frame;

    m_actionBar = buildActionBar();
    m_stepView = m_etape == 0 ? m_infos : m_etape == 1 ? buildSectionsView() : buildSallesView();
    // Updated only after the view is built: buildSectionsView() reads the former value to know
    // whether the tiles were already on screen.
    m_drawnEtape = m_etape;
    // buildFrame() chooses its layout from this flag, and resizeEvent() compares against it later.
    m_wideShown = isWide();
    // The frame drops its old bar later; it must not linger on screen meanwhile.
    if (QWidget* oldBar = m_scaffold->bottomBar())
        oldBar->hide();
    m_frame = buildFrame();
    m_bodyLayout->addWidget(m_frame);
    // Changing a widget's parent hides it, so the information step, which is reused and not
    // rebuilt, needs an explicit show.
    m_stepView->show();
    m_frame->show();
    // Every action that comes from inside the old frame is queued, so it can go at once.
    delete oldFrame;
    if (fade)
        fade->into(m_stepView);
    // A widget that survived, such as a room input, loses the keyboard when it is moved and gets
    // it back here, provided that it is visible again inside this page.
    if (focused && focused->isVisible() && isAncestorOf(focused)) {
        focused->setFocus();
        return;
    }
    if (focusedSection.isEmpty())
        return;
    // The old tile is gone, so the focus goes to the new one with the same section; at another
    // step none matches and the focus is left alone.
    for (auto* tile : m_stepView->findChildren<NouvelleEcoleSectionTile*>()) {
        if (tile->property("sectionUuid").toString() == focusedSection)
            tile->setFocus(Qt::OtherFocusReason);
    }
}
