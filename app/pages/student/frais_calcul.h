#pragma once

#include "sqlite/sql_row.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// The sums of the payments section, in whole cents so that payments of 8.2, 1.7 and 0.1 do
// complete a cost of 10.
class FraisCalcul {
public:
    using Groupes = QMap<QString, SqlRows>;

    // One fee as its card shows it.
    struct Etat {
        std::optional<qint64> cout;
        qint64 paye = 0;
        qint64 reduction = 0;
        std::optional<qint64> net;
        std::optional<qint64> reste;  // may be below 0 for an overpaid fee
        bool complet = false;
    };

    // The totals of one currency; reste sums each fee's missing amount, floored at 0, so that an
    // over-reduced or overpaid fee never hides another fee's debt.
    struct Totaux {
        qint64 cout = 0;
        qint64 paye = 0;
        qint64 reduction = 0;
        qint64 reste = 0;
    };

    static qint64 totalMontant(const SqlRows& rows);
    // Rows by their fee uuid, a missing one filed under the empty text, each group in read order.
    static Groupes grouper(const SqlRows& rows);
    // The first non-empty currency among the fees, else "USD".
    static QString deviseParDefaut(const SqlRows& frais);
    // The card's currency: the fee's own whenever it has one, an empty text included.
    static QString deviseCarte(const SqlRow& frais, const QString& defaut);
    // The currency a fee's amounts count in: its own when not blank, else the default.
    static QString deviseComptee(const SqlRow& frais, const QString& defaut);
    // A payment's currency: the one its fee counts in among these fees; the default currency
    // when its fee is not among them.
    static QString devisePaiement(const SqlRow& paiement, const SqlRows& frais);
    static Etat etat(const SqlRow& frais, const Groupes& paiements, const Groupes& reductions);
    // In the order the currencies are first met; a blank currency counts under the default.
    static QList<std::pair<QString, Totaux>> totauxParDevise(const SqlRows& frais, const Groupes& paiements,
                                                             const Groupes& reductions);
};
