/*
 * Computes what each fee costs, has received and still lacks, then adds the fees up by currency.
 * Payments and reductions are first grouped by fee uuid, etat() looks up a fee's groups to get its
 * state, and totauxParDevise() folds those states into totals. Everything is static and works only
 * on the rows passed in.
 */
#include "pages/student/frais_calcul.h"

#include "pages/student/record_format.h"

qint64 FraisCalcul::totalMontant(const SqlRows& rows)
{
    qint64 total = 0;
    for (const SqlRow& row : rows)
        total += RecordFormat::cents(row.real(QStringLiteral("montant")).value_or(0));
    return total;
}

FraisCalcul::Groupes FraisCalcul::grouper(const SqlRows& rows)
{
    Groupes groupes;
    for (const SqlRow& row : rows)
        groupes[row.textOr(QStringLiteral("frais_uuid"))].append(row);
    return groupes;
}

QString FraisCalcul::deviseParDefaut(const SqlRows& frais)
{
    for (const SqlRow& row : frais) {
        const std::optional<QString> devise = row.text(QStringLiteral("sigle_monnaie"));
        if (devise && !devise->isEmpty())
            return *devise;
    }
    return QStringLiteral("USD");
}

QString FraisCalcul::deviseCarte(const SqlRow& frais, const QString& defaut)
{
    return frais.text(QStringLiteral("sigle_monnaie")).value_or(defaut);
}

QString FraisCalcul::deviseComptee(const SqlRow& frais, const QString& defaut)
{
    const std::optional<QString> devise = frais.text(QStringLiteral("sigle_monnaie"));
    return devise && !devise->trimmed().isEmpty() ? *devise : defaut;
}

QString FraisCalcul::devisePaiement(const SqlRow& paiement, const SqlRows& frais)
{
    const QString defaut = deviseParDefaut(frais);
    const QString uuid = paiement.textOr(QStringLiteral("frais_uuid"));
    for (const SqlRow& row : frais)
        if (row.textOr(QStringLiteral("uuid")) == uuid)
            return deviseComptee(row, defaut);
    return defaut;
}

FraisCalcul::Etat FraisCalcul::etat(const SqlRow& frais, const Groupes& paiements, const Groupes& reductions)
{
    const QString uuid = frais.textOr(QStringLiteral("uuid"));
    Etat etat;
    etat.paye = totalMontant(paiements.value(uuid));
    etat.reduction = totalMontant(reductions.value(uuid));
    // A cost of 10 with 3 off and 8 paid gives a net of 700 and a rest of -100, hence complete.
    // Without a cost, net and reste stay empty and the fee is never complete.
    if (const std::optional<double> cout = frais.real(QStringLiteral("cout"))) {
        etat.cout = RecordFormat::cents(*cout);
        etat.net = std::max<qint64>(*etat.cout - etat.reduction, 0);
        etat.reste = *etat.net - etat.paye;
        etat.complet = *etat.reste <= 0;
    }
    return etat;
}

QList<std::pair<QString, FraisCalcul::Totaux>> FraisCalcul::totauxParDevise(const SqlRows& frais,
                                                                          const Groupes& paiements,
                                                                          const Groupes& reductions)
{
    const QString defaut = deviseParDefaut(frais);
    QList<std::pair<QString, Totaux>> totaux;
    for (const SqlRow& row : frais) {
        const QString cle = deviseComptee(row, defaut);
        auto found = std::find_if(totaux.begin(), totaux.end(), [&](const auto& entry) { return entry.first == cle; });
        if (found == totaux.end()) {
            totaux.append({cle, Totaux{}});
            // Appending may move the list's storage, so the iterator is taken afresh.
            found = totaux.end() - 1;
        }
        const Etat e = etat(row, paiements, reductions);
        Totaux& t = found->second;
        t.cout += e.cout.value_or(0);
        t.paye += e.paye;
        t.reduction += e.reduction;
        // Rests of -100 and 500 add up to 500, not 400.
        t.reste += std::max<qint64>(e.reste.value_or(0), 0);
    }
    return totaux;
}
