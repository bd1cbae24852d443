/*
 * Builds and runs a four-step form for one staff row: the period first, then one step for each
 * category in categories(). That list also gives the column names that key the number fields, so
 * filling, checking, the open-entry snapshot and the saved row all loop over the same keys. Header
 * clicks, Next and Save arrive through the sur... overrides, which start coroutines. These check
 * the fields, may wait for the user's answer about a mismatch, and then test a StillShown guard
 * before they touch the page again.
 */
#include "pages/statistics/saisie_statistiques_personnel_page.h"

#include "models/school_statistics_options.h"
#include "pages/statistics/champ_liste.h"
#include "pages/statistics/champ_nombre.h"
#include "pages/statistics/grille_champs.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/core/error_text.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QVBoxLayout>

// The order is part of the contract: step n shows entry n - 1, the constructor takes step titles
// from entries 0 to 2, and _enregistrer() counts categories from 1 to 3. The list is built on the
// first call and lives until the program ends, so references into it stay valid.
const QList<SaisieStatistiquesPersonnelPage::Categorie>& SaisieStatistiquesPersonnelPage::categories()
{
    static const QList<Categorie> list{
        {QStringLiteral("Enseignants"), QStringLiteral("Enseignants"), QStringLiteral("nbre_enseignant"),
         QStringLiteral("nbre_enseignant_homme"), QStringLiteral("nbre_enseignant_femme")},
        {QStringLiteral("Administratifs"), QStringLiteral("Administration"), QStringLiteral("nbre_administratif"),
         QStringLiteral("nbre_administratif_h"), QStringLiteral("nbre_administratif_f")},
        {QStringLiteral("Ouvriers"), QStringLiteral("Ouvriers"), QStringLiteral("nbre_ouvrier"),
         QStringLiteral("nbre_ouvrier_h"), QStringLiteral("nbre_ouvrier_f")},
    };
    return list;
}

// Gives nine keys, three for each category, in the order total, men, women. Each one is both a
// column name and a key of m_controleurs.
QStringList SaisieStatistiquesPersonnelPage::clesNombres()
{
    QStringList keys;
    for (const Categorie& categorie : categories())
        keys << categorie.total << categorie.hommes << categorie.femmes;
    return keys;
}

// The order matters here: the number fields and the period values must be ready before the step
// pages are built, because those pages look them up.
SaisieStatistiquesPersonnelPage::SaisieStatistiquesPersonnelPage(SqlRow ecole, std::optional<SqlRow> statistique,
                                                                 QWidget* parent)
    : StatistiquesEtapesPage(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("saisieStatistiquesPersonnelPage"));
    const SqlRow row = statistique.value_or(SqlRow());
    for (const Categorie& categorie : categories()) {
        m_controleurs.insert(categorie.total, ChampNombre::creer(QStringLiteral("Total ") + categorie.label, categorie.total));
        m_controleurs.insert(categorie.hommes, ChampNombre::creer(QStringLiteral("Hommes"), categorie.hommes));
        m_controleurs.insert(categorie.femmes, ChampNombre::creer(QStringLiteral("Femmes"), categorie.femmes));
    }
    // A new entry takes the same path with an empty row, so the loop needs no separate case for
    // it.
    for (const QString& key : clesNombres())
        ChampNombre::remplir(m_controleurs.value(key), ChampNombre::texte(row.value(key)));
    // The uuid decides later between updating and inserting. The two period values are read before
    // construireContexte(), whose lists are preselected from them.
    m_uuid = row.text(QStringLiteral("uuid"));
    m_anneeScolaire = row.text(QStringLiteral("annee_scoalire"));
    m_trimestreChoisi = row.text(QStringLiteral("trimestre"));

    const ColorScheme& c = Theme::colors();
    using Icone = MaterialIcon::Kind;
    Config config;
    config.titre = statistique ? QStringLiteral("Modifier les statistiques du personnel")
                               : QStringLiteral("Saisir les statistiques du personnel");
    config.iconeBanniere = MaterialIcon::icon(MaterialIcon::Kind::badge, c.onPrimaryContainer, 28);
    // The position in this list is the step number: 0 for the period, 1 to 3 for the categories.
    // The pages in etapes follow the same order.
    config.etapes = {
        {[](const QColor& color) { return MaterialIcon::icon(Icone::note, color, 22); }, QStringLiteral("Contexte")},
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::school, color, 22); }, categories()[0].titreEtape},
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::badge, color, 22); }, categories()[1].titreEtape},
        {[](const QColor& color) { return MaterialIcon::icon(Icone::engineering, color, 22); }, categories()[2].titreEtape},
    };
    config.largeurTitres = 1000;
    config.largeurBarreEtroite = 700;
    config.libelleFinal = QStringLiteral("Terminer");
    config.iconeFinale = MaterialIcon::icon(MaterialIcon::Kind::check, c.onPrimary, 18);
    QList<QWidget*> etapes{construireContexte()};
    for (const Categorie& categorie : categories())
        etapes.append(construireCategorie(categorie));
    construire(config, etapes);
    // Reopens at the stored step, kept between 0 and 3: a missing value gives 0, a stored 7 gives
    // 3 and a stored -1 gives 0.
    const qint64 etape = row.integer(QStringLiteral("etape_saisie")).value_or(0);
    afficherEtape(static_cast<int>(qBound(qint64(0), etape, qint64(3))));
    const QString nom = m_ecole.textOr(QStringLiteral("nom_etablissement"));
    retenirSaisieOuverte(nom.isEmpty() ? QStringLiteral("des statistiques du personnel")
                                       : QStringLiteral("des statistiques du personnel de %1").arg(nom),
                         [this] {
                             // The snapshot takes the raw text of each field, not its parsed
                             // number, so incomplete typing is kept too. A period not yet chosen
                             // becomes an empty string.
                             SqlRow saisie{{QStringLiteral("annee_scoalire"), m_anneeScolaire.value_or(QString())},
                                           {QStringLiteral("trimestre"), m_trimestreChoisi.value_or(QString())}};
                             for (const QString& key : clesNombres())
                                 saisie.insert(key, m_controleurs.value(key)->text());
                             return saisie;
                         });
}

QWidget* SaisieStatistiquesPersonnelPage::construireContexte()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Période de référence"), Theme::titleLarge(),
                                               Theme::colors().onSurface, page));
    auto* grille = new GrilleChamps([](int w) { return w >= 620 ? 2 : 1; }, 16, page);
    m_annee = new ChampListe(QStringLiteral("Année scolaire"));
    m_trimestre = new ChampListe(QStringLiteral("Trimestre"));
    grille->ajouter(m_annee);
    grille->ajouter(m_trimestre);
    column->addWidget(grille);
    column->addStretch(1);
    // Both lists must exist before this call, which fills them.
    actualiserListes();
    return page;
}

void SaisieStatistiquesPersonnelPage::actualiserListes()
{
    // A reopened row's own value stays offered, so that it is kept unless another is chosen.
    auto choix = [](QStringList list, const std::optional<QString>& value) {
        if (value && !list.contains(*value))
            list.append(*value);
        return list;
    };
    // The callbacks only update the members, and the checks and the save read those members rather
    // than the lists. A callback stores a string, so a period once chosen is not unset from here.
    m_annee->actualiser(choix(SchoolStatisticsOptions::schoolYearOptions(), m_anneeScolaire), m_anneeScolaire,
                        [this](const QString& v) { m_anneeScolaire = v; });
    m_trimestre->actualiser(choix(SchoolStatisticsOptions::trimesterOptions(), m_trimestreChoisi), m_trimestreChoisi,
                            [this](const QString& v) { m_trimestreChoisi = v; });
}

QWidget* SaisieStatistiquesPersonnelPage::construireCategorie(const Categorie& categorie)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Statistiques ") + categorie.label, Theme::titleLarge(),
                                               Theme::colors().onSurface, page));
    auto* ligne = new GrilleChamps([](int w) { return w >= 720 ? 3 : 1; }, 12, page);
    // The fields were made by the constructor under these same keys; this page only lays them out,
    // three in a row from a width of 720 and one below it.
    for (const QString& key : {categorie.total, categorie.hommes, categorie.femmes})
        ligne->ajouter(m_controleurs.value(key));
    column->addWidget(ligne);
    column->addStretch(1);
    return page;
}

QString SaisieStatistiquesPersonnelPage::banniereTitre() const
{
    const QString nom = m_ecole.textOr(QStringLiteral("nom_etablissement"));
    return nom.isEmpty() ? QStringLiteral("Personnel de l’établissement") : nom;
}

QString SaisieStatistiquesPersonnelPage::banniereTexte() const
{
    // Steps count from 0 in the code and from 1 on screen, so step 2 reads "Étape 3 sur 4".
    return QStringLiteral("Étape %1 sur 4").arg(etape() + 1);
}

// Stops at the first field whose text gives no number and shows one message for the whole set. A
// typed 0 passes, because the test is whether a value exists, not whether it differs from zero.
bool SaisieStatistiquesPersonnelPage::_champsRemplis(const QStringList& cles) const
{
    for (const QString& key : cles)
        if (!ChampNombre::valeur(m_controleurs.value(key)->text())) {
            message(QStringLiteral("Complétez tous les champs de cette étape."));
            return false;
        }
    return true;
}

// Takes the step number, 1 to 3, not the list index. It returns the three numbers when the total
// differs from men plus women: 12, 7 and 4 give "12|7|4", while 11, 7 and 4 give nothing. A
// missing number also gives nothing, so completeness has to be checked separately.
std::optional<QString> SaisieStatistiquesPersonnelPage::_signatureIncoherence(int categorie) const
{
    const Categorie& c = categories().at(categorie - 1);
    const std::optional<qint64> t = ChampNombre::valeur(m_controleurs.value(c.total)->text());
    const std::optional<qint64> h = ChampNombre::valeur(m_controleurs.value(c.hommes)->text());
    const std::optional<qint64> f = ChampNombre::valeur(m_controleurs.value(c.femmes)->text());
    if (!t || !h || !f || *t == *h + *f)
        return std::nullopt;
    return QStringLiteral("%1|%2|%3").arg(*t).arg(*h).arg(*f);
}

// Answers true at once when the numbers agree. Otherwise the signature supplies the numbers for
// the question and goes along with it, so it differs as soon as one of the three is edited.
QCoro::Task<bool> SaisieStatistiquesPersonnelPage::_confirmerIncoherence(int categorie)
{
    const std::optional<QString> signature = _signatureIncoherence(categorie);
    if (!signature)
        co_return true;
    const QStringList parts = signature->split(QLatin1Char('|'));
    const QString texte = QStringLiteral("Le total ") + categories().at(categorie - 1).label.toLower() + QStringLiteral(" (")
        + parts[0] + QStringLiteral(") ne correspond pas à la somme des hommes (") + parts[1]
        + QStringLiteral(") et des femmes (") + parts[2]
        + QStringLiteral(").\n\nVoulez-vous continuer malgré cette incohérence ?");
    co_return co_await accepterIncoherence(categorie, *signature, texte);
}

QCoro::Task<bool> SaisieStatistiquesPersonnelPage::_validerEtape(int etape)
{
    if (etape == 0) {
        if (m_anneeScolaire && m_trimestreChoisi)
            co_return true;
        message(QStringLiteral("Sélectionnez l’année scolaire et le trimestre."));
        co_return false;
    }
    const Categorie& c = categories().at(etape - 1);
    // This check comes first because _signatureIncoherence() treats a missing number as no
    // mismatch, which would let an incomplete step through.
    if (!_champsRemplis({c.total, c.hommes, c.femmes}))
        co_return false;
    co_return co_await _confirmerIncoherence(etape);
}

QCoro::Task<void> SaisieStatistiquesPersonnelPage::_allerEtape(int cible)
{
    // Going back needs no check. Going forward checks only the step being left: a jump from 0 to 3
    // checks step 0, and the steps in between are left to _enregistrer().
    if (cible > etape()) {
        // The guard is made before the wait, as the page may go away while the question is open;
        // after that no member may be used.
        const StillShown shown(this);
        if (!co_await _validerEtape(etape()) || !shown)
            co_return;
    }
    afficherEtape(cible);
}

QCoro::Task<void> SaisieStatistiquesPersonnelPage::_continuer()
{
    const StillShown shown(this);
    if (!co_await _validerEtape(etape()) || !shown)
        co_return;
    if (etape() == 3)
        co_await _enregistrer();
    else
        afficherEtape(etape() + 1);
}

QCoro::Task<void> SaisieStatistiquesPersonnelPage::_enregistrer()
{
    if (enregistrementEnCours())
        co_return;
    // Without a period the user is taken back to the step where it is chosen. This also makes the
    // two optionals safe to read below.
    if (!m_anneeScolaire || !m_trimestreChoisi) {
        afficherEtape(0);
        co_return;
    }
    if (!_champsRemplis(clesNombres()))
        co_return;
    const StillShown shown(this);
    // The category number is also its step number, so refusing a mismatch opens the step that
    // holds it. The guard is tested before the answer, since afficherEtape() needs a live page.
    for (int categorie = 1; categorie <= 3; ++categorie) {
        const bool oui = co_await _confirmerIncoherence(categorie);
        if (!shown)
            co_return;
        if (!oui) {
            afficherEtape(categorie);
            co_return;
        }
    }
    // Set only after the checks, so a refused or incomplete save has no state to undo.
    setEnregistrement(true);
    SqlRow valeurs{{QStringLiteral("annee_scoalire"), *m_anneeScolaire}, {QStringLiteral("trimestre"), *m_trimestreChoisi}};
    for (const QString& key : clesNombres())
        valeurs.insert(key, *ChampNombre::valeur(m_controleurs.value(key)->text()));
    // Stores the step on display, which the constructor reads to reopen the row there.
    valeurs.insert(QStringLiteral("etape_saisie"), etape());
    valeurs.insert(QStringLiteral("terminee"), 1);
    try {
        AppDatabase& store = AppDatabase::instance();
        // A row that came with a uuid is updated in place; a new one is inserted under the uuid of
        // its school.
        if (m_uuid)
            co_await store.updateStatistiquesEcolePersonnel(*m_uuid, valeurs);
        else
            co_await store.insertStatistiquesEcolePersonnel(m_ecole.textOr(QStringLiteral("uuid")), valeurs);
    } catch (...) {
        // A failure leaves the page open with its typed values and clears the saving state, so the
        // user can try again. If the page has gone, the error is dropped.
        if (!shown)
            co_return;
        setEnregistrement(false);
        message(QStringLiteral("Enregistrement impossible : ") + errorText(std::current_exception()));
        co_return;
    }
    if (shown)
        fermerApresEnregistrement();
}

// The three overrides return nothing and cannot wait, so each starts its coroutine and returns at
// once.
void SaisieStatistiquesPersonnelPage::surEntete(int cible)
{
    UnawaitedTask::start(_allerEtape(cible));
}

void SaisieStatistiquesPersonnelPage::surSuivant()
{
    UnawaitedTask::start(_continuer());
}

void SaisieStatistiquesPersonnelPage::surEnregistrer()
{
    UnawaitedTask::start(_enregistrer());
}
