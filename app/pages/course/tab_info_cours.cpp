/*
 * Shows a course's teacher, weekly hours, total hours and code on a card, and lets the first three
 * be edited. An edit runs as a coroutine: it awaits a dialog, puts the answer in the shown
 * members, then passes a write to _ecrire, which blocks further edits until the store is done.
 * Values arriving from the store go through suivre, which feeds both the card and a dialog that is
 * open. After each wait the tab may be gone, so a StillShown taken before the wait is tested
 * before members are used again.
 */
#include "pages/course/tab_info_cours.h"

#include "pages/course/cours_messages.h"
#include "pages/course/info_tile.h"
#include "pages/course/modifier_enseignant_dialog.h"
#include "pages/course/modifier_heures_dialog.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QFrame>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardMaxWidth = 720;

// Zero hours a week counts as not set and shows "-", whereas totalText shows "0 h" for a total of
// 0 and "-" only for none.
QString semaineText(int heures)
{
    return heures <= 0 ? QStringLiteral("-") : QString::number(heures) + QStringLiteral(" h/semaine");
}

QString totalText(const std::optional<int>& heures)
{
    return heures ? QString::number(*heures) + QStringLiteral(" h") : QStringLiteral("-");
}

QString enseignantText(const QString& nom)
{
    return nom.isEmpty() ? QStringLiteral("-") : nom;
}

} // namespace

// The shown values are read from m_cours, as the parameter has been moved from by then; m_cours
// must therefore be declared before them in the class.
TabInfoCours::TabInfoCours(CoursItem cours, std::function<void()> onCoursModifie, QWidget* parent)
    : QWidget(parent), m_cours(std::move(cours)), m_onCoursModifie(std::move(onCoursModifie)),
      m_enseignant(m_cours.nomProfesseur), m_heuresParSemaine(m_cours.nombreHeureSemaine),
      m_heuresTotal(m_cours.nombreHeureTotal)
{
    setObjectName(QStringLiteral("tabInfoCours"));
    const ColorScheme& c = Theme::colors();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 16);
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("infoCard"));
    card->setMaximumWidth(kCardMaxWidth);
    card->setStyleSheet(QStringLiteral("QFrame#infoCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(Theme::css(c.surfaceContainerLow), Theme::css(c.outlineVariant)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(MaterialIcon::pixmap(MaterialIcon::Kind::settings, c.primary, 22));
    heading->addWidget(icon);
    auto* title = new PlainLabel(QStringLiteral("Paramètres du cours"), card);
    title->setFont(Theme::titleMedium());
    heading->addWidget(title, 1);
    column->addLayout(heading);
    // Turns one of the edit coroutines into a plain callback for a tile. The tab is captured as a
    // raw pointer, which holds because the tiles are its descendants.
    const auto editer = [this](QCoro::Task<void> (TabInfoCours::*action)()) {
        return [this, action] {
            UnawaitedTask::start((this->*action)());
        };
    };
    m_enseignantTile = new InfoTile(MaterialIcon::pixmap(MaterialIcon::Kind::person, c.onSurfaceVariant, 22),
                                    QStringLiteral("Enseignant"), QString(), editer(&TabInfoCours::_modifierEnseignant), card);
    m_semaineTile = new InfoTile(MaterialIcon::pixmap(MaterialIcon::Kind::schedule, c.onSurfaceVariant, 22),
                                 QStringLiteral("Heures par semaine"), QString(), editer(&TabInfoCours::_modifierHeures), card);
    // No edit callback here: the total is changed in the same dialog as the weekly hours, opened
    // from the tile above.
    m_totalTile = new InfoTile(MaterialIcon::pixmap(MaterialIcon::Kind::timelapse, c.onSurfaceVariant, 22),
                               QStringLiteral("Heures total"), QString(), {}, card);
    // The code is set once here; refresh leaves this tile alone.
    m_codeTile = new InfoTile(MaterialIcon::pixmap(MaterialIcon::Kind::label, c.onSurfaceVariant, 22),
                              QStringLiteral("Code du cours"), m_cours.code(), {}, card);
    for (InfoTile* tile : {m_enseignantTile, m_semaineTile, m_totalTile, m_codeTile})
        column->addWidget(tile);
    centre->addWidget(card, 1, Qt::AlignTop);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Each field is a pair of functions, one reading the shown value as text and one setting it
    // from text. They are added without an index, while suivre and _ecrire name them by constant,
    // so the order here must agree with champEnseignant, champSemaine and champTotal.
    m_charge.add({[this] { return m_enseignant; }, [this](const QString& nom) { m_enseignant = nom; }});
    m_charge.add({[this] { return QString::number(m_heuresParSemaine); },
                  [this](const QString& heures) { m_heuresParSemaine = heures.toInt(); }});
    // The total goes through the dialog's own conversions, because a missing total needs a text
    // form too, which plain number formatting cannot give.
    m_charge.add({[this] { return ModifierHeuresDialog::texteTotal(m_heuresTotal); },
                  [this](const QString& heures) { m_heuresTotal = ModifierHeuresDialog::wholeNumber(heures); }});
    refresh();
}

// Only the three editable values are followed; m_cours keeps what the tab was built with,
// including the identifiers the writes use.
void TabInfoCours::suivre(const CoursItem& stocke)
{
    m_charge.follow(champEnseignant, stocke.nomProfesseur);
    m_charge.follow(champSemaine, QString::number(stocke.nombreHeureSemaine));
    m_charge.follow(champTotal, ModifierHeuresDialog::texteTotal(stocke.nombreHeureTotal));
    // An open dialog has its own fields and must hear of the new values as well.
    if (m_suivreDialogue)
        m_suivreDialogue(stocke);
    refresh();
}

// Builds the function a dialog uses to connect its form to suivre. Called with a form, it makes
// that form follow the store; called with null, it ends the link. The form is held as a raw
// pointer, so the null call must come before the form is destroyed.
CourseDialogFrame::Ouvert TabInfoCours::dialogueSuivi(std::function<void(LoadedForm&, const CoursItem&)> suivre)
{
    // The dialog may call back after the tab is gone; the QPointer is then null and the call does
    // nothing.
    const QPointer<TabInfoCours> tab(this);
    return [tab, suivre = std::move(suivre)](LoadedForm* champs) {
        if (!tab)
            return;
        tab->m_suivreDialogue = nullptr;
        if (champs)
            tab->m_suivreDialogue = [champs, suivre](const CoursItem& stocke) { suivre(*champs, stocke); };
    };
}

QList<InfoTile*> TabInfoCours::tiles() const
{
    return {m_enseignantTile, m_semaineTile, m_totalTile, m_codeTile};
}

// To be called after any change to the shown values or to m_enregistrement, as the tiles do not
// watch them.
void TabInfoCours::refresh()
{
    m_enseignantTile->setValue(enseignantText(m_enseignant));
    m_semaineTile->setValue(semaineText(m_heuresParSemaine));
    m_totalTile->setValue(totalText(m_heuresTotal));
    // One write at a time: a second press while the store works would race the first.
    for (InfoTile* tile : {m_enseignantTile, m_semaineTile})
        tile->editButton()->setEnabled(!m_enregistrement);
}

QCoro::Task<void> TabInfoCours::_modifierEnseignant()
{
    if (m_enregistrement)
        co_return;
    const StillShown shown(this);
    const std::optional<ModifierEnseignantDialog::Reponse> reponse =
        co_await ModifierEnseignantDialog::ask(this, m_enseignant, dialogueSuivi([](LoadedForm& champs, const CoursItem& stocke) {
            ModifierEnseignantDialog::suivre(champs, stocke.nomProfesseur);
        }));
    // The name left as it was is not written again: it keeps what the store holds by then. A
    // teacher's name cannot be removed here.
    if (!shown || !reponse || !reponse->nom || reponse->nom->isEmpty())
        co_return;
    // Set before the write, so the refresh at the start of _ecrire already shows the new name.
    m_enseignant = *reponse->nom;
    // This lambda is itself a coroutine and reads nom from its closure after it is called. The
    // closure must outlive the write, which it does because _ecrire takes it by value and keeps it
    // in its own frame.
    co_await _ecrire(
        [nom = *reponse->nom](CoursItem cours) -> QCoro::Task<void> {
            co_await AppDatabase::instance().updateNomProfesseur(*cours.ccUuid, nom, cours.salleUuid);
        },
        {champEnseignant});
}

QCoro::Task<void> TabInfoCours::_modifierHeures()
{
    if (m_enregistrement)
        co_return;
    const StillShown shown(this);
    const std::optional<ModifierHeuresDialog::Heures> heures =
        co_await ModifierHeuresDialog::ask(this, m_heuresParSemaine, m_heuresTotal,
                                           dialogueSuivi([](LoadedForm& champs, const CoursItem& stocke) {
                                               ModifierHeuresDialog::suivre(champs, stocke.nombreHeureSemaine,
                                                                            stocke.nombreHeureTotal);
                                           }));
    if (!shown || !heures)
        co_return;
    // Only the figure changed is written; the other keeps what the store holds by then. A
    // total cleared is written as none.
    std::optional<qint64> semaine;
    // Two levels: an empty outer optional leaves the stored total alone, an outer one holding none
    // clears it. Left at 60, total stays empty; changed to 80, it holds 80; cleared, it holds
    // none.
    std::optional<std::optional<qint64>> total;
    QList<int> champs;
    if (heures->parSemaine) {
        semaine = *heures->parSemaine;
        m_heuresParSemaine = *heures->parSemaine;
        champs << champSemaine;
    }
    if (heures->total) {
        m_heuresTotal = *heures->total;
        // emplace fills the outer level even when m_heuresTotal is empty, which is what tells a
        // cleared total from an untouched one.
        total.emplace(m_heuresTotal);
        champs << champTotal;
    }
    // A dialog confirmed without changes writes nothing and does not call m_onCoursModifie.
    if (champs.isEmpty()) {
        refresh();
        co_return;
    }
    co_await _ecrire(
        [semaine, total](CoursItem cours) -> QCoro::Task<void> {
            co_await AppDatabase::instance().updateHeuresCours(*cours.ccUuid, semaine, total, cours.salleUuid);
        },
        champs);
}

// Runs one write with the edit buttons disabled, then reports a failure or settles the fields
// listed in champs. Both parameters are taken by value because they are used after a suspension.
QCoro::Task<void> TabInfoCours::_ecrire(std::function<QCoro::Task<void>(CoursItem)> ecriture, QList<int> champs)
{
    const StillShown shown(this);
    // Set before the first suspension, so an edit started meanwhile returns at its own check.
    m_enregistrement = true;
    refresh();
    // A local copy stays valid in the coroutine's frame even if the tab is destroyed during the
    // write.
    const CoursItem cours = m_cours;
    // The exception is kept rather than handled in the catch block, so that the tab's presence is
    // tested first and the buttons come back on failure too.
    std::exception_ptr failure;
    try {
        // The write functions dereference ccUuid without a check of their own and rely on this
        // one.
        if (cours.ccUuid)
            co_await ecriture(cours);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown)
        co_return;
    m_enregistrement = false;
    refresh();
    if (failure) {
        CoursMessages::echecEnregistrement(failure);
        co_return;
    }
    // Reached only when nothing was thrown, and limited to the fields of this edit: changing the
    // weekly hours alone leaves the teacher and the total out.
    for (const int champ : champs)
        m_charge.takeShown(champ);
    if (m_onCoursModifie)
        m_onCoursModifie();
}
