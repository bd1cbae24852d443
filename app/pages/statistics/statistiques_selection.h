#pragma once

#include <QString>

#include <optional>

// What the statistics list shows: the search text and the six filters (none means all).
struct StatistiquesSelection {
    QString recherche;
    std::optional<QString> province;
    std::optional<QString> provinceEducationnelle;
    std::optional<QString> sousProvince;
    std::optional<QString> typeEcole;
    std::optional<QString> annee;
    std::optional<QString> trimestre;

    // The search counts only when something but blanks was typed.
    int nombreFiltresActifs() const
    {
        int count = recherche.trimmed().isEmpty() ? 0 : 1;
        for (const std::optional<QString>* value :
             {&province, &provinceEducationnelle, &sousProvince, &typeEcole, &annee, &trimestre})
            if (value->has_value())
                ++count;
        return count;
    }
};
