#pragma once

#include "pages/new_school/progress.h"

#include <QWidget>

// The wizard's wide layout: the progress panel on the left, and on the right a card with the
// step header, the step view and the action bar.
class NouvelleEcoleWideShell : public QWidget {
    Q_OBJECT

public:
    NouvelleEcoleWideShell(const NouvelleEcoleProgress& progress, QWidget* actionBar, QWidget* stepView,
                           QWidget* parent = nullptr);
};
