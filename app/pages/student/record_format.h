#pragma once

#include <QString>

#include <optional>

// How the student record writes dates, amounts and the conduct grade.
class RecordFormat {
public:
    // A stored date as every screen shows it (DisplayDateText::shown), "" for none.
    static QString date(const std::optional<QString>& stored);
    // Today, local time, as dd/MM/yyyy with the year without leading zeros.
    static QString today();
    // Every amount of the record and its receipt: a whole amount with no decimals, any other with
    // its two decimals (60.5 gives 60.50), so that the lines a cashier reads add up.
    static QString montant(double amount);
    static QString montantCents(qint64 cents);
    // A stored amount as it can be typed back: the decimals it has, no more (12.5 stays 12.5).
    static QString montantSaisie(double amount);
    // Amounts are compared in whole cents, so that 8.2 + 1.7 + 0.1 pays a cost of 10.
    static qint64 cents(double amount);
    // A typed amount with "," or "." as decimal separator; none when it is not a number.
    static std::optional<double> parseMontant(const QString& typed);
};
