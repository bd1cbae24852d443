#pragma once

#include "platform/ui/material_icon.h"

#include <QFrame>

// One block of a wizard step: a tinted rounded surface whose header shows a pictogram badge,
// a title and a muted line saying what to do, above the block's content.
class NouvelleEcoleSurfaceSection : public QFrame {
    Q_OBJECT

public:
    NouvelleEcoleSurfaceSection(MaterialIcon::Kind icon, const QString& title, const QString& subtitle, QWidget* content,
                                QWidget* parent = nullptr);
};
