#pragma once

#include "pages/new_school/step_info.h"

#include <QFrame>

// One step in the wide layout's progress panel: checked when done, highlighted when current.
class NouvelleEcoleStepTile : public QFrame {
    Q_OBJECT

public:
    NouvelleEcoleStepTile(const NouvelleEcoleStepInfo& step, int index, bool current, bool done, QWidget* parent = nullptr);
};
