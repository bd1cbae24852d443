#pragma once

#include <QString>

#include <optional>

// How the student record writes dates, amounts and the conduct grade.
class RecordFormat {
public:
    // A stored a-b-c date shown c/b/a; "" for none; any other text unchanged.
    static QString date(const std::optional<QString>& stored);
    // Today, local time, as dd/MM/yyyy with the year without leading zeros.
    static QString today();
    // No decimals, halves away from zero (12.5 gives 13).
    static QString montant(double amount);
    // Two decimals when the amount is not whole in cents, so that what is shown can be typed back.
    static QString montantExact(double amount);
    static QString montantCents(qint64 cents) { return montant(static_cast<double>(cents) / 100.0); }
    static QString montantExactCents(qint64 cents) { return montantExact(static_cast<double>(cents) / 100.0); }
    // A stored amount as it can be typed back: the decimals it has, no more (12.5 stays 12.5).
    static QString montantSaisie(double amount);
    // Amounts are compared in whole cents, so that 8.2 + 1.7 + 0.1 pays a cost of 10.
    static qint64 cents(double amount);
    // A typed amount with "," or "." as decimal separator; none when it is not a number.
    static std::optional<double> parseMontant(const QString& typed);
};
