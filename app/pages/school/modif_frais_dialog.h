#pragma once

#include "pages/school/frais_dialog.h"

#include <optional>

// "Modifier le frais": the fields start with the fee as its card shows it.
class ModifFraisDialog : public FraisDialog {
    Q_OBJECT

public:
    ModifFraisDialog(QString nom, std::optional<qint64> cout, std::optional<QString> sigleMonnaie, QWidget* parent = nullptr);
};
