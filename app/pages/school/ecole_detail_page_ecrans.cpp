// The screens a tab shows in place of its list: the new-student form, the import, a student's
// record and a course's file, and how each opens and closes.
#include "pages/school/ecole_detail_page.h"

#include "pages/course/cours_detail_page.h"
#include "pages/school/cours_card.h"
#include "pages/school/eleve_card.h"
#include "pages/school/tab_eleves.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/import_eleves_page.h"
#include "pages/student/nouvel_eleve_page.h"
#include "platform/ui/focus_path.h"
#include "services/role_tables.h"
#include "widgets/state_frame.h"

#include <QApplication>
#include <QPointer>

void EcoleDetailPage::fermerEcransIntegres()
{
    m_ajoutEleveOuvert = false;
    m_importElevesOuvert = false;
    m_eleveSelectionne.reset();
    m_coursSelectionne.reset();
}

QCoro::Task<void> EcoleDetailPage::_ouvrirAjoutEleve()
{
    if (!classeUuid())
        co_return;
    if (!anneeUuid()) {
        montrerMessage(QStringLiteral("Sélectionnez d'abord une année scolaire."), QColor(),
                       kMessageMs, false);
        co_return;
    }
    m_ajoutEleveOuvert = true;
    m_importElevesOuvert = false;
    m_eleveSelectionne.reset();
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_ouvrirImportEleves()
{
    if (!classeUuid() || !anneeUuid()) {
        montrerMessage(QStringLiteral("Sélectionnez une année scolaire et une classe avant d'importer."), QColor(),
                       kMessageMs, false);
        co_return;
    }
    m_importElevesOuvert = true;
    m_ajoutEleveOuvert = false;
    m_eleveSelectionne.reset();
    redraw();
}

void EcoleDetailPage::_ouvrirDetailEleve(const EleveItem& eleve)
{
    // A card holds the keyboard only when Tab brought it there: the record then takes it, on its
    // back button, rather than leave it on the tab's place.
    const bool parLeClavier = qobject_cast<EleveCard*>(QApplication::focusWidget()) != nullptr;
    m_eleveSelectionne = eleve;
    m_ajoutEleveOuvert = false;
    m_importElevesOuvert = false;
    redraw();
    if (auto* dossier = qobject_cast<EleveDetailPage*>(contenu(OngletConfig::Onglet::eleves)); dossier && parLeClavier)
        FocusPath::restoreWhenShown(dossier, {dossier->backButton()->objectName()});
}

void EcoleDetailPage::_ouvrirDetailCours(const CoursItem& cours)
{
    // As for a record: a card that Tab brought the keyboard to hands it to the file's back button.
    const bool parLeClavier = qobject_cast<CoursCard*>(QApplication::focusWidget()) != nullptr;
    m_coursSelectionne = cours;
    redraw();
    if (auto* dossier = qobject_cast<CoursDetailPage*>(contenu(OngletConfig::Onglet::cours)); dossier && parLeClavier)
        FocusPath::restoreWhenShown(dossier, {dossier->backButton()->objectName()});
}

// Each builder gives its screen every argument it takes, in the screen's order.
QWidget* EcoleDetailPage::_buildAjoutEleveIntegre()
{
    if (!classeUuid() || !anneeUuid())
        return StateFrame::message(QStringLiteral("Sélectionnez une année scolaire et une classe."));
    const QPointer<EcoleDetailPage> page(this);
    return new NouvelElevePage(
        m_ecole.uuid, *classeUuid(), *anneeUuid(), salleUuid(), m_filtres.labelAnnee(),
        m_filtres.labelSection(), m_filtres.labelClasse(), m_filtres.labelSalle(), true,
        [page] {
            if (page)
                page->_fermerAjoutEleve();
        },
        [page]() -> QCoro::Task<> {
            if (page)
                co_await page->_onEleveAjoute();
        });
}

QWidget* EcoleDetailPage::_buildImportElevesIntegre()
{
    if (!classeUuid() || !anneeUuid())
        return StateFrame::message(QStringLiteral("Sélectionnez une année scolaire et une classe."));
    const QPointer<EcoleDetailPage> page(this);
    return new ImportElevesPage(
        m_ecole.uuid, *anneeUuid(), *classeUuid(), salleUuid(), m_filtres.labelAnnee(),
        m_filtres.labelSection(), m_filtres.labelClasse(), m_filtres.labelSalle(), true,
        [page] {
            if (page)
                page->_fermerImportEleves();
        },
        [page](bool importe) -> QCoro::Task<> {
            if (page)
                co_await page->_onImportElevesTermine(importe);
        });
}

QWidget* EcoleDetailPage::_buildDetailEleveIntegre()
{
    if (!m_eleveSelectionne)
        return new QWidget;
    const QPointer<EcoleDetailPage> page(this);
    return new EleveDetailPage(
        *m_eleveSelectionne, true,
        [page] {
            if (page)
                page->_fermerDetailEleve();
        },
        [page]() -> QCoro::Task<> {
            if (page)
                co_await page->_onDetailEleveModifie();
        },
        RoleTables::receivesPayments(roleLabel(m_ecole.role).toLower()));
}

QWidget* EcoleDetailPage::_buildDetailCoursIntegre()
{
    if (!m_coursSelectionne)
        return new QWidget;
    const QPointer<EcoleDetailPage> page(this);
    return new CoursDetailPage(
        *m_coursSelectionne, true,
        [page] {
            if (page)
                page->_fermerDetailCours();
        },
        [page] {
            if (page)
                page->_rechargerCours();
        });
}

void EcoleDetailPage::_fermerAjoutEleve()
{
    m_ajoutEleveOuvert = false;
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_onEleveAjoute()
{
    m_ajoutEleveOuvert = false;
    redraw();
    _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerImportEleves()
{
    m_importElevesOuvert = false;
    redraw();
}

QCoro::Task<void> EcoleDetailPage::_onImportElevesTermine(bool importe)
{
    m_importElevesOuvert = false;
    redraw();
    if (importe)
        _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerDetailEleve()
{
    // Closed from the keyboard, the record hands it back to the card it was opened from.
    const QWidget* record = contenu(OngletConfig::Onglet::eleves);
    const bool parLeClavier = record && record->isAncestorOf(QApplication::focusWidget());
    const std::optional<QString> uuid = m_eleveSelectionne ? m_eleveSelectionne->uuid : std::nullopt;
    m_eleveSelectionne.reset();
    redraw();
    if (parLeClavier && uuid && tabEleves())
        tabEleves()->focusEleve(*uuid);
}

QCoro::Task<void> EcoleDetailPage::_onDetailEleveModifie()
{
    _rechargerEleves();
    co_return;
}

void EcoleDetailPage::_fermerDetailCours()
{
    // Closed from the keyboard, the file hands it back to the card it was opened from, once the
    // courses read again are shown.
    const QWidget* dossier = contenu(OngletConfig::Onglet::cours);
    const bool parLeClavier = dossier && dossier->isAncestorOf(QApplication::focusWidget());
    const std::optional<CoursItem> cours = m_coursSelectionne;
    m_coursSelectionne.reset();
    redraw();
    _rechargerCours();
    if (parLeClavier && cours && tabCours())
        tabCours()->focusCours(*cours);
}
