/*
 * Runs the wizard for joining a school: school, role, pupils for a parent, then a summary that
 * submits. The page owns the choices and the search texts; each step view is built from them and
 * reports changes through callbacks, so a view can be thrown away at each move. goTo changes the
 * step, rebuilds the view and refreshes the stepper and the bottom bar. _soumettre stores the
 * assignments locally, sends the new ones to the server and then records the sync stamps it
 * answers with.
 */
#include "pages/join_school/rejoindr_ecole_page.h"

#include "pages/join_school/bottom_bar.h"
#include "pages/join_school/pupil_step.h"
#include "pages/join_school/role_step.h"
#include "pages/join_school/school_step.h"
#include "pages/join_school/stepper.h"
#include "pages/join_school/summary_step.h"
#include "platform/core/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/cross_fade.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold_messenger.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/unawaited_task.h"
#include "received/received_number.h"
#include "services/api_client.h"
#include "store/app_database.h"
#include "widgets/responsive_scaffold.h"

#include <QVBoxLayout>

namespace {

// The order is the order of the steps, and moving by one relies on it. The numbers stay the same
// for each role: without the pupil step, the summary is still 3.
constexpr int kEtapeEcole = 0;
constexpr int kEtapeRole = 1;
constexpr int kEtapeEleve = 2;
constexpr int kEtapeRecap = 3;

// A missing value is written as an explicit null, so the member is still present in the object.
Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// The assignment as the server takes it, its members in the server's order.
Json affectationObject(const InsertAffectationResult& result, const std::optional<QString>& utilisateurUuid,
                       const EcoleAvecRole& ecole, const QString& role, const std::optional<QString>& code)
{
    Json object = Json::object();
    object["uuid"] = result.uuid.toStdString();
    object["id"] = result.id;
    object["sync"] = 0;
    object["utilisateur_uuid"] = textOrNull(utilisateurUuid);
    object["ecole_uuid"] = ecole.uuid.toStdString();
    object["droit_uuid"] = result.droitUuid.toStdString();
    object["role"] = role.toStdString();
    object["code"] = textOrNull(code);
    object["date_affectation"] = nullptr;
    object["date_revocation"] = nullptr;
    return object;
}

// One stored assignment and the sync value the server gave it, as updateAffectationSync takes
// them.
struct Stamp {
    QString uuid;
    qint64 sync = 0;
};

// The stamps of a 2xx answer: each object of its "data" list with a text "uuid" and an
// integer "new_sync" (or "sync" when "new_sync" is absent or null).
QList<Stamp> stampsOf(const JsonResponse& response)
{
    QList<Stamp> stamps;
    // An answer of another shape gives an empty list instead of an error, and below a faulty
    // element is skipped without losing the others.
    if (!response.data || !response.data->is_object())
        return stamps;
    const auto data = response.data->find("data");
    if (data == response.data->end() || !data->is_array())
        return stamps;
    for (const Json& element : *data) {
        if (!element.is_object())
            continue;
        const auto uuid = element.find("uuid");
        if (uuid == element.end() || !uuid->is_string())
            continue;
        // The fallback covers an absent or null value only: new_sync null with sync 7 gives 7, but
        // a new_sync that is present and not an integer drops the element even if sync is good.
        auto stamp = element.find("new_sync");
        if (stamp == element.end() || stamp->is_null())
            stamp = element.find("sync");
        if (stamp == element.end())
            continue;
        const ReceivedNumber number = ReceivedNumber::of(*stamp);
        // The first test also protects the dereference of integer() below.
        if (!number.integer() || !number.storableAsKey())
            continue;
        stamps.append({QString::fromStdString(uuid->get<std::string>()), *number.integer()});
    }
    return stamps;
}

// Without a messenger for the window the message is dropped.
void showMessage(const SnackBarMessage& message)
{
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::windowMessenger())
        messenger->showSnackBar(message);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

RejoindrEcolePage::RejoindrEcolePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rejoindrEcolePage"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stepper = new JoinWizardStepper(body);
    column->addWidget(m_stepper);
    m_stepHolder = new QVBoxLayout;
    m_stepHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_stepHolder, 1);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_bottomBar = new JoinWizardBottomBar(this);
    // The step and the sending state are tested again here, so the signal has no effect where
    // going back is not offered.
    connect(m_bottomBar, &JoinWizardBottomBar::precedentClicked, this, [this] {
        if (_etape >= 1 && !_envoi)
            _precedent();
    });
    connect(m_bottomBar, &JoinWizardBottomBar::suivantClicked, this, [this] {
        if (_etape <= 2)
            _suivant();
    });
    connect(m_bottomBar, &JoinWizardBottomBar::soumettreClicked, this, [this] {
        if (_etape == kEtapeRecap)
            UnawaitedTask::start(_soumettre());
    });

    ResponsiveScaffold::Config config;
    config.appBar = new AppBar(QStringLiteral("Rejoindre une école"));
    config.body = body;
    config.bottomBar = m_bottomBar;
    config.maxContentWidth = 1100;
    // One action for the page's whole life: replacing it from inside its own shortcut would
    // delete the shortcut while it fires.
    config.onSave = [this] {
        // The save shortcut submits as the button does, but it can fire at any step, hence the
        // test for the summary.
        if (_etape == kEtapeRecap && !_envoi)
            UnawaitedTask::start(_soumettre());
    };
    m_scaffold = new ResponsiveScaffold(std::move(config), this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_scaffold);

    // Comes last: refreshChrome uses the stepper and the bottom bar, and the step view goes into
    // the holder created above.
    _buildEtapeActuelle();
    refreshChrome();
}

// An empty optional compares unequal, so this is false as long as no role is chosen.
bool RejoindrEcolePage::_roleEstParent() const
{
    return _roleSelectionne == RoleUtilisateur::parent;
}

int RejoindrEcolePage::_totalEtapes() const
{
    return _roleEstParent() ? 4 : 3;
}

// Decides whether the next button is enabled; the conditions match the early returns of _suivant
// and must change with them.
bool RejoindrEcolePage::_peutSuivre() const
{
    switch (_etape) {
    case kEtapeEcole: return _ecoleSelectionnee.has_value();
    case kEtapeRole: return _roleSelectionne.has_value();
    case kEtapeEleve: return !_elevesSelectionnes.isEmpty();
    default: return true;
    }
}

void RejoindrEcolePage::_suivant()
{
    if (_etape == kEtapeEcole && !_ecoleSelectionnee)
        return;
    if (_etape == kEtapeRole && !_roleSelectionne)
        return;
    // The pupil step has no way out until a child is chosen.
    if (_etape == kEtapeEleve && _elevesSelectionnes.isEmpty())
        return;
    if (_etape >= kEtapeRecap)
        return;
    // Only a parent passes through the pupil step: a parent goes 1, 2, 3, any other role goes from
    // 1 straight to 3. _precedent makes the same jump backwards.
    if (_etape == kEtapeRole && !_roleEstParent())
        goTo(kEtapeRecap);
    else
        goTo(_etape + 1);
}

void RejoindrEcolePage::_precedent()
{
    if (_etape <= kEtapeEcole)
        return;
    if (_etape == kEtapeRecap && !_roleEstParent())
        goTo(kEtapeRole);
    else
        goTo(_etape - 1);
}

void RejoindrEcolePage::goTo(int etape)
{
    // Set first, because both calls below read it.
    _etape = etape;
    _buildEtapeActuelle();
    refreshChrome();
}

void RejoindrEcolePage::selectEcole(const EcoleAvecRole& ecole)
{
    _ecoleSelectionnee = ecole;
    // The pupils were searched in the previous school, so choosing a school drops them, even when
    // it is the same one again.
    _elevesSelectionnes.clear();
    // The cast gives null when another step is shown; the choice is then kept in the page alone.
    // The role and pupil methods do the same.
    if (auto* view = qobject_cast<JoinWizardSchoolStep*>(m_stepView.data()))
        view->setChosen(_ecoleSelectionnee);
    refreshChrome();
}

void RejoindrEcolePage::selectRole(RoleUtilisateur role)
{
    _roleSelectionne = role;
    // Otherwise pupils chosen as a parent would still be handed to the summary under another role.
    if (role != RoleUtilisateur::parent)
        _elevesSelectionnes.clear();
    if (auto* view = qobject_cast<JoinWizardRoleStep*>(m_stepView.data()))
        view->setChosen(_roleSelectionne);
    refreshChrome();
}

void RejoindrEcolePage::toggleEleve(const EleveResume& eleve)
{
    // removeIf returns how many entries went: zero means the pupil was not chosen yet and is
    // added, otherwise the call has just dropped it.
    const qsizetype removed =
        _elevesSelectionnes.removeIf([&](const EleveResume& chosen) { return chosen.uuid == eleve.uuid; });
    if (removed == 0)
        _elevesSelectionnes.append(eleve);
    if (auto* view = qobject_cast<JoinWizardPupilStep*>(m_stepView.data()))
        view->setChosen(_elevesSelectionnes);
    refreshChrome();
}

void RejoindrEcolePage::_buildEtapeActuelle()
{
    // Created while the outgoing view is still visible, before it is hidden below; the new view is
    // handed over at the end.
    const CrossFade fade(m_stepView, this);
    if (m_stepView) {
        m_stepView->hide();
        // The old view is deleted once control is back in the event loop, not in the middle of
        // this call.
        m_stepView->deleteLater();
    }
    QWidget* view = nullptr;
    switch (_etape) {
    case kEtapeEcole:
        // The text is passed in and each edit is written back to the page, so a search text
        // survives leaving the step and returning to it.
        view = new JoinWizardSchoolStep(
            _rechercheEcole, [this](const QString& text) { _rechercheEcole = text; }, _ecoleSelectionnee,
            [this](const EcoleAvecRole& ecole) { selectEcole(ecole); });
        break;
    case kEtapeRole:
        view = new JoinWizardRoleStep(_roleSelectionne, [this](RoleUtilisateur role) { selectRole(role); });
        break;
    case kEtapeEleve:
        // Without a school the uuid is empty, and the pupil step then refuses to search.
        view = new JoinWizardPupilStep(
            _rechercheEleve, [this](const QString& text) { _rechercheEleve = text; },
            _ecoleSelectionnee ? _ecoleSelectionnee->uuid : QString(), _elevesSelectionnes,
            [this](const EleveResume& eleve) { toggleEleve(eleve); });
        break;
    default:
        // _suivant lets nobody this far without a school and a role; the fallbacks only avoid
        // reading an empty optional.
        view = new JoinWizardSummaryStep(_ecoleSelectionnee.value_or(EcoleAvecRole{}),
                                         _roleSelectionne.value_or(RoleUtilisateur::enseignant), _elevesSelectionnes);
        break;
    }
    m_stepView = view;
    m_stepHolder->addWidget(view);

    fade.into(view);
}

void RejoindrEcolePage::refreshChrome()
{
    // The summary takes the last place of the stepper: 3 of four places for a parent, 2 of three
    // for the other roles, counted from 0.
    const int position = _etape == kEtapeRecap ? _totalEtapes() - 1 : _etape;
    m_stepper->setPosition(position, _roleEstParent());
    // The values go by position into State: next enabled, sending, back, next, submit.
    m_bottomBar->setState({_peutSuivre(), _envoi, _etape >= 1 && !_envoi, _etape <= kEtapeEleve, _etape == kEtapeRecap});
}

void RejoindrEcolePage::setEnvoi(bool envoi)
{
    _envoi = envoi;
    refreshChrome();
}

// Pops only when this page is itself on the navigator; anywhere else the call does nothing.
void RejoindrEcolePage::close()
{
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->isPushed(this))
        navigator->pop();
}

QCoro::Task<void> RejoindrEcolePage::_soumettre()
{
    // Also ignores a second start while a submission is running, as the button and the shortcut
    // both lead here.
    if (_envoi || !_ecoleSelectionnee || !_roleSelectionne)
        co_return;
    // The page can go away during any co_await below, so its members and messages are touched only
    // after testing this.
    StillShown alive(this);
    setEnvoi(true);
    // Copied before the first co_await: the texts and loops below then no longer depend on the
    // page or on a changed selection.
    const EcoleAvecRole ecole = *_ecoleSelectionnee;
    const QString role = roleLabel(*_roleSelectionne);
    const bool pourParent = _roleEstParent();
    const qsizetype nombreEleves = _elevesSelectionnes.size();
    // One entry per assignment to store: three chosen pupils give three, each with its uuid, while
    // another role gives a single entry without a pupil.
    QList<std::optional<QString>> codes;
    if (pourParent) {
        for (const EleveResume& eleve : _elevesSelectionnes)
            codes.append(eleve.uuid);
    } else {
        codes.append(std::nullopt);
    }
    const QString enTete = quoted(ecole.nom) + QStringLiteral(" — rôle : ") + role;

    try {
        AppDatabase& store = AppDatabase::instance();
        const std::optional<QString> utilisateurUuid = co_await store.getUtilisateurUuid();
        Json affectations = Json::array();
        int dejaExistantes = 0;
        for (const std::optional<QString>& code : codes) {
            // Each assignment is stored locally first. One that was already present is only
            // counted, so the request carries nothing but new ones.
            const InsertAffectationResult result = co_await store.insertAffectation({.eleveUuid = code,
                                                                                .adresse = ecole.adresse,
                                                                                .devise = ecole.devise,
                                                                                .id = ecole.id,
                                                                                .nom = ecole.nom,
                                                                                .sigle = ecole.sigle,
                                                                                .sync = ecole.sync,
                                                                                .uuid = ecole.uuid,
                                                                                .role = role});
            if (result.dejaPresente)
                ++dejaExistantes;
            else
                affectations.push_back(affectationObject(result, utilisateurUuid, ecole, role, code));
        }

        // All of them were already stored, so there is nothing to send and the server is not
        // called.
        if (affectations.empty()) {
            if (alive) {
                showMessage({QStringLiteral("Affectation déjà existante pour ") + enTete + QStringLiteral("."),
                             MeaningColors::information(), std::nullopt, 4000, true});
                close();
            }
            co_return;
        }

        const JsonResponse response = co_await ApiClient::instance().post(QStringLiteral("/affectation"),
                                                                         Json{{"affectations", affectations}});
        if (!alive)
            co_return;
        if (!response.isHttpSuccess()) {
            QString text = QStringLiteral("Échec envoi affectation au serveur (HTTP ") + QString::number(response.statusCode)
                           + QStringLiteral(")");
            if (response.error && !response.error->isEmpty())
                text += QStringLiteral(" — ") + *response.error;
            showMessage({text + QStringLiteral("."), MeaningColors::failure(), std::nullopt, 6000, true});
        } else {
            // The stamps are written one at a time, with the page tested before each; those
            // already written stay if it goes away in between.
            for (const Stamp& stamp : stampsOf(response)) {
                if (!alive)
                    co_return;
                co_await store.updateAffectationSync(stamp.uuid, stamp.sync);
            }
            if (!alive)
                co_return;
            QString text = QStringLiteral("Demande envoyée pour ") + enTete;
            if (pourParent)
                text += QStringLiteral(" — élèves : ") + QString::number(nombreEleves);
            // Mentions the assignments left out of the request: 1 gives "(1 déjà existant)", 2
            // gives "(2 déjà existants)".
            if (dejaExistantes >= 1)
                text += QStringLiteral(" (") + QString::number(dejaExistantes) + QStringLiteral(" déjà existant")
                        + (dejaExistantes >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(")");
            showMessage({text + QStringLiteral("."), std::nullopt, std::nullopt, 4000, false});
            close();
        }
    } catch (const std::exception& error) {
        // Covers failures of the store as well as of the request, so one assignment may already be
        // stored when the next one throws.
        if (alive)
            showMessage({QStringLiteral("Erreur enregistrement : ") + errorText(error), MeaningColors::failure(),
                         std::nullopt, 4000, true});
    }
    // Gives the buttons back after a failure, so the user can try again; skipped when the page is
    // gone.
    if (alive)
        setEnvoi(false);
}
