/*
 * Turns the schools' finished statistics rows into a PDF report and offers it in a preview dialog.
 * document() groups the rows by key, builds one section a group, pupils before staff, and falls
 * back to a single notice page when no group exists. A section joins a header, a line of figures
 * and a table, whose per-class cells come from text columns split on "|" and ";". The readers at
 * the top absorb absent or unreadable values, so a bad count prints as 0 instead of stopping the
 * report. Both generer() and the dialog's builder go through document().
 */
#include "pages/statistics/rapport_statistiques_pdf.h"

#include "models/school_statistics_options.h"
#include "platform/core/pdf_column.h"
#include "platform/core/pdf_padding.h"
#include "platform/core/pdf_row.h"
#include "platform/core/pdf_rule.h"
#include "platform/core/pdf_space.h"
#include "platform/core/pdf_table.h"
#include "platform/core/pdf_text.h"
#include "platform/core/pdf_wrap.h"
#include "platform/core/pdf_writer.h"
#include "platform/ui/print_preview_dialog.h"
#include "sqlite/sql_row.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

const PdfTextStyle styleCourant{10, false, Qt::black};
const PdfTextStyle styleEntete{6, true, Qt::black};
const PdfTextStyle styleCellule{5.5, false, Qt::black};
const QColor grisFin(0x9E, 0x9E, 0x9E);
// The same grey and the same 0.4 width are used for the horizontal rule in titreSurSousColonnes();
// change them together, or the inner lines of a cell no longer match.
const PdfRow::Separator separateurFin{0.4, grisFin};
const QMarginsF margeSousCellule(1, 2, 1, 2);

// Covers both an invalid variant and a typed one holding null, so the readers below need a single
// test.
bool estNul(const QVariant& valeur)
{
    return !valeur.isValid() || valeur.isNull();
}

// A text cell: the value's text form; a real number in its shortest exact form, ".0" after a
// whole one.
QString texte(const QVariant& valeur)
{
    if (estNul(valeur))
        return {};
    if (valeur.typeId() == QMetaType::Double || valeur.typeId() == QMetaType::Float) {
        const double d = valeur.toDouble();
        // Settled before the magnitude test: NaN compares false with both bounds and would fall
        // into the exponent form.
        if (!std::isfinite(d))
            return std::isnan(d) ? QStringLiteral("NaN") : (d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
        const double magnitude = std::abs(d);
        // Plain decimals from 1e-6 up to, but not including, 1e21, and the exponent form outside:
        // 0.5 stays "0.5", 1e21 becomes "1e+21". Zero has its own test because it lies below the
        // lower bound.
        const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
        QString s = QString::number(d, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
        // A whole number in plain form has no dot, so 3 becomes "3.0"; an exponent form is left
        // alone, since a suffix after the exponent would spoil it.
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    return valeur.toString();
}

// A number cell: the value as a number cut to a whole one; missing or unreadable counts 0.
qint64 nombre(const QVariant& valeur)
{
    if (estNul(valeur))
        return 0;
    bool ok = false;
    const double d = valeur.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? qint64(std::trunc(d)) : 0;
}

// One whole number of a per-class column, trimmed; 0 when it does not read.
qint64 entierDecimal(const QString& piece)
{
    bool ok = false;
    // Stricter than nombre(): only a base 10 whole number reads, so " 12 " gives 12 while "12.5"
    // gives 0.
    const qint64 n = piece.trimmed().toLongLong(&ok, 10);
    return ok ? n : 0;
}

// A row counts as finished unless its flag reads as zero: 0, "0" and "0.0" exclude it, while an
// absent flag, 1 or a text that is no number lets it through. sectionsDe() drops the excluded rows
// before any grouping or counting.
bool terminee(const SqlRow& ligne)
{
    const QVariant valeur = ligne.value(QStringLiteral("terminee"));
    if (estNul(valeur))
        return true;
    bool ok = false;
    const double d = valeur.toString().trimmed().toDouble(&ok);
    return !(ok && d == 0);
}

// Trimming makes "2 " and "2" share one section; a value that is absent or only spaces takes the
// given wording, which then groups and sorts like any other key part.
QString partieCle(const QVariant& valeur, const QString& absente)
{
    const QString t = texte(valeur).trimmed();
    return t.isEmpty() ? absente : t;
}

// A finished statistics row beside the identity and location of its school.
struct LigneRapport {
    SqlRow statistique;
    QString nom;
    QString idDinacope;
    QString arrete;
    QString adresse;
    QString regime;
    QString chef;
    QString telephone;
    // The location stays as stored and becomes text only when its cell is made, so an absent
    // coordinate prints as an empty cell and not as 0.
    QVariant latitude;
    QVariant longitude;
    QVariant altitude;
    QVariant precision;

    // Absent or unreadable counts come back as 0 through nombre(), so callers can add them up
    // without a check.
    qint64 n(const char* colonne) const { return nombre(statistique.value(QString::fromLatin1(colonne))); }
};

LigneRapport ligneRapport(const SqlRow& statistique, const SqlRow& ecole)
{
    auto t = [&ecole](const char* colonne) { return texte(ecole.value(QString::fromLatin1(colonne))); };
    // The values follow the declaration order of LigneRapport's fields. Change both lists
    // together: the first ones after the row are all strings, so a swap would still compile and
    // put a value under the wrong title.
    return LigneRapport{statistique, t("nom_etablissement"), t("id_dinacope"), t("arrete"), t("adresse_etablissement"),
                        t("type_ecole"), t("nom_chef_etab"), t("telephone"), ecole.value(QStringLiteral("latitude")),
                        ecole.value(QStringLiteral("longitude")), ecole.value(QStringLiteral("altitude")),
                        ecole.value(QStringLiteral("precision"))};
}

// Sections by key; QMap keeps the keys sorted part after part by UTF-16 code units.
struct Sections {
    QMap<QStringList, QList<LigneRapport>> eleves;
    QMap<QStringList, QList<LigneRapport>> personnel;
};

// Walks every school once and files each finished row under its key, together with that school's
// identity. A key appears only when a row is added to it, so no section is ever empty. Within a
// section the rows keep the order of the schools and of their rows, which parNom() relies on for
// equal names.
Sections sectionsDe(const QList<ResumeEcole>& resumes)
{
    Sections sections;
    for (const ResumeEcole& resume : resumes) {
        const SqlRow& ecole = resume.fiche;
        for (const SqlRow& ligne : resume.statistiques) {
            if (!terminee(ligne))
                continue;
            // Three parts for pupils: the level belongs to the key because it decides the class
            // columns, and one table can hold only one set of them.
            const QStringList cle{partieCle(ligne.value(QStringLiteral("annee_scoalire")), QStringLiteral("Année non définie")),
                                  partieCle(ligne.value(QStringLiteral("trimestre")), QStringLiteral("Trimestre non défini")),
                                  partieCle(ligne.value(QStringLiteral("niveau_option")), QStringLiteral("Niveau non défini"))};
            sections.eleves[cle] << ligneRapport(ligne, ecole);
        }
        for (const SqlRow& ligne : resume.statistiquesPersonnel) {
            if (!terminee(ligne))
                continue;
            // Two parts only, as the staff columns do not depend on a level; enteteDePage() tells
            // the two kinds of key apart by this length.
            const QStringList cle{partieCle(ligne.value(QStringLiteral("annee_scoalire")), QStringLiteral("Année non définie")),
                                  partieCle(ligne.value(QStringLiteral("trimestre")), QStringLiteral("Trimestre non défini"))};
            sections.personnel[cle] << ligneRapport(ligne, ecole);
        }
    }
    return sections;
}

// Takes its own copy to sort, leaving the section's list untouched. The sort is stable, so several
// rows of one school stay in their incoming order; names compare by UTF-16 code units, like the
// keys.
QList<LigneRapport> parNom(QList<LigneRapport> lignes)
{
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const LigneRapport& a, const LigneRapport& b) { return a.nom < b.nom; });
    return lignes;
}

// Counts distinct names and not rows: a school with two rows in the section adds 1 here but 2 to
// the "Fiches statistiques" figure.
int nombreEtablissements(const QList<LigneRapport>& lignes)
{
    QSet<QString> noms;
    for (const LigneRapport& ligne : lignes)
        noms.insert(ligne.nom);
    return int(noms.size());
}

// Cell builders.

PdfNodePtr sousCellule(const QString& valeur, const PdfTextStyle& style)
{
    return PdfPadding::make(PdfText::make(valeur, style, PdfAlign::center), margeSousCellule);
}

PdfNodePtr enteteSimple(const QString& valeur)
{
    return PdfText::make(valeur, styleEntete, PdfAlign::center);
}

PdfNodePtr sousEntete(const QString& valeur)
{
    return sousCellule(valeur, styleEntete);
}

// Used for header sub-columns and for data cells alike, so that the thin separators of both come
// from the same layout and line up down the table.
PdfNodePtr cotesACotes(const QList<PdfNodePtr>& noeuds)
{
    QList<PdfRow::Cell> cellules;
    for (const PdfNodePtr& noeud : noeuds)
        cellules << PdfRow::flexible(noeud);
    return PdfRow::make(cellules, PdfRow::Placement::center, separateurFin);
}

// The title over a thin grey rule, the sub-columns under it down to the cell's bottom.
PdfNodePtr titreSurSousColonnes(const QString& titre, const QList<PdfNodePtr>& sousColonnes)
{
    return PdfColumn::filling({PdfPadding::make(enteteSimple(titre), margeSousCellule), PdfRule::make(0.4, grisFin),
                               cotesACotes(sousColonnes)});
}

// Only the middle letter varies: "G" for pupils, "H" for staff. The order total, middle, girls or
// women is the one celluleTriple() fills.
PdfNodePtr enteteCategorieTriple(const QString& titre, const QString& milieu)
{
    return titreSurSousColonnes(titre, {sousEntete(QStringLiteral("T")), sousEntete(milieu), sousEntete(QStringLiteral("F"))});
}

// One sub-column a label, in label order. celluleSalles() must be given the same number of
// classes, or the counts would stand under the wrong titles.
PdfNodePtr enteteSalles(const QStringList& libelles)
{
    QList<PdfNodePtr> colonnes;
    for (const QString& libelle : libelles)
        colonnes << sousEntete(RapportStatistiquesPdf::libelleCourt(libelle));
    return titreSurSousColonnes(QStringLiteral("Nombre salle"), colonnes);
}

// Two levels of headers: each class title has its own T, G, F under it. The data side mirrors this
// nesting in celluleElevesParClasse(), a row of classes each holding a triple.
PdfNodePtr enteteElevesParClasse(const QStringList& libelles)
{
    QList<PdfNodePtr> classes;
    for (const QString& libelle : libelles) {
        classes << PdfColumn::filling({sousEntete(RapportStatistiquesPdf::libelleCourt(libelle)),
                                       cotesACotes({sousEntete(QStringLiteral("T")), sousEntete(QStringLiteral("G")),
                                                    sousEntete(QStringLiteral("F"))})});
    }
    return titreSurSousColonnes(QStringLiteral("Élèves par classe"), classes);
}

PdfNodePtr celluleTexte(const QString& valeur)
{
    return PdfText::make(valeur, styleCellule);
}

PdfNodePtr celluleTriple(qint64 total, qint64 milieu, qint64 filles)
{
    return cotesACotes({sousCellule(QString::number(total), styleCellule), sousCellule(QString::number(milieu), styleCellule),
                        sousCellule(QString::number(filles), styleCellule)});
}

// Always yields as many cells as the header has classes, whatever the stored text holds: with 4
// classes, "3|2" gives 3, 2, 0, 0, and with 1 class it gives 3 alone.
PdfNodePtr celluleSalles(const LigneRapport& ligne, int classes)
{
    const QStringList pieces = texte(ligne.statistique.value(QStringLiteral("nbre_salle"))).split(QLatin1Char('|'));
    QList<PdfNodePtr> colonnes;
    for (int i = 0; i < classes; ++i)
        colonnes << sousCellule(QString::number(i < pieces.size() ? entierDecimal(pieces[i]) : 0), styleCellule);
    return cotesACotes(colonnes);
}

// Classes are separated by "|" and the three counts of a class by ";". With 2 classes,
// "40;18;22|35;20" gives 40, 18, 22 and then 35, 20, 0.
PdfNodePtr celluleElevesParClasse(const LigneRapport& ligne, int classes)
{
    const QStringList entrees =
        texte(ligne.statistique.value(QStringLiteral("nbre_eleve_par_classe"))).split(QLatin1Char('|'));
    QList<PdfNodePtr> colonnes;
    for (int i = 0; i < classes; ++i) {
        // A class beyond the stored entries gets an empty list, so all three of its counts become
        // 0 below.
        const QStringList pieces = i < entrees.size() ? entrees[i].split(QLatin1Char(';')) : QStringList();
        auto piece = [&pieces](int j) { return j < pieces.size() ? entierDecimal(pieces[j]) : 0; };
        colonnes << celluleTriple(piece(0), piece(1), piece(2));
    }
    return cotesACotes(colonnes);
}

// Columns 1 to 11 of both tables: the school's identity and location.
QList<PdfNodePtr> entetesIdentite()
{
    QList<PdfNodePtr> cellules;
    for (const char* titre : {"Établissement", "ID DINACOPE", "N° arrêté", "Adresse", "Régime", "Chef d'établissement",
                              "Téléphone", "Latitude", "Longitude", "Altitude", "Précision"})
        cellules << enteteSimple(QString::fromUtf8(titre));
    return cellules;
}

// Eleven relative widths, one for each title of entetesIdentite() and in the same order. The
// "Régime" column is the only one whose weight differs between the two tables.
QList<double> poidsIdentite(double regime)
{
    return {2.0, 1.1, 1.1, 1.8, regime, 1.6, 1.2, 0.9, 0.9, 0.75, 0.75};
}

// Same order as entetesIdentite() and poidsIdentite(); a column added, removed or moved has to
// change in all three.
QList<PdfNodePtr> cellulesIdentite(const LigneRapport& ligne)
{
    return {celluleTexte(ligne.nom),       celluleTexte(ligne.idDinacope),       celluleTexte(ligne.arrete),
            celluleTexte(ligne.adresse),   celluleTexte(ligne.regime),           celluleTexte(ligne.chef),
            celluleTexte(ligne.telephone), celluleTexte(texte(ligne.latitude)),  celluleTexte(texte(ligne.longitude)),
            celluleTexte(texte(ligne.altitude)), celluleTexte(texte(ligne.precision))};
}

PdfTable::Look apparenceTableau()
{
    PdfTable::Look look;
    look.borderWidth = 0.5;
    look.borderColor = QColor(0x61, 0x61, 0x61);
    look.headerBackground = QColor(0xE0, 0xE0, 0xE0);
    look.cellPadding = QMarginsF(2, 2, 2, 2);
    return look;
}

// Builds the pupil table: eleven identity columns, the totals, the rooms and the pupils by class.
// The header row comes first in the list, and every row has 14 cells to match the 14 weights.
PdfNodePtr tableauEleves(const QList<LigneRapport>& lignes, const QStringList& libelles)
{
    const int n = int(libelles.size());
    QList<double> poids = poidsIdentite(1.3);
    // The last two columns widen with the number of classes so that the sub-columns keep their
    // share: 6 classes give weights 3.9 and 8.7, 3 classes give 1.95 and 4.35.
    poids << 1.5 << 0.65 * n << 1.45 * n;
    QList<QList<PdfNodePtr>> rangees;
    rangees << (entetesIdentite() << enteteCategorieTriple(QStringLiteral("Élèves"), QStringLiteral("G"))
                                  << enteteSalles(libelles) << enteteElevesParClasse(libelles));
    for (const LigneRapport& ligne : lignes) {
        rangees << (cellulesIdentite(ligne)
                    << celluleTriple(ligne.n("nbre_eleve"), ligne.n("nbre_eleve_garcon"), ligne.n("nbre_eleve_fille"))
                    << celluleSalles(ligne, n) << celluleElevesParClasse(ligne, n));
    }
    return PdfTable::make(poids, rangees, apparenceTableau());
}

// Same identity columns as the pupil table, then three equal triples for the staff categories.
// Each data triple must stay in the order of the header triples, since position alone links them.
PdfNodePtr tableauPersonnel(const QList<LigneRapport>& lignes)
{
    QList<double> poids = poidsIdentite(1.2);
    poids << 1.5 << 1.5 << 1.5;
    QList<QList<PdfNodePtr>> rangees;
    rangees << (entetesIdentite() << enteteCategorieTriple(QStringLiteral("Enseignants"), QStringLiteral("H"))
                                  << enteteCategorieTriple(QStringLiteral("Administratifs"), QStringLiteral("H"))
                                  << enteteCategorieTriple(QStringLiteral("Ouvriers"), QStringLiteral("H")));
    for (const LigneRapport& ligne : lignes) {
        rangees << (cellulesIdentite(ligne)
                    << celluleTriple(ligne.n("nbre_enseignant"), ligne.n("nbre_enseignant_homme"),
                                     ligne.n("nbre_enseignant_femme"))
                    << celluleTriple(ligne.n("nbre_administratif"), ligne.n("nbre_administratif_h"),
                                     ligne.n("nbre_administratif_f"))
                    << celluleTriple(ligne.n("nbre_ouvrier"), ligne.n("nbre_ouvrier_h"), ligne.n("nbre_ouvrier_f")));
    }
    return PdfTable::make(poids, rangees, apparenceTableau());
}

PdfNodePtr enteteDePage(const QString& titre, const QStringList& cle, const QString& filtres)
{
    QList<PdfNodePtr> lignes{PdfText::make(titre, styleCourant.withSize(16).asBold()), PdfSpace::make(3),
                             PdfText::make(cle.at(0) + QStringLiteral(" · ") + cle.at(1),
                                           styleCourant.withSize(12).asBold())};
    // Only a pupil key has a third part; reading it for a staff key would run past the end of the
    // list.
    if (cle.size() > 2) {
        lignes << PdfSpace::make(2)
               << PdfText::make(QStringLiteral("Niveau / option : ") + cle.at(2), styleCourant.withSize(10).asBold());
    }
    lignes << PdfSpace::make(2)
           << PdfText::make(filtres.isEmpty() ? QStringLiteral("Toutes les zones et tous les types") : filtres,
                            styleCourant);
    return PdfColumn::make(lignes);
}

// Builds the texts as PdfText rather than as plain nodes, because the wrapping list holds that
// exact type.
PdfNodePtr chiffres(const QList<QString>& textes)
{
    QList<std::shared_ptr<const PdfText>> elements;
    for (const QString& t : textes)
        elements << std::make_shared<const PdfText>(t, styleCourant);
    return PdfWrap::make(elements, 24, 3);
}

// Gives both kinds of report the same page format, footer and spacing, so a layout change here
// reaches pupils and staff together.
PdfSection sectionDeRapport(PdfNodePtr entete, PdfNodePtr figures, PdfNodePtr tableau)
{
    PdfSection section;
    section.format = RapportStatistiquesPdf::formatRapport();
    section.header = std::move(entete);
    // A function and not a ready node, since the page number and the page total are supplied at
    // the call.
    section.footer = [](int page, int total) {
        return PdfText::make(QStringLiteral("Page %1 / %2").arg(page).arg(total), styleCourant, PdfAlign::right);
    };
    section.body = {std::move(figures), PdfSpace::make(8), std::move(tableau)};
    section.gap = 10;
    return section;
}

// Adds up the boys and girls over the whole section, then joins header, figures and table. The
// level in cle.at(2) chooses the class labels, hence the number of class columns.
PdfSection sectionEleves(const QStringList& cle, const QList<LigneRapport>& lignesSection, const QString& filtres)
{
    const QList<LigneRapport> lignes = parNom(lignesSection);
    qint64 garcons = 0;
    qint64 filles = 0;
    for (const LigneRapport& ligne : lignes) {
        garcons += ligne.n("nbre_eleve_garcon");
        filles += ligne.n("nbre_eleve_fille");
    }
    // The pupil figure is boys plus girls and not the sum of "nbre_eleve", so the three figures
    // always agree: a row with total 100, 48 boys and 50 girls adds 98.
    const PdfNodePtr figures = chiffres({QStringLiteral("Établissements : %1").arg(nombreEtablissements(lignes)),
                                         QStringLiteral("Fiches statistiques : %1").arg(lignes.size()),
                                         QStringLiteral("Eleves : %1").arg(garcons + filles),
                                         QStringLiteral("Garcons : %1").arg(garcons),
                                         QStringLiteral("Filles : %1").arg(filles)});
    return sectionDeRapport(enteteDePage(QStringLiteral("RAPPORT DES STATISTIQUES DES ÉLÈVES"), cle, filtres), figures,
                            tableauEleves(lignes, SchoolStatisticsOptions::classroomLabelsForSchoolLevel(cle.at(2))));
}

PdfSection sectionPersonnel(const QStringList& cle, const QList<LigneRapport>& lignesSection, const QString& filtres)
{
    const QList<LigneRapport> lignes = parNom(lignesSection);
    const PdfNodePtr figures = chiffres({QStringLiteral("Établissements : %1").arg(nombreEtablissements(lignes))});
    return sectionDeRapport(enteteDePage(QStringLiteral("RAPPORT DES STATISTIQUES DU PERSONNEL"), cle, filtres), figures,
                            tableauPersonnel(lignes));
}

// Keeps the document from having no section at all; it is the only section made without a header
// or footer.
PdfSection pageSansStatistique()
{
    PdfSection section;
    section.format = RapportStatistiquesPdf::formatRapport();
    section.centred = true;
    section.body = {PdfText::make(QStringLiteral("Aucune statistique terminée à imprimer."), styleCourant.withSize(14),
                                  PdfAlign::center)};
    return section;
}

} // namespace

PageFormat RapportStatistiquesPdf::formatRapport()
{
    return PageFormat::fromMillimetres(420, 297, 0).withMargins(24);
}

// Empty when nothing is chosen; enteteDePage() then prints its own wording for all zones and
// types. A search " Centre " with the trimester "2" alone gives "École : Centre > 2".
QString RapportStatistiquesPdf::descriptionFiltres(const StatistiquesSelection& selection)
{
    QStringList parties;
    if (!selection.recherche.trimmed().isEmpty())
        parties << QStringLiteral("École : ") + selection.recherche.trimmed();
    for (const std::optional<QString>& choix : {selection.province, selection.provinceEducationnelle, selection.sousProvince,
                                                selection.typeEcole, selection.annee, selection.trimestre}) {
        if (choix && !choix->isEmpty())
            parties << *choix;
    }
    return parties.join(QStringLiteral(" > "));
}

QString RapportStatistiquesPdf::libelleCourt(const QString& libelle)
{
    // Removes the spaces before the word too, so no gap is left behind. The closing word boundary
    // spares longer words such as "années". Static, so the pattern is built once.
    static const QRegularExpression annee(QStringLiteral("\\s+année\\b"), QRegularExpression::UseUnicodePropertiesOption);
    QString court = libelle;
    return court.remove(annee);
}

// The maps iterate in key order, which makes the sections follow year, then trimester, then level.
// The filter text is worked out once because every header carries the same one.
PdfDocument RapportStatistiquesPdf::document(const QList<ResumeEcole>& resumes, const StatistiquesSelection& selection)
{
    const QString description = descriptionFiltres(selection);
    const Sections sections = sectionsDe(resumes);
    PdfDocument document;
    for (auto it = sections.eleves.cbegin(); it != sections.eleves.cend(); ++it)
        document.sections << sectionEleves(it.key(), it.value(), description);
    for (auto it = sections.personnel.cbegin(); it != sections.personnel.cend(); ++it)
        document.sections << sectionPersonnel(it.key(), it.value(), description);
    if (document.sections.isEmpty())
        document.sections << pageSansStatistique();
    return document;
}

// The arguments are taken by value so that they live in the coroutine itself and not in the
// caller's frame.
QCoro::Task<QByteArray> RapportStatistiquesPdf::generer(QList<ResumeEcole> resumes, StatistiquesSelection selection)
{
    co_return co_await PdfWriter::serialise(document(resumes, selection));
}

namespace {
// Holds the one replacement shared by setApercu() and ouvrirApercu(). As a local static it is
// created at first use, whatever the order in which files are initialised.
RapportStatistiquesPdf::Apercu& apercuRemplace()
{
    static RapportStatistiquesPdf::Apercu apercu;
    return apercu;
}
} // namespace

void RapportStatistiquesPdf::setApercu(Apercu apercu)
{
    apercuRemplace() = std::move(apercu);
}

QCoro::Task<> RapportStatistiquesPdf::ouvrirApercu(QWidget* parent, QList<ResumeEcole> resumes,
                                                   StatistiquesSelection selection)
{
    // Works on a copy, so a setApercu() call made while this one is waiting cannot destroy the
    // function being run.
    if (const Apercu apercu = apercuRemplace()) {
        co_await apercu(parent);
        co_return;
    }
    PrintPreviewDialog::Options options;
    options.title = QStringLiteral("Rapport des statistiques école");
    options.icon = MaterialIcon::Kind::assessment;
    options.zoomHint =
        QStringLiteral("Double-cliquez sur une page pour zoomer, puis utilisez la molette ou le pincement.");
    options.fileName = nomFichier();
    options.initialFormat = formatRapport();
    // The report is always A3 landscape, whatever format the preview or the printer asks for.
    options.builder = [resumes = std::move(resumes), selection = std::move(selection)](PageFormat) {
        // The builder owns its copies of the rows and the choice, so it does not depend on this
        // call's arguments, which have been moved from. The document is composed again at each
        // call.
        return PdfWriter::serialise(document(resumes, selection));
    };
    options.size = [](QSize window) { return QSize(int(window.width() * 0.95), int(window.height() * 0.95)); };
    co_await PrintPreviewDialog::show(parent, std::move(options));
}
