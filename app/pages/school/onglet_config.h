#pragma once

#include "platform/ui/material_icon.h"

#include <QString>

// One tab of the school page: its header text and pictogram. The page keeps the tab's view.
struct OngletConfig {
    enum class Onglet { eleves, cours, frais, utilisateurs };

    Onglet onglet;
    QString texte;
    MaterialIcon::Kind icone;
};
