/*
 * Lets the user enter one pupil statistics row of a school in three steps: context, rooms, pupils.
 * The chosen level drives everything by class: labels() gives the class names, and the two rebuild
 * methods make one room field and one pupil block for each. Lists by class are stored as text,
 * which the encode and read pairs convert both ways. Buttons start coroutines that may wait for a
 * dialog or the database, so each checks that the page is still shown before touching it again.
 * _valeurs() gathers the fields for both drafts and finished rows, and _ecrire() inserts or
 * updates.
 */
#include "pages/statistics/saisie_statistiques_ecole_page.h"

#include "models/school_statistics_options.h"
#include "pages/statistics/champ_liste.h"
#include "pages/statistics/champ_nombre.h"
#include "pages/statistics/grille_champs.h"
#include "pages/statistics/statistiques_style.h"
#include "platform/core/error_text.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/field_reveal.h"
#include "platform/ui/material_icon.h"
#include "platform/ui/plain_label.h"
#include "platform/ui/still_shown.h"
#include "platform/ui/text_form_field.h"
#include "platform/ui/theme.h"
#include "platform/ui/unawaited_task.h"
#include "store/app_database.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The positions matter: total, boys, girls is also the order of a class triple and of the totals
// compared in _signatureIncoherence().
const QStringList kTotaux{QStringLiteral("nbre_eleve"), QStringLiteral("nbre_eleve_garcon"),
                          QStringLiteral("nbre_eleve_fille")};

// Fields made once the page stands come last in the focus chain, after the action bar: put
// them back after the widget that precedes them on screen, one after the other.
void enchainer(QWidget* avant, const QList<TextFormField*>& champs)
{
    for (TextFormField* champ : champs) {
        // Tab order can only be set between widgets of one window. While the constructor runs, the
        // step pages are still separate, so chaining the rooms after the level list stops here.
        if (!avant || avant->window() != champ->window())
            return;
        QWidget::setTabOrder(avant, champ->input());
        // Moves the anchor on, so that the next field follows this one and not the first widget
        // again.
        avant = champ->input();
    }
}

GrilleChamps* ligneDeTrois(QWidget* parent)
{
    return new GrilleChamps([](int w) { return w >= 720 ? 3 : 1; }, 12, parent);
}

} // namespace

// The order of work matters. The total fields and the stored choices come first because the step
// builders use them, and the step builders come before the rebuilds, which need the grid and the
// layout made there. Without a stored row an empty one is read, so every field starts blank and
// m_uuid stays unset, which makes the first save an insert.
SaisieStatistiquesEcolePage::SaisieStatistiquesEcolePage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent)
    : StatistiquesEtapesPage(parent), m_ecole(std::move(ecole))
{
    setObjectName(QStringLiteral("saisieStatistiquesEcolePage"));
    const SqlRow row = statistique.value_or(SqlRow());
    m_controleursTotaux.insert(kTotaux[0], ChampNombre::creer(QStringLiteral("Total élèves"), kTotaux[0]));
    m_controleursTotaux.insert(kTotaux[1], ChampNombre::creer(QStringLiteral("Garçons"), kTotaux[1]));
    m_controleursTotaux.insert(kTotaux[2], ChampNombre::creer(QStringLiteral("Filles"), kTotaux[2]));
    for (const QString& key : kTotaux)
        ChampNombre::remplir(m_controleursTotaux.value(key), ChampNombre::texte(row.value(key)));
    m_uuid = row.text(QStringLiteral("uuid"));
    m_anneeScolaire = row.text(QStringLiteral("annee_scoalire"));
    m_trimestre = row.text(QStringLiteral("trimestre"));
    m_niveauOption = row.text(QStringLiteral("niveau_option"));

    const ColorScheme& c = Theme::colors();
    m_brouillon = StatistiquesStyle::boutonContour(QStringLiteral("Brouillon"),
                                                   MaterialIcon::icon(MaterialIcon::Kind::save, c.primary, 18), this);
    m_brouillon->setObjectName(QStringLiteral("brouillon"));
    m_reconduire = StatistiquesStyle::boutonContour(QStringLiteral("Reconduire"),
                                                    MaterialIcon::icon(MaterialIcon::Kind::sync, c.primary, 18), this);
    m_reconduire->setObjectName(QStringLiteral("reconduire"));
    connect(m_brouillon, &QPushButton::clicked, this, [this] {
        UnawaitedTask::start(_enregistrerBrouillon());
    });
    connect(m_reconduire, &QPushButton::clicked, this, [this] {
        UnawaitedTask::start(_reconduire());
    });

    using Icone = MaterialIcon::Kind;
    Config config;
    config.titre = statistique ? QStringLiteral("Modifier les statistiques") : QStringLiteral("Saisir les statistiques");
    config.etapes = {
        {[](const QColor& color) { return MaterialIcon::icon(Icone::settings, color, 22); }, QStringLiteral("Contexte")},
        {[](const QColor& color) { return MaterialIcon::icon(MaterialIcon::Kind::meetingRoom, color, 22); }, QStringLiteral("Salles")},
        {[](const QColor& color) { return MaterialIcon::icon(Icone::people, color, 22); }, QStringLiteral("Élèves")},
    };
    config.largeurTitres = 1000;
    config.largeurBarreEtroite = 700;
    config.libelleFinal = QStringLiteral("Terminer");
    config.iconeFinale = MaterialIcon::icon(MaterialIcon::Kind::check, c.onPrimary, 18);
    const QList<QWidget*> etapes{construireContexte(), construireSalles(), construireEleves()};
    const int nombre = static_cast<int>(labels().size());
    // The stored lists by class can only be laid out once a level gives the number of classes;
    // without one there are no class fields to fill.
    if (m_niveauOption) {
        reconstruireSalles(lireSalles(row.value(QStringLiteral("nbre_salle")), nombre));
        reconstruireParClasse(lireParClasse(row.value(QStringLiteral("nbre_eleve_par_classe")), nombre));
    }
    construire(config, etapes, {m_brouillon, m_reconduire});
    const qint64 etape = row.integer(QStringLiteral("etape_saisie")).value_or(0);
    // The bounds are applied on 64 bits before the narrowing, so no stored number can wrap into a
    // valid step: 7 opens step 2, -1 opens step 0.
    afficherEtape(static_cast<int>(qBound(qint64(0), etape, qint64(2))));
    const QString nom = m_ecole.textOr(QStringLiteral("nom_etablissement"));
    retenirSaisieOuverte(nom.isEmpty() ? QStringLiteral("des statistiques des élèves")
                                       : QStringLiteral("des statistiques des élèves de %1").arg(nom),
                         [this] {
                             // The step and the finished flag are taken out, so that merely moving
                             // between steps leaves these values the same.
                             SqlRow valeurs = _valeurs(false);
                             valeurs.remove(QStringLiteral("etape_saisie"));
                             valeurs.remove(QStringLiteral("terminee"));
                             return valeurs;
                         });
}

// ---- Encoding ----

QVariant SaisieStatistiquesEcolePage::encoderSalles(const QStringList& valeurs)
{
    // No class at all is stored as null, which stays distinct from classes left blank.
    if (valeurs.isEmpty())
        return QVariant();
    QStringList trimmed;
    for (const QString& value : valeurs)
        trimmed.append(value.trimmed());
    // Blank fields keep their place: "3", " 2 " and an empty one give "3|2|", so lireSalles()
    // finds each count at its class again.
    return trimmed.join(QLatin1Char('|'));
}

// Two levels of separators: 40, 18, 22 and then 35, 20, blank give "40;18;22|35;20;". No class
// gives null, as for the rooms.
QVariant SaisieStatistiquesEcolePage::encoderParClasse(const QList<QStringList>& triples)
{
    if (triples.isEmpty())
        return QVariant();
    QStringList entries;
    for (const QStringList& triple : triples) {
        QStringList trimmed;
        for (const QString& value : triple)
            trimmed.append(value.trimmed());
        entries.append(trimmed.join(QLatin1Char(';')));
    }
    return entries.join(QLatin1Char('|'));
}

// The reverse of encoderSalles(), always returning exactly the number of values asked for: with 3
// classes, "3|2" gives "3", "2" and a blank. Null gives only blanks, and pieces beyond the last
// class are dropped.
QStringList SaisieStatistiquesEcolePage::lireSalles(const QVariant& stored, int nombre)
{
    const QStringList pieces = stored.isNull() || !stored.isValid() ? QStringList() : stored.toString().split(QLatin1Char('|'));
    QStringList values;
    for (int i = 0; i < nombre; ++i)
        values.append(i < pieces.size() ? pieces[i] : QString());
    return values;
}

QList<QStringList> SaisieStatistiquesEcolePage::lireParClasse(const QVariant& stored, int nombre)
{
    // The rooms' reader does the outer split here as well, since both columns separate classes
    // with "|"; it also pads or cuts the list to the number of classes.
    const QStringList entries = lireSalles(stored, nombre);
    QList<QStringList> triples;
    for (const QString& entry : entries) {
        const QStringList pieces = entry.split(QLatin1Char(';'));
        // value() returns an empty string past the end, so an entry with fewer than three counts
        // still gives a full triple.
        triples.append({pieces.value(0), pieces.value(1), pieces.value(2)});
    }
    return triples;
}

// ---- Steps ----

QStringList SaisieStatistiquesEcolePage::labels() const
{
    // With no level there are no classes, so the rebuild methods leave their steps without class
    // fields.
    if (!m_niveauOption)
        return {};
    return SchoolStatisticsOptions::classroomLabelsForSchoolLevel(*m_niveauOption);
}

ChampListe* SaisieStatistiquesEcolePage::liste(const QString& label) const
{
    for (ChampListe* liste : m_listes)
        if (liste->label() == label)
            return liste;
    return nullptr;
}

QWidget* SaisieStatistiquesEcolePage::construireContexte()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Choix du niveau"), Theme::titleLarge(),
                                               Theme::colors().onSurface, page));
    auto* grille = new GrilleChamps(GrilleChamps::troisDeuxUne, 16, page);
    // This order fixes the indexes 0, 1 and 2 that actualiserListes() and reconstruireSalles() use
    // to reach the year, the trimester and the level.
    for (const QString& label : {QStringLiteral("Année scolaire"), QStringLiteral("Trimestre"), QStringLiteral("Niveau ou option")}) {
        auto* liste = new ChampListe(label);
        m_listes.append(liste);
        grille->ajouter(liste);
    }
    column->addWidget(grille);
    column->addStretch(1);
    // Needs the three lists to exist and the stored choices to be read already, as it offers and
    // selects them.
    actualiserListes();
    return page;
}

void SaisieStatistiquesEcolePage::actualiserListes()
{
    // A stored value outside the lists stays offered, so that it is kept unless another is chosen.
    auto choix = [](QStringList list, const std::optional<QString>& value) {
        if (value && !list.contains(*value))
            list.append(*value);
        return list;
    };
    QStringList niveaux;
    // The school's levels are one text separated by "|"; split() yields an empty piece for an
    // empty text or a doubled separator, and those must not become choices.
    for (const QString& piece : m_ecole.textOr(QStringLiteral("niveau_option")).split(QLatin1Char('|')))
        if (!piece.isEmpty())
            niveaux.append(piece);
    m_listes[0]->actualiser(choix(SchoolStatisticsOptions::schoolYearOptions(), m_anneeScolaire), m_anneeScolaire,
                            [this](const QString& v) { m_anneeScolaire = v; });
    m_listes[1]->actualiser(choix(SchoolStatisticsOptions::trimesterOptions(), m_trimestre), m_trimestre,
                            [this](const QString& v) {
                                m_trimestre = v;
                                // The trimester decides whether "Reconduire" is offered, so the
                                // buttons are brought up to date at once.
                                surEtapeAffichee();
                            });
    m_listes[2]->actualiser(choix(niveaux, m_niveauOption), m_niveauOption, [this](const QString& v) { choisirNiveau(v); });
}

// Another level means other classes, so the rooms and the pupils by class start again blank; the
// three general totals are kept. m_niveauOption must be set first, because labels() and both
// rebuilds read it.
void SaisieStatistiquesEcolePage::choisirNiveau(const QString& niveau)
{
    m_niveauOption = niveau;
    const int nombre = static_cast<int>(labels().size());
    reconstruireSalles(QStringList(QList<QString>(nombre)));
    reconstruireParClasse(QList<QStringList>(nombre, QStringList{QString(), QString(), QString()}));
}

static PlainLabel* ligneNiveau(QWidget* parent)
{
    auto* label = StatistiquesStyle::texte(QString(), Theme::bodyMedium(), Theme::colors().onSurfaceVariant, parent);
    label->setObjectName(QStringLiteral("ligneNiveau"));
    return label;
}

QWidget* SaisieStatistiquesEcolePage::construireSalles()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Statistiques salles"), Theme::titleLarge(),
                                               Theme::colors().onSurface, page));
    // Collected in a list because the pupil step carries such a line too, and actualiserNiveau()
    // has to write the same level in both.
    m_lignesNiveau.append(ligneNiveau(page));
    column->addWidget(m_lignesNiveau.last());
    m_grilleSalles = new GrilleChamps(GrilleChamps::troisDeuxUne, 16, page);
    column->addWidget(m_grilleSalles);
    column->addStretch(1);
    return page;
}

QWidget* SaisieStatistiquesEcolePage::construireEleves()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    const ColorScheme& c = Theme::colors();
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Statistiques Élèves"), Theme::titleLarge(), c.onSurface, page));
    m_lignesNiveau.append(ligneNiveau(page));
    column->addWidget(m_lignesNiveau.last());
    // The general totals were made in the constructor and are only placed here. They stay outside
    // m_blocsClasses, so rebuilding the classes leaves them alone.
    GrilleChamps* totaux = ligneDeTrois(page);
    for (const QString& key : kTotaux)
        totaux->ajouter(m_controleursTotaux.value(key));
    column->addWidget(totaux);
    column->addWidget(StatistiquesStyle::texte(QStringLiteral("Répartition par classe"), Theme::titleMedium(), c.onSurface, page));
    m_blocsClasses = new QVBoxLayout;
    m_blocsClasses->setSpacing(12);
    column->addLayout(m_blocsClasses);
    column->addStretch(1);
    return page;
}

// Called at the end of both rebuilds, so the level named on the two steps matches the classes
// shown under it.
void SaisieStatistiquesEcolePage::actualiserNiveau()
{
    for (PlainLabel* line : std::as_const(m_lignesNiveau))
        line->setText(m_niveauOption ? *m_niveauOption : QStringLiteral("Niveau ou option non sélectionné"));
}

// Replaces all the room fields. The list of pointers is emptied together with the grid, so that
// index i stands for class i in the labels, the fields and the encoded text.
void SaisieStatistiquesEcolePage::reconstruireSalles(const QStringList& valeurs)
{
    m_grilleSalles->vider();
    m_controleursSalles.clear();
    const QStringList names = labels();
    for (int i = 0; i < names.size(); ++i) {
        TextFormField* field = ChampNombre::creer(names[i], QStringLiteral("salle%1").arg(i));
        // value() gives an empty string when fewer values than classes are passed, which leaves
        // the field blank.
        ChampNombre::remplir(field, valeurs.value(i));
        m_controleursSalles.append(field);
        m_grilleSalles->ajouter(field);
    }
    enchainer(m_listes.value(2) ? m_listes.value(2)->liste() : nullptr, m_controleursSalles);
    actualiserNiveau();
}

// Replaces the framed blocks, one a class, and the field triples inside them. The order total,
// boys, girls within a triple is relied on by the checks and by the stored text.
void SaisieStatistiquesEcolePage::reconstruireParClasse(const QList<QStringList>& triples)
{
    for (QWidget* bloc : std::as_const(m_blocs)) {
        // deleteLater() only acts once control is back in the event loop; hiding the block keeps
        // the old classes from showing beside the new ones until then.
        bloc->hide();
        bloc->deleteLater();
    }
    m_blocs.clear();
    // The old fields sit inside the blocks being deleted, so their pointers must go now, before
    // anything reads them.
    m_controleursElevesParClasse.clear();
    const QStringList names = labels();
    for (int i = 0; i < names.size(); ++i) {
        auto* bloc = new QFrame;
        bloc->setObjectName(QStringLiteral("classe%1").arg(i));
        StatistiquesStyle::cadre(bloc, Theme::colors().surfaceContainerLow, 12);
        auto* column = new QVBoxLayout(bloc);
        column->setContentsMargins(12, 10, 12, 10);
        column->addWidget(StatistiquesStyle::texte(names[i], Theme::labelLarge(), Theme::colors().onSurface, bloc));
        GrilleChamps* ligne = ligneDeTrois(bloc);
        Triple triple{ChampNombre::creer(QStringLiteral("Total"), QStringLiteral("total%1").arg(i)),
                      ChampNombre::creer(QStringLiteral("Garçons"), QStringLiteral("garcons%1").arg(i)),
                      ChampNombre::creer(QStringLiteral("Filles"), QStringLiteral("filles%1").arg(i))};
        const QStringList values = triples.value(i);
        for (int k = 0; k < 3; ++k) {
            ChampNombre::remplir(triple[k], values.value(k));
            ligne->ajouter(triple[k]);
        }
        column->addWidget(ligne);
        m_controleursElevesParClasse.append(triple);
        m_blocs.append(bloc);
        m_blocsClasses->addWidget(bloc);
    }
    QList<TextFormField*> champs;
    for (const Triple& triple : std::as_const(m_controleursElevesParClasse))
        champs << triple[0] << triple[1] << triple[2];
    // The chain starts from the girls' total, the last field above the class blocks, and runs
    // through each triple in turn.
    enchainer(m_controleursTotaux.value(kTotaux[2])->input(), champs);
    actualiserNiveau();
}

QString SaisieStatistiquesEcolePage::banniereTitre() const
{
    const QString nom = m_ecole.textOr(QStringLiteral("nom_etablissement"));
    return nom.isEmpty() ? QStringLiteral("Statistiques de l’établissement") : nom;
}

QString SaisieStatistiquesEcolePage::banniereTexte() const
{
    // Steps count from 0 in the code and from 1 for the user.
    return QStringLiteral("Étape %1 sur 3 · Enregistrement en brouillon disponible.").arg(etape() + 1);
}

void SaisieStatistiquesEcolePage::surEtapeAffichee()
{
    // Nothing to update as long as the button does not exist.
    if (!m_reconduire)
        return;
    // Copying from an earlier trimester has nothing to fill on the context step, so the button
    // waits for the rooms or pupils step.
    m_reconduire->setVisible(etape() >= 1 && _peutReconduire());
    m_brouillon->setEnabled(!enregistrementEnCours());
}

// ---- Checks ----

std::optional<QString> SaisieStatistiquesEcolePage::_signatureIncoherence(int etape) const
{
    if (etape != 2)
        return std::nullopt;
    std::array<qint64, 3> totaux{};
    for (int i = 0; i < 3; ++i) {
        // One field that does not read as a number ends the check: a partial sum would report a
        // mismatch that is only missing input.
        const std::optional<qint64> value = ChampNombre::valeur(m_controleursTotaux.value(kTotaux[i])->text());
        if (!value)
            return std::nullopt;
        totaux[i] = *value;
    }
    std::array<qint64, 3> sommes{};
    for (const Triple& triple : m_controleursElevesParClasse)
        for (int k = 0; k < 3; ++k) {
            const std::optional<qint64> value = ChampNombre::valeur(triple[k]->text());
            if (!value)
                return std::nullopt;
            sommes[k] += *value;
        }
    const auto [t, g, f] = totaux;
    // Four equalities must hold: boys plus girls make the total, and each total equals its own sum
    // over the classes.
    if (g + f == t && sommes[0] == t && sommes[1] == g && sommes[2] == f)
        return std::nullopt;
    return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(t).arg(g).arg(f).arg(sommes[0]).arg(sommes[1]).arg(sommes[2]);
}

// Answers true at once when there is nothing to report. Otherwise it takes the numbers back out of
// the signature and adds one sentence for each equality that fails: "100|48|52|98|48|50" gives
// two, for the general total (98) and for the girls (50). The user's decision is the result.
QCoro::Task<bool> SaisieStatistiquesEcolePage::_confirmerIncoherence(int etape)
{
    const std::optional<QString> signature = _signatureIncoherence(etape);
    if (!signature)
        co_return true;
    const QStringList n = signature->split(QLatin1Char('|'));
    const qint64 t = n[0].toLongLong(), g = n[1].toLongLong(), f = n[2].toLongLong();
    QStringList phrases;
    if (g + f != t)
        phrases << QStringLiteral("Le total général (%1) ne correspond pas à la somme des garçons et des filles (%2).").arg(t).arg(g + f);
    if (n[3].toLongLong() != t)
        phrases << QStringLiteral("Le total général (%1) ne correspond pas à la somme des totaux par classe (%2).").arg(t).arg(n[3]);
    if (n[4].toLongLong() != g)
        phrases << QStringLiteral("Le total général des garçons (%1) ne correspond pas à la somme des garçons par classe (%2).").arg(g).arg(n[4]);
    if (n[5].toLongLong() != f)
        phrases << QStringLiteral("Le total général des filles (%1) ne correspond pas à la somme des filles par classe (%2).").arg(f).arg(n[5]);
    co_return co_await accepterIncoherence(etape, *signature,
                                           phrases.join(QStringLiteral("\n\n"))
                                               + QStringLiteral("\n\nVoulez-vous continuer malgré ces incohérences ?"));
}

// Checks the three general totals only, and shows the message itself at the first one that does
// not read as a number.
bool SaisieStatistiquesEcolePage::_champsRemplis() const
{
    for (const QString& key : kTotaux)
        if (!ChampNombre::valeur(m_controleursTotaux.value(key)->text())) {
            message(QStringLiteral("Complétez tous les champs de cette étape."));
            return false;
        }
    return true;
}

// "Terminer" may be pressed with a field left blank on an earlier step: that step comes to the
// front with the field in view and the keyboard in it, the rooms before the pupils.
std::optional<SaisieStatistiquesEcolePage::ChampManquant> SaisieStatistiquesEcolePage::premierChampManquant() const
{
    // Rooms and class counts are tested for blank text, while the totals must read as numbers. The
    // first member of the result is the step to open, 1 or 2.
    for (TextFormField* field : m_controleursSalles)
        if (field->text().trimmed().isEmpty())
            return ChampManquant{1, field};
    for (const QString& key : kTotaux)
        if (TextFormField* field = m_controleursTotaux.value(key); !ChampNombre::valeur(field->text()))
            return ChampManquant{2, field};
    for (const Triple& triple : m_controleursElevesParClasse)
        for (TextFormField* field : triple)
            if (field->text().trimmed().isEmpty())
                return ChampManquant{2, field};
    return std::nullopt;
}

// Judged by the first character of the trimester's text, so any wording starting with 2 or 3
// qualifies; with no trimester chosen the answer is no.
bool SaisieStatistiquesEcolePage::_peutReconduire() const
{
    return m_trimestre && (m_trimestre->startsWith(QLatin1Char('2')) || m_trimestre->startsWith(QLatin1Char('3')));
}

// Builds the row under the same column names the constructor reads, so a saved draft reopens with
// its fields and its step. An unset choice or an unreadable total becomes null, not 0, which keeps
// "not entered" apart from a real zero.
SqlRow SaisieStatistiquesEcolePage::_valeurs(bool terminee) const
{
    auto texteOuNul = [](const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); };
    SqlRow valeurs{{QStringLiteral("annee_scoalire"), texteOuNul(m_anneeScolaire)},
                   {QStringLiteral("trimestre"), texteOuNul(m_trimestre)},
                   {QStringLiteral("niveau_option"), texteOuNul(m_niveauOption)}};
    for (const QString& key : kTotaux) {
        const std::optional<qint64> value = ChampNombre::valeur(m_controleursTotaux.value(key)->text());
        valeurs.insert(key, value ? QVariant::fromValue(*value) : QVariant());
    }
    QStringList salles;
    for (TextFormField* field : m_controleursSalles)
        salles.append(field->text());
    QList<QStringList> triples;
    for (const Triple& triple : m_controleursElevesParClasse)
        triples.append({triple[0]->text(), triple[1]->text(), triple[2]->text()});
    valeurs.insert(QStringLiteral("nbre_salle"), encoderSalles(salles));
    valeurs.insert(QStringLiteral("nbre_eleve_par_classe"), encoderParClasse(triples));
    valeurs.insert(QStringLiteral("etape_saisie"), etape());
    valeurs.insert(QStringLiteral("terminee"), terminee ? 1 : 0);
    return valeurs;
}

// ---- Actions ----

QCoro::Task<void> SaisieStatistiquesEcolePage::_allerEtape(int cible)
{
    // Going back is never questioned; only a move forward passes the check of the step being left.
    if (cible > etape()) {
        const StillShown shown(this);
        // The wait comes first in the condition and the page test after it, because the page may
        // have been closed while the question was open.
        if (!co_await _confirmerIncoherence(etape()) || !shown)
            co_return;
    }
    afficherEtape(cible);
}

// Serves the main button on every step: it moves on from the first two and, on the last, starts
// the finished save. A save already running makes the press do nothing.
QCoro::Task<void> SaisieStatistiquesEcolePage::_continuer()
{
    if (enregistrementEnCours())
        co_return;
    const StillShown shown(this);
    if (!co_await _confirmerIncoherence(etape()) || !shown)
        co_return;
    if (etape() == 2)
        co_await _enregistrer();
    else
        afficherEtape(etape() + 1);
}

// Finishing demands everything a draft does not: the three choices, the totals, every class field
// and at least one class. Each refusal brings the step concerned to the front where it is known,
// and the row is written only after the consistency check is accepted.
QCoro::Task<void> SaisieStatistiquesEcolePage::_enregistrer()
{
    if (!m_anneeScolaire || !m_trimestre || !m_niveauOption) {
        afficherEtape(0);
        co_return;
    }
    const bool totaux = _champsRemplis();
    const std::optional<ChampManquant> manquant = premierChampManquant();
    // A level without classes leaves no room field, so no field is reported missing; the empty
    // list is tested for that case.
    if (!totaux || manquant || m_controleursSalles.isEmpty()) {
        message(QStringLiteral("Complétez toutes les étapes avant de terminer."));
        if (manquant) {
            afficherEtape(manquant->etape);
            // The step has to be on display first, or the field could be neither scrolled to nor
            // given the keyboard.
            FieldReveal::reveal(manquant->champ, manquant->champ->input());
        }
        co_return;
    }
    const StillShown shown(this);
    const bool oui = co_await _confirmerIncoherence(2);
    if (!shown)
        co_return;
    if (!oui) {
        afficherEtape(2);
        co_return;
    }
    co_await _ecrire(true, QStringLiteral("Enregistrement impossible : "));
}

// No check of completeness or consistency here: a draft may be saved from any step with fields
// still blank.
QCoro::Task<void> SaisieStatistiquesEcolePage::_enregistrerBrouillon()
{
    if (enregistrementEnCours())
        co_return;
    co_await _ecrire(false, QStringLiteral("Brouillon impossible à enregistrer : "));
}

// Writes the row finished or as a draft, then closes; a failure is said with its prefix.
QCoro::Task<void> SaisieStatistiquesEcolePage::_ecrire(bool terminee, QString echec)
{
    const StillShown shown(this);
    // Set before the first wait, so that a second press finds the save under way and returns; the
    // next call then greys the draft button.
    setEnregistrement(true);
    surEtapeAffichee();
    // The values and the identifier are copied before the wait, so what is written is what the
    // fields held when the button was pressed.
    const SqlRow valeurs = _valeurs(terminee);
    const std::optional<QString> existante = m_uuid;
    const QString ecoleUuid = m_ecole.textOr(QStringLiteral("uuid"));
    std::optional<QString> ecrite = existante;
    try {
        AppDatabase& store = AppDatabase::instance();
        // A known identifier means the row exists and is updated; otherwise an insert creates it
        // for the school and returns the new one.
        if (existante)
            co_await store.updateStatistiquesEcole(*existante, valeurs);
        else
            ecrite = co_await store.insertStatistiquesEcole(ecoleUuid, valeurs);
    } catch (...) {
        if (!shown)
            co_return;
        // After a failure the page stays open with its entries and the buttons come back, so the
        // user can try again.
        setEnregistrement(false);
        surEtapeAffichee();
        message(echec + errorText(std::current_exception()));
        co_return;
    }
    if (!shown)
        co_return;
    // Kept only once the write has succeeded; a failed insert leaves it unset and the next attempt
    // inserts again.
    m_uuid = ecrite;
    fermerApresEnregistrement();
}

// Fetches the statistics of the earlier trimester for the same year, school and level, and copies
// into the form only what belongs to the step on screen. Nothing is saved by it; the values stay
// editable until a save.
QCoro::Task<void> SaisieStatistiquesEcolePage::_reconduire()
{
    if (!_peutReconduire() || !m_anneeScolaire || !m_trimestre || !m_niveauOption || m_reconductionEnCours)
        co_return;
    const StillShown shown(this);
    // Raised before the wait, so that a second press cannot start another fetch while this one
    // runs.
    m_reconductionEnCours = true;
    m_reconduire->setBusy(true);
    std::optional<SqlRow> precedente;
    bool echec = false;
    try {
        precedente = co_await AppDatabase::instance().getStatistiquesPrecedentes(
            {*m_anneeScolaire, m_ecole.textOr(QStringLiteral("uuid")), *m_niveauOption, *m_trimestre});
    } catch (...) {
        echec = true;
    }
    // Tested before the flag and the button are reset, since both belong to the page and may be
    // gone with it.
    if (!shown)
        co_return;
    m_reconductionEnCours = false;
    m_reconduire->setBusy(false);
    if (echec) {
        message(QStringLiteral("Aucune statistique trouvée au trimestre précédent."));
        co_return;
    }
    if (!precedente) {
        message(QStringLiteral("Aucune statistique trouvée au trimestre précédent."));
        co_return;
    }
    const int nombre = static_cast<int>(labels().size());
    // The step is read after the wait, so the values go to the one then on display. The rooms step
    // takes only the rooms, and the pupils step takes the totals and the classes.
    if (etape() == 1) {
        reconstruireSalles(lireSalles(precedente->value(QStringLiteral("nbre_salle")), nombre));
    } else if (etape() == 2) {
        for (const QString& key : kTotaux) {
            const QString value = ChampNombre::texte(precedente->value(key));
            // A total absent from the earlier row is filled in as 0, whereas an absent class count
            // stays blank.
            ChampNombre::remplir(m_controleursTotaux.value(key), value.isEmpty() ? QStringLiteral("0") : value);
        }
        reconstruireParClasse(lireParClasse(precedente->value(QStringLiteral("nbre_eleve_par_classe")), nombre));
    }
}

// The hooks below cannot wait, so they start the coroutine and return at once; the answer to a
// question or the end of a save is handled inside it.
void SaisieStatistiquesEcolePage::surEntete(int cible)
{
    UnawaitedTask::start(_allerEtape(cible));
}

void SaisieStatistiquesEcolePage::surSuivant()
{
    UnawaitedTask::start(_continuer());
}

void SaisieStatistiquesEcolePage::surEnregistrer()
{
    UnawaitedTask::start(_enregistrerBrouillon());
}
