/*
 * Builds the receipt of one payment as a list of PDF nodes and offers it as bytes or in a preview.
 * Both ways meet in document: generer bundles its arguments into an Entree and serialises the
 * result, while ouvrirApercu gives the preview a builder that does the same on demand. The small
 * helpers make the ticket's rows, labels and dashed rules, and leave document to decide which rows
 * appear. Amounts become whole cents before they are added or subtracted, and become text only
 * when a row is made.
 */
#include "pages/student/recu_paiement_pdf.h"

#include "pages/student/record_format.h"
#include "store/display_date_text.h"

#include "platform/core/clock.h"
#include "platform/core/pdf_padding.h"
#include "platform/core/pdf_row.h"
#include "platform/core/pdf_space.h"
#include "platform/core/pdf_text.h"
#include "platform/core/pdf_writer.h"
#include "platform/ui/print_preview_dialog.h"

#include <chrono>
#include <cmath>

namespace {

const PdfTextStyle texteTicket{8, false, Qt::black};
constexpr double kEcartValeur = 5;

// The ticket stays one page whatever its texts: one too long for its place ends with "…".
constexpr int kLignesEnTete = 3;
constexpr int kLignesValeur = 3;
constexpr int kLignesObservation = 4;

// Amounts are compared in cents so that 8.2 + 1.7 + 0.1 pays a cost of 10 exactly.
qint64 enCentimes(double montant)
{
    return qint64(std::llround(montant * 100));
}

QString montantTexte(qint64 centimes, const QString& monnaie)
{
    return RecordFormat::montantCents(centimes) + QLatin1Char(' ') + monnaie;
}

// Each row is rounded to cents before it is added, so the total matches the amounts as printed:
// three rows of 3.333 count 333 each and give 9.99, not 10. A row without an amount counts as 0.
qint64 totalCentimes(const SqlRows& lignes)
{
    qint64 total = 0;
    for (const SqlRow& ligne : lignes)
        total += enCentimes(ligne.real(QStringLiteral("montant")).value_or(0));
    return total;
}

// Nothing means that the row or the value is missing, while a value made only of spaces comes back
// as an empty string. Callers therefore test for both before they print a line.
std::optional<QString> texteNettoye(const std::optional<SqlRow>& ligne, const QString& colonne)
{
    if (!ligne)
        return std::nullopt;
    const std::optional<QString> valeur = ligne->text(colonne);
    if (!valeur)
        return std::nullopt;
    return valeur->trimmed();
}

QString numeroRecu(const SqlRow& paiement)
{
    const QString uuid = paiement.textOr(QStringLiteral("uuid"));
    // The first eight characters of the uuid are enough for a printed number. Without a uuid the
    // clock's milliseconds are used, so building the same ticket again then gives another number.
    if (!uuid.isEmpty())
        return uuid.left(8);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return QString::number(qint64(ms.count()));
}

PdfNodePtr ticketCentre(const QString& texte, const PdfTextStyle& style)
{
    return PdfText::make(texte, style, PdfAlign::center, kLignesEnTete);
}

PdfNodePtr ticketLabel(const QString& texte)
{
    return PdfPadding::vertical(PdfText::make(texte, texteTicket.asBold()), 0, 3);
}

// The label has a fixed width of 48 and the value takes what is left, so the values of all rows
// start at the same place. A value may wrap over the given number of lines.
PdfNodePtr ticketRow(const QString& label, const QString& valeur, int lignes = kLignesValeur)
{
    // The gap keeps a label that nearly fills its column ("Net à payer") apart from its value.
    const PdfNodePtr texte =
        PdfPadding::make(PdfText::make(valeur, texteTicket, PdfAlign::left, lignes), QMarginsF(kEcartValeur, 0, 0, 0));
    const PdfNodePtr ligne = PdfRow::make({PdfRow::fixed(PdfText::make(label, texteTicket.asBold()), 48),
                                           PdfRow::flexible(texte)});
    return PdfPadding::vertical(ligne, 1.5, 1.5);
}

// The rule is text, 32 dashes in the ticket's own font, and goes through the same centred node as
// the headings.
PdfNodePtr ticketLine()
{
    return PdfPadding::vertical(ticketCentre(QString(32, QLatin1Char('-')), texteTicket), 4, 4);
}

} // namespace

PageFormat RecuPaiementPdf::formatRecu()
{
    return PageFormat::fromMillimetres(80, 210, 4);
}

QString RecuPaiementPdf::nomFichier(const SqlRow& paiement)
{
    // The file name takes the whole uuid, where the ticket prints only its first eight characters.
    const std::optional<QString> uuid = paiement.text(QStringLiteral("uuid"));
    return QStringLiteral("recu-") + uuid.value_or(QStringLiteral("paiement")) + QStringLiteral(".pdf");
}

QString RecuPaiementPdf::libelleAnnee(const SqlRows& annees, const std::optional<QString>& anneeUuid)
{
    for (const SqlRow& annee : annees) {
        const QString label = annee.textOr(QStringLiteral("annee"));
        // The uuid is tested first because two empty optionals compare equal: without that test, a
        // student with no year would match a year row that has no uuid.
        if (anneeUuid && annee.text(QStringLiteral("uuid")) == anneeUuid && !label.isEmpty())
            return label;
    }
    return {};
}

PdfDocument RecuPaiementPdf::document(const Entree& entree)
{
    const std::optional<QString> nomEcole = texteNettoye(entree.ecole, QStringLiteral("nom"));
    const std::optional<QString> sigle = texteNettoye(entree.ecole, QStringLiteral("sigle"));
    const std::optional<QString> adresse = texteNettoye(entree.ecole, QStringLiteral("adresse"));
    const QString& monnaie = entree.monnaie;
    const qint64 montant = enCentimes(entree.paiement.real(QStringLiteral("montant")).value_or(0));
    const QString date = DisplayDateText::shown(entree.paiement.text(QStringLiteral("date_paiement")), QString());
    const std::optional<QString> observation = entree.paiement.text(QStringLiteral("observation"));
    const QString nomFrais = entree.frais.textOr(QStringLiteral("nom"));
    // Stays empty when the fee has no cost. The total, net and remainder rows are then left out,
    // while the reduction and the amount paid are still printed.
    const std::optional<double> cout = entree.frais.real(QStringLiteral("cout"));
    const qint64 reduit = totalCentimes(entree.reductions);

    QList<PdfNodePtr> lignes;
    // A missing or blank school name is replaced, so the ticket always opens with a heading; the
    // short name and the address are simply skipped.
    lignes << ticketCentre(nomEcole && !nomEcole->isEmpty() ? *nomEcole : QStringLiteral("ÉCOLE"),
                           texteTicket.asBold().withSize(11));
    if (sigle && !sigle->isEmpty())
        lignes << ticketCentre(*sigle, texteTicket);
    if (adresse && !adresse->isEmpty())
        lignes << ticketCentre(*adresse, texteTicket);
    lignes << ticketLine() << ticketCentre(QStringLiteral("REÇU DE PAIEMENT"), texteTicket.asBold())
           << PdfSpace::make(4) << ticketRow(QStringLiteral("Reçu"), QLatin1Char('#') + numeroRecu(entree.paiement))
           << ticketRow(QStringLiteral("Date"), date.isEmpty() ? QStringLiteral("--") : date) << ticketLine();

    const EleveItem& eleve = entree.eleve;
    lignes << ticketLabel(QStringLiteral("ÉLÈVE")) << ticketRow(QStringLiteral("Nom"), eleve.nomComplet());
    if (!entree.anneeLabel.isEmpty())
        lignes << ticketRow(QStringLiteral("Année"), entree.anneeLabel);
    lignes << ticketRow(QStringLiteral("Classe"), eleve.classeNom);
    if (eleve.salleNom && !eleve.salleNom->isEmpty())
        lignes << ticketRow(QStringLiteral("Salle"), *eleve.salleNom);
    if (eleve.matriculeEpst && !eleve.matriculeEpst->isEmpty())
        lignes << ticketRow(QStringLiteral("Matricule"), *eleve.matriculeEpst);
    lignes << ticketLine();

    lignes << ticketLabel(QStringLiteral("PAIEMENT")) << ticketRow(QStringLiteral("Frais"), nomFrais);
    std::optional<qint64> net;
    if (cout) {
        // Reductions larger than the cost bring the net to 0, never below. A cost of 100 with 30
        // of reductions gives 10000 - 3000 = 7000 cents, printed as 70; a cost of 20 with the same
        // reductions gives 0.
        net = std::max<qint64>(enCentimes(*cout) - reduit, 0);
        lignes << ticketRow(QStringLiteral("Total frais"), montantTexte(enCentimes(*cout), monnaie));
    }
    if (reduit > 0)
        lignes << ticketRow(QStringLiteral("Réduction"), montantTexte(reduit, monnaie));
    if (net)
        lignes << ticketRow(QStringLiteral("Net à payer"), montantTexte(*net, monnaie));
    lignes << ticketRow(QStringLiteral("Montant payé"), montantTexte(montant, monnaie));
    if (net) {
        // Subtracts every row of paiements, not the printed payment by itself, which must be among
        // those rows to count. With a net of 70 and payments of 40 and 20, 1000 cents remain and
        // the row shows 10. Paying more than the net shows 0.
        const qint64 reste = *net - totalCentimes(entree.paiements);
        lignes << ticketRow(QStringLiteral("Reste"), montantTexte(std::max<qint64>(reste, 0), monnaie));
    }
    if (observation && !observation->trimmed().isEmpty())
        lignes << ticketRow(QStringLiteral("Obs."), observation->trimmed(), kLignesObservation);
    lignes << ticketLine() << ticketCentre(QStringLiteral("Merci pour votre paiement"), texteTicket.asBold())
           << PdfSpace::make(2) << ticketCentre(QStringLiteral("Document généré par Dorvel"), texteTicket.withSize(7));

    PdfSection page;
    page.format = formatRecu();
    page.body = lignes;
    return PdfDocument{{page}};
}

QCoro::Task<QByteArray> RecuPaiementPdf::generer(QString anneeLabel, std::optional<SqlRow> ecole, EleveItem eleve,
                                                 SqlRow frais, SqlRow paiement, QString monnaie, SqlRows reductions,
                                                 SqlRows paiements)
{
    // The braces fill Entree in the order of its fields. frais and paiement share a type, as do
    // reductions and paiements, so swapping two of them would still compile and print the wrong
    // figures.
    const Entree entree{std::move(anneeLabel), std::move(ecole), std::move(eleve), std::move(frais),
                        std::move(paiement), std::move(monnaie), std::move(reductions), std::move(paiements)};
    co_return co_await PdfWriter::serialise(document(entree));
}

// The returned function owns its Entree and can outlive the caller's. Each call builds the
// document anew from that data.
PrintPreview::DocumentBuilder RecuPaiementPdf::constructeur(Entree entree)
{
    // The ticket keeps its own format whatever the preview or the printer asks for.
    return [entree = std::move(entree)](PageFormat) { return PdfWriter::serialise(document(entree)); };
}

QCoro::Task<> RecuPaiementPdf::ouvrirApercu(QWidget* parent, Entree entree)
{
    PrintPreviewDialog::Options options;
    options.title = QStringLiteral("Aperçu du reçu");
    options.icon = MaterialIcon::Kind::receipt;
    options.fileName = nomFichier(entree.paiement);
    options.initialFormat = formatRecu();
    options.builder = constructeur(entree);
    // The width is 520 unless the window is narrower than 568. The height is 86 % of the window's,
    // but leaves at least 48 free: a window 800 high gives 688, while one 300 high gives 252
    // instead of 258.
    options.size = [](QSize window) {
        return QSize(std::min(520, window.width() - 48), std::min(int(window.height() * 0.86), window.height() - 48));
    };
    co_await PrintPreviewDialog::show(parent, std::move(options));
}
