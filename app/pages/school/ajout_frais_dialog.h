#pragma once

#include "pages/school/frais_dialog.h"

// "Nouveau frais": the three fields start empty.
class AjoutFraisDialog : public FraisDialog {
    Q_OBJECT

public:
    explicit AjoutFraisDialog(QWidget* parent = nullptr);
};
