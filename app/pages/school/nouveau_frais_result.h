#pragma once

#include <QString>

#include <optional>

// What both fee dialogs answer: the trimmed name (never empty), the cost and the currency code.
struct NouveauFraisResult {
    QString nom;
    std::optional<qint64> cout;     // none when the field was left blank
    std::optional<QString> sigle;   // trimmed; none when blank
    // What the user changed from what the dialog opened with: none for a field left alone, none
    // inside for one cleared.
    std::optional<QString> nomModifie;
    std::optional<std::optional<qint64>> coutModifie;
    std::optional<std::optional<QString>> sigleModifie;
};
