#pragma once

#include "database/sql_row.h"
#include "pages/statistics/statistiques_etapes_page.h"

#include <optional>

class SaisieStatistiquesEcolePage : public StatistiquesEtapesPage {
    Q_OBJECT

public:
    explicit SaisieStatistiquesEcolePage(SqlRow ecole, std::optional<SqlRow> statistique, QWidget* parent = nullptr);
};
