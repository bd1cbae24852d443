#pragma once

#include "database/sql_row.h"
#include "pages/statistics/statistiques_etapes_page.h"

#include <optional>

class StatistiqueEcoleFormPage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    explicit StatistiqueEcoleFormPage(std::optional<SqlRow> ecole, QWidget* parent = nullptr);
};
