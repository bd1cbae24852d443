/*
 * Shows a pupil's fees with the payments and reductions on each, and runs the dialogs that add to
 * them or change them. _charger reads the store into the members, redraw replaces the whole
 * content widget with one built from those members, and the lignesLues signal then passes the new
 * rows to open reduction dialogs. The actions of a card start coroutines that wait for a dialog;
 * once a payment or a reduction is written, they load everything again instead of patching the
 * display. The section may be destroyed during such a wait, hence the StillShown checks before its
 * members are used again.
 */
#include "pages/student/tab_frais_eleve.h"

#include "pages/student/frais_eleve_card.h"
#include "pages/student/paiement_dialog.h"
#include "pages/student/raison_dialog.h"
#include "pages/student/record_format.h"
#include "pages/student/record_message.h"
#include "pages/student/reduction_dialog.h"
#include "pages/student/reductions_dialog.h"
#include "pages/student/resume_devise_row.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/progress_ring.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// How far down, in pixels, the pointer must be dragged from a press at the top of the list to
// reload it: a press at y = 30 reloads at y = 110.
constexpr int kPullDistance = 80;

// A dialog opened from another one stacks above it.
QWidget* dialogParent(QWidget* section)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : section;
}

// One opener shared by all sections, empty until setOuvreurApercu fills it. Being local to the
// function, it is built at first use and does not depend on the order in which static objects are
// initialised.
TabFraisEleve::OuvreurApercu& ouvreurApercu()
{
    static TabFraisEleve::OuvreurApercu ouvreur;
    return ouvreur;
}

// The object name is the one messageText() searches for, so a message built in another way would
// not be found there.
PlainLabel* centredText(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(QStringLiteral("fraisMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

const QString TabFraisEleve::kPaiementsAilleursText =
    QStringLiteral("Les paiements sont tenus par la caisse et l'administration de l'école.");

// The first redraw gives the tab a content before any row is read. _charger then runs up to its
// first wait on the store, and the rest of the load can come after the constructor has returned.
TabFraisEleve::TabFraisEleve(EleveItem eleve, bool paiementsConnus, QWidget* parent)
    : QWidget(parent), m_eleve(std::move(eleve)), m_paiementsConnus(paiementsConnus)
{
    setObjectName(QStringLiteral("tabFraisEleve"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    redraw();
    UnawaitedTask::start(_charger());
}

// Applies to every section from the next receipt on. Passing an empty function brings back
// RecuPaiementPdf::ouvrirApercu.
void TabFraisEleve::setOuvreurApercu(OuvreurApercu ouvreur)
{
    ouvreurApercu() = std::move(ouvreur);
}

// The three keys that _charger dereferences. Class and section are not among them: they go to the
// fee query as they are, set or not.
bool TabFraisEleve::hasKeys() const
{
    return m_eleve.uuid && m_eleve.ecoleUuid && m_eleve.anneeUuid;
}

// Reads everything into locals and touches the members only at the end, so a failed or overtaken
// load leaves the rows already shown as they were.
QCoro::Task<void> TabFraisEleve::_charger()
{
    StillShown alive(this);
    if (!hasKeys()) {
        m_chargement = false;
        redraw();
        co_return;
    }
    // Copies held by the coroutine: the later queries still need these values when the section has
    // been destroyed during an earlier one.
    const EleveItem eleve = m_eleve;
    const bool paiementsConnus = m_paiementsConnus;
    // Loads can overlap, and only the latest may store its rows. If load 1 is still waiting when
    // load 2 raises m_ticket to 2, load 1 finds 1 against 2 on waking and ends without a trace,
    // even when it failed.
    const quint64 ticket = ++m_ticket;
    AppDatabase& store = AppDatabase::instance();
    SqlRows frais;
    SqlRows paiements;
    SqlRows raisons;
    SqlRows reductions;
    try {
        frais = co_await store.getFraisByFiltres({eleve.anneeUuid, eleve.classeUuid, *eleve.ecoleUuid, eleve.sectionUuid});
        // Without the school's payments, what this installation holds of them is no total.
        if (paiementsConnus) {
            paiements = co_await store.getPaiementsByEleveEtAnnee({*eleve.anneeUuid, *eleve.uuid});
            raisons = co_await store.getRaisonsReductionByEcole(*eleve.ecoleUuid);
            reductions = co_await store.getReductionsByEleveEtAnnee({*eleve.anneeUuid, *eleve.uuid});
        }
    } catch (...) {
        // The section shows what it had rather than a progress indicator that never ends.
        if (alive && ticket == m_ticket) {
            m_chargement = false;
            redraw();
            RecordMessage::showFailure(QStringLiteral("Impossible de charger les frais : "));
        }
        co_return;
    }
    if (!alive || ticket != m_ticket)
        co_return;
    m_frais = frais;
    // When the payments are not known, both row sets are still empty here, so groupings from an
    // earlier load are not kept.
    m_paiementsParFrais = FraisCalcul::grouper(paiements);
    m_reductionsParFrais = FraisCalcul::grouper(reductions);
    m_raisons = raisons;
    m_chargement = false;
    redraw();
    // Sent last because the receivers read m_raisons and m_reductionsParFrais through the section.
    // A load that failed, was overtaken or had no keys does not send it.
    Q_EMIT lignesLues();
}

// Only switches the display. The progress ring stays until a load clears m_chargement, so a call
// must be followed by _charger.
void TabFraisEleve::setLoading()
{
    m_chargement = true;
    redraw();
}

QCoro::Task<void> TabFraisEleve::_rafraichir()
{
    setLoading();
    co_await _charger();
}

// Must be called after each change of m_chargement or of the rows, as nothing in the content
// follows the members by itself.
void TabFraisEleve::redraw()
{
    if (m_content) {
        m_column->removeWidget(m_content);
        // The deletion is deferred because redraw can run inside an event of the old content: a
        // pull on the list reaches it from eventFilter, with the viewport still handling the mouse
        // move. Hiding it keeps the old content from showing until then.
        m_content->deleteLater();
        m_content->hide();
    }
    // The scroll area goes with the old content. buildContent sets it again only when there is a
    // list, and eventFilter relies on null meaning none.
    m_scroll = nullptr;
    m_content = buildContent();
    m_column->addWidget(m_content);
}

// The order of the cases matters: the ring comes before the check of the keys, and the band and
// the notice about payments are added before the empty case, so that the notice also shows when
// the class has no fee.
QWidget* TabFraisEleve::buildContent()
{
    const ColorScheme& colors = Theme::colors();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_chargement) {
        auto* ring = new ProgressRing(36, 3, colors.primary, content);
        ring->setObjectName(QStringLiteral("fraisProgress"));
        column->addWidget(ring, 1, Qt::AlignCenter);
        return content;
    }
    if (!hasKeys()) {
        column->addWidget(centredText(QStringLiteral("Informations insuffisantes pour charger les frais."),
                                      colors.onSurface, content),
                          1);
        return content;
    }
    auto* band = new QWidget(content);
    band->setObjectName(QStringLiteral("resumeBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#resumeBand { background: %1; }").arg(Theme::css(colors.primaryContainer)));
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(16, 8, 16, 8);
    bandColumn->setSpacing(4);
    for (const auto& [devise, totaux] : FraisCalcul::totauxParDevise(m_frais, m_paiementsParFrais, m_reductionsParFrais))
        bandColumn->addWidget(new ResumeDeviseRow(devise, totaux, m_paiementsConnus, band));
    band->setVisible(!m_frais.isEmpty());
    column->addWidget(band);
    if (!m_paiementsConnus) {
        auto* ailleurs = new PlainLabel(kPaiementsAilleursText, content);
        ailleurs->setObjectName(QStringLiteral("paiementsAilleurs"));
        ailleurs->setWordWrap(true);
        ailleurs->setContentsMargins(16, 8, 16, 0);
        QPalette palette = ailleurs->palette();
        palette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
        ailleurs->setPalette(palette);
        column->addWidget(ailleurs);
    }

    if (m_frais.isEmpty()) {
        column->addWidget(centredText(QStringLiteral("Aucun frais défini pour cette classe."), colors.outline, content), 1);
        return content;
    }
    m_scroll = new QScrollArea(content);
    m_scroll->setObjectName(QStringLiteral("fraisList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Each build makes a new scroll area, so the filter that detects the pull has to be installed
    // again each time.
    m_scroll->viewport()->installEventFilter(this);
    auto* list = new QWidget;
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(16, 12, 16, 24);
    cards->setSpacing(10);
    // Worked out once from all the fees, then handed to deviseCarte for each card.
    const QString defaut = FraisCalcul::deviseParDefaut(m_frais);
    for (const SqlRow& frais : m_frais) {
        const QString uuid = frais.textOr(QStringLiteral("uuid"));
        const QString devise = FraisCalcul::deviseCarte(frais, defaut);
        const std::optional<qint64> reste =
            FraisCalcul::etat(frais, m_paiementsParFrais, m_reductionsParFrais).reste;
        FraisEleveCard::Actions actions;
        // The actions hold copies of the row: a reload replaces m_frais, and a reference into it
        // would dangle while a dialog is still open.
        actions.reductions = [this, frais, devise] { UnawaitedTask::start(_ouvrirReductions(frais, devise)); };
        actions.ajouterPaiement = [this, frais, reste, devise] {
            UnawaitedTask::start(_ajouterPaiement(frais, reste, devise));
        };
        actions.recu = [this, frais, devise](const SqlRow& paiement) {
            UnawaitedTask::start(_ouvrirApercuRecu(frais, paiement, devise));
        };
        // value() gives an empty list for a fee that has no payment or no reduction.
        auto* card = new FraisEleveCard(frais, devise, m_paiementsParFrais.value(uuid), m_reductionsParFrais.value(uuid),
                                        actions, m_paiementsConnus, list);
        cards->addWidget(card);
    }
    cards->addStretch(1);
    // The list already has its layout at this point, as QScrollArea requires, and the scroll area
    // takes ownership of it.
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
    return content;
}

// Follows a downward drag on the list. m_pullStart holds the y of the press, or -1 when no pull
// can begin or go on; events other than the one that completes a pull go on to their normal
// handling.
bool TabFraisEleve::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scroll && watched == m_scroll->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A press with the list scrolled down gives -1, so that dragging there does not
            // reload.
            m_pullStart = m_scroll->verticalScrollBar()->value() == 0 ? mouse->position().toPoint().y() : -1;
        } else if (event->type() == QEvent::MouseMove && m_pullStart >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->position().toPoint().y() - m_pullStart >= kPullDistance) {
                // Cleared before the reload starts, otherwise each further move of the same drag
                // would start another one.
                m_pullStart = -1;
                UnawaitedTask::start(_rafraichir());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pullStart = -1;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The arguments are taken by value because the coroutine goes on after the card that supplied them
// may have been replaced. An unknown remainder opens the dialog; one of 0 cents or less, as after
// an overpayment, gives the message only.
QCoro::Task<void> TabFraisEleve::_ajouterPaiement(SqlRow frais, std::optional<qint64> resteCents, QString devise)
{
    if (resteCents && *resteCents <= 0) {
        RecordMessage::show(QStringLiteral("Ce frais est déjà totalement payé."));
        co_return;
    }
    StillShown alive(this);
    const EleveItem eleve = m_eleve;
    const QString fraisUuid = frais.textOr(QStringLiteral("uuid"));
    // Written while the dialog is open: after a failure it stays, with the amount typed.
    const auto enregistrer = [eleve, fraisUuid](PaiementDialog::Saisie saisie) -> QCoro::Task<bool> {
        if (!eleve.uuid || !eleve.anneeUuid)
            co_return true;
        try {
            co_await AppDatabase::instance().insertPaiement(
                {*eleve.anneeUuid, saisie.date, *eleve.uuid, fraisUuid, saisie.montant, saisie.observation});
        } catch (...) {
            RecordMessage::showFailure(QStringLiteral("Échec de l'enregistrement du paiement : "));
            co_return false;
        }
        co_return true;
    };
    const std::optional<PaiementDialog::Saisie> saisie =
        co_await PaiementDialog::demander(this, frais.textOr(QStringLiteral("nom")), resteCents, devise, enregistrer);
    // Without an entry nothing was written and there is nothing to reload.
    if (!saisie || !alive)
        co_return;
    co_await _rafraichir();
}

// Keeps the list of reductions open while entries and deletions run as coroutines of their own,
// each ending in a load that refills it.
QCoro::Task<void> TabFraisEleve::_ouvrirReductions(SqlRow frais, QString devise)
{
    const QString uuid = frais.textOr(QStringLiteral("uuid"));
    QPointer<ReductionsDialog> dialog;
    ReductionsDialog::Actions actions;
    actions.ajouter = [this, frais, devise] { UnawaitedTask::start(_saisirReduction(frais, devise)); };
    actions.modifier = [this, frais, devise](const SqlRow& reduction) {
        UnawaitedTask::start(_saisirReduction(frais, devise, reduction));
    };
    // The dialog is captured by reference because it is created only after the actions are built;
    // a copy taken here would stay null. The variable lives in this coroutine, which waits until
    // the dialog has finished.
    actions.supprimer = [this, &dialog](const SqlRow& reduction) {
        UnawaitedTask::start(_supprimerDepuisListe(dialog, reduction));
    };
    dialog = new ReductionsDialog(frais.textOr(QStringLiteral("nom")), devise, m_reductionsParFrais.value(uuid), actions,
                                  this);
    // Every load, after a change here or a cycle that stored rows, gives the list its rows again.
    connect(this, &TabFraisEleve::lignesLues, dialog,
            [this, liste = dialog.data(), uuid] { liste->setReductions(m_reductionsParFrais.value(uuid)); });
    // open() returns at once, and the wait below suspends only this coroutine, so loads and other
    // events go on while the list is shown.
    dialog->open();
    if (co_await dialogFinished(dialog.data()))
        dialog->deleteLater();
}

// The dialog comes as a QPointer, which turns null if it is destroyed first; the question is then
// asked over the section instead.
QCoro::Task<void> TabFraisEleve::_supprimerDepuisListe(QPointer<ReductionsDialog> dialog, SqlRow reduction)
{
    StillShown alive(this);
    const bool confirme = co_await ConfirmDialog::ask(
        dialog ? static_cast<QWidget*>(dialog.data()) : this,
        {QStringLiteral("Supprimer"), QStringLiteral("Supprimer cette réduction ?"), QStringLiteral("Supprimer")});
    if (!confirme || !alive)
        co_return;
    try {
        co_await AppDatabase::instance().deleteReduction(reduction.textOr(QStringLiteral("uuid")));
    } catch (...) {
        if (alive)
            RecordMessage::showFailure(QStringLiteral("Échec de la suppression : "));
        co_return;
    }
    // The open list needs no separate update: the reload ends in lignesLues, which gives it the
    // remaining rows.
    if (alive)
        co_await _rafraichir();
}

// Searches the rows of the last load, whatever fee they belong to. An empty result means that load
// did not contain the reduction.
std::optional<SqlRow> TabFraisEleve::reductionLue(const QString& uuid) const
{
    for (const SqlRows& reductions : m_reductionsParFrais)
        for (const SqlRow& reduction : reductions)
            if (reduction.text(QStringLiteral("uuid")) == uuid)
                return reduction;
    return std::nullopt;
}

// Enters a new reduction when none is passed, otherwise changes the given one. The result tells
// whether something was written, not whether the section was reloaded.
QCoro::Task<bool> TabFraisEleve::_saisirReduction(SqlRow frais, QString devise, std::optional<SqlRow> reduction)
{
    const EleveItem eleve = m_eleve;
    if (!eleve.uuid || !eleve.anneeUuid)
        co_return false;
    StillShown alive(this);
    const QString fraisUuid = frais.textOr(QStringLiteral("uuid"));
    ReductionDialog::Config config;
    config.nomFrais = frais.textOr(QStringLiteral("nom"));
    config.devise = devise;
    config.raisons = m_raisons;
    config.nouvelle = !reduction;
    if (reduction) {
        config.raisonChoisie = reduction->text(QStringLiteral("raison_reduction_uuid"));
        // An amount missing from the row is put into the field as 0.
        config.montant = RecordFormat::montantSaisie(reduction->real(QStringLiteral("montant")).value_or(0));
    }
    config.ajouterRaison = [this]() { return _ajouterRaisonReduction(); };
    config.raisonsActuelles = [this] { return m_raisons; };
    const std::optional<QString> reductionUuid =
        reduction ? std::optional<QString>(reduction->textOr(QStringLiteral("uuid"))) : std::nullopt;
    // The save function works with copies and this guarded pointer, not with this, because a write
    // can still be under way when the section is gone.
    const QPointer<TabFraisEleve> section(this);
    config.enregistrer = [eleve, fraisUuid, reductionUuid, section](std::optional<QString> raison,
                                                                    std::optional<double> montant) -> QCoro::Task<bool> {
        AppDatabase& store = AppDatabase::instance();
        if (!reductionUuid) {
            co_await store.insertReduction({*eleve.anneeUuid, *eleve.uuid, fraisUuid, montant.value_or(0), raison.value_or(QString())});
            co_return true;
        }
        const bool encoreLa = co_await store.updateReduction({montant, raison, *reductionUuid});
        // Gone before this section knew: its cards and the list read the store again.
        if (!encoreLa && section)
            UnawaitedTask::start(section->_charger());
        co_return encoreLa;
    };
    QPointer<ReductionDialog> dialog = new ReductionDialog(std::move(config), dialogParent(this));
    // While it is open, every load of the section reaches it: the reasons and, for a change,
    // the reduction as the store now holds it.
    connect(this, &TabFraisEleve::lignesLues, dialog, [this, saisie = dialog.data(), reductionUuid] {
        saisie->suivreRaisons(m_raisons);
        if (reductionUuid)
            saisie->suivreReduction(reductionLue(*reductionUuid));
    });
    const bool ecrite = co_await ReductionDialog::demander(dialog.data());
    if (!ecrite)
        co_return false;
    // The reduction is in the store even though the section has gone, so the answer stays true and
    // only the reload is skipped.
    if (!alive)
        co_return true;
    co_await _rafraichir();
    co_return true;
}

// Gives the key of the reason just added. It is empty when the dialog gave none, when the section
// has gone, and also when the reason was stored but the list could not be read again.
QCoro::Task<std::optional<QString>> TabFraisEleve::_ajouterRaisonReduction()
{
    if (!m_eleve.ecoleUuid)
        co_return std::nullopt;
    StillShown alive(this);
    const QString ecole = *m_eleve.ecoleUuid;
    const std::optional<QString> uuid = co_await RaisonDialog::demander(
        dialogParent(this), [ecole](QString nom) { return AppDatabase::instance().insertRaisonReduction(ecole, nom); });
    if (!uuid || !alive)
        co_return std::nullopt;
    SqlRows raisons;
    try {
        raisons = co_await AppDatabase::instance().getRaisonsReductionByEcole(ecole);
    } catch (...) {
        if (alive)
            RecordMessage::showFailure(QStringLiteral("Impossible de relire les raisons : "));
        co_return std::nullopt;
    }
    if (!alive)
        co_return std::nullopt;
    // Set before the key is returned, so that raisonsActuelles already gives the list read after
    // the insertion when the reduction dialog receives the key. The cards are not redrawn for
    // this.
    m_raisons = raisons;
    co_return uuid;
}

// Reads the school and the school years first, then gathers the receipt's data. Without a school
// key the school stays empty and the receipt is still opened.
QCoro::Task<void> TabFraisEleve::_ouvrirApercuRecu(SqlRow frais, SqlRow paiement, QString devise)
{
    StillShown alive(this);
    const EleveItem eleve = m_eleve;
    std::optional<SqlRow> ecole;
    SqlRows annees;
    try {
        if (eleve.ecoleUuid)
            ecole = co_await AppDatabase::instance().getEcoleByUuid(*eleve.ecoleUuid);
        annees = co_await AppDatabase::instance().getAnneesScolaires();
    } catch (...) {
        if (alive)
            RecordMessage::showFailure(QStringLiteral("Impossible d'ouvrir le reçu : "));
        co_return;
    }
    if (!alive)
        co_return;
    const QString anneeLabel = RecuPaiementPdf::libelleAnnee(annees, eleve.anneeUuid);
    const QString uuid = frais.textOr(QStringLiteral("uuid"));
    // The two lists are looked up after the waits, so they come from the latest load, while the
    // fee and the payment are the rows the card held when it was clicked.
    co_await _afficherApercuRecu({anneeLabel, ecole, eleve, frais, paiement, devise, m_reductionsParFrais.value(uuid),
                                  m_paiementsParFrais.value(uuid)});
}

QCoro::Task<void> TabFraisEleve::_afficherApercuRecu(RecuPaiementPdf::Entree recu)
{
    // A copy, not the shared reference: if the opener is a coroutine lambda, its captures live in
    // the function object, which setOuvreurApercu could replace during the wait.
    const OuvreurApercu ouvreur = ouvreurApercu();
    if (ouvreur)
        co_await ouvreur(this, std::move(recu));
    else
        co_await RecuPaiementPdf::ouvrirApercu(this, std::move(recu));
}

// Searches the current content only, so cards of a replaced content awaiting deletion are not
// returned. The list is empty while the ring or a message is shown.
QList<FraisEleveCard*> TabFraisEleve::cards() const
{
    return m_content ? m_content->findChildren<FraisEleveCard*>() : QList<FraisEleveCard*>();
}

QList<ResumeDeviseRow*> TabFraisEleve::resume() const
{
    return m_content ? m_content->findChildren<ResumeDeviseRow*>() : QList<ResumeDeviseRow*>();
}

// Empty when the payments are known, and also while loading or without keys, since the notice is
// not built in those cases.
QString TabFraisEleve::paiementsAilleursText() const
{
    auto* label = m_content ? m_content->findChild<PlainLabel*>(QStringLiteral("paiementsAilleurs")) : nullptr;
    return label ? label->text() : QString();
}

// Empty while loading and when the list of fees is shown.
QString TabFraisEleve::messageText() const
{
    auto* label = m_content ? m_content->findChild<PlainLabel*>(QStringLiteral("fraisMessage")) : nullptr;
    return label ? label->text() : QString();
}
