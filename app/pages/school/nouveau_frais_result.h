#pragma once

#include <QString>

#include <optional>

// What both fee dialogs answer: the trimmed name (never empty), the cost and the currency code.
struct NouveauFraisResult {
    QString nom;
    std::optional<qint64> cout;     // none when the field was left blank
    std::optional<QString> sigle;   // trimmed; none when blank
    // Which fields differ from what the dialog opened with (all of them in a new fee's).
    bool nomModifie = true;
    bool coutModifie = true;
    bool sigleModifie = true;
};
