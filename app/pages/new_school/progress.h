#pragma once

#include <QString>

// What the wide layout's panel and summary show of the wizard's progress.
struct NouvelleEcoleProgress {
    int etape = 0;
    QString nom;
    QString sigle;
    int sections = 0;
    int classes = 0;
    int salles = 0;
};
