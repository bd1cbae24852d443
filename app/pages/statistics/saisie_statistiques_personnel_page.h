#pragma once

#include "database/sql_row.h"
#include "pages/statistics/statistiques_etapes_page.h"

#include <optional>

class SaisieStatistiquesPersonnelPage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    explicit SaisieStatistiquesPersonnelPage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent = nullptr);
};
