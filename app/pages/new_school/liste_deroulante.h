#pragma once

#include "platform/ui/material_icon.h"

#include <QComboBox>

// A drop-down list dressed like the text fields, with its pictogram before the choice and an
// arrow after it.
class NouvelleEcoleListeDeroulante : public QComboBox {
    Q_OBJECT

public:
    NouvelleEcoleListeDeroulante(const QString& name, const QString& label, MaterialIcon::Kind icon,
                                 QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
