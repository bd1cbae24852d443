#pragma once

#include "pages/new_school/progress.h"

#include <QScrollArea>

// The wide layout's left panel: the school being registered, the three steps and the summary.
class NouvelleEcoleProgressPanel : public QScrollArea {
    Q_OBJECT

public:
    explicit NouvelleEcoleProgressPanel(const NouvelleEcoleProgress& progress, QWidget* parent = nullptr);
};
