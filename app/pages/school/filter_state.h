#pragma once

#include "widgets/filter_option.h"

#include <functional>
#include <optional>

// What the side panel and the filter bar show of the school page's filters, and where the
// user's choices go.
struct FilterState {
    bool chargement = true;
    std::optional<QString> anneeUuid;
    std::optional<QString> sectionUuid;
    std::optional<QString> classeUuid;
    std::optional<QString> salleUuid;
    FilterOptions annees;
    FilterOptions sections;
    FilterOptions classes;
    FilterOptions salles;
    bool classeSelectionnee = false;
    std::function<void(std::optional<QString>)> onAnneeChanged;
    std::function<void(std::optional<QString>)> onSectionChanged;
    std::function<void(std::optional<QString>)> onClasseChanged;
    std::function<void(std::optional<QString>)> onSalleChanged;
    std::function<void()> onAjouterSalle;
};
